#include "SettingsView.h"

#include "SettingsCard.h"
#include "core/Store.h"
#include "interface/InterfaceFont.h"
#include "interface/Palette.h"
#include "interface/Sheet.h"
#include "interface/TextButton.h"
#include "interface/ThemedLabel.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tz {
namespace {

QString captureStatus(const Store* store) { return store->prefs().paused ? QStringLiteral("Paused") : QStringLiteral("Active"); }

// Every clip, whatever the main window's search shows.
QString storedItems(const Store* store) { return QString::number(qulonglong(store->clips().size())); }

// A value in the secondary colour that follows one of the store's signals.
template<typename Signal>
ThemedLabel* value(const QString& name, Store* store, Signal changed, QString (*text)(const Store*))
{
    auto* label = new ThemedLabel(text(store), InterfaceFont::font(12), &Palette::secondaryText);
    label->setObjectName(name);
    QObject::connect(store, changed, label, [label, store, text] { label->setText(text(store)); });
    return label;
}

// Cancel is the default: Return must never clear the history by accident.
void confirmErase(SettingsView* view)
{
    if (view->isConfirmingErase())
        return;
    auto* sheet = new Sheet(QStringLiteral("Clear clipboard history?"),
                            QStringLiteral("This removes saved clips from Tezmorin."));
    QPushButton* cancel = sheet->addButton(QStringLiteral("Cancel"), Sheet::Role::cancel);
    QPushButton* clear = sheet->addButton(QStringLiteral("Clear history"), Sheet::Role::destructive);
    sheet->setDefaultButton(cancel);
    QPointer<SettingsView> guarded(view);
    QObject::connect(sheet, &Sheet::finished, view, [guarded, clear](QPushButton* clicked) {
        if (!guarded)
            return;
        guarded->setConfirmingErase(false);
        if (clicked == clear && guarded->store())
            guarded->store()->erase();
    });
    view->setConfirmingErase(true);
    if (!sheet->present(view->window())) {
        view->setConfirmingErase(false);
        delete sheet;
    }
}

}  // namespace

QWidget* SettingsView::history()
{
    Store* const store = this->store();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* status = new SettingsCard;
    status->addRows({SettingsCard::row(QStringLiteral("Capture status"), false, {},
                                       value(QStringLiteral("captureStatus"), store, &Store::prefsChanged, captureStatus)),
                     SettingsCard::row(QStringLiteral("Stored items"), false, {},
                                       value(QStringLiteral("storedItems"), store, &Store::clipsChanged, storedItems))});
    layout->addWidget(status);

    // Always enabled, an empty history included.
    auto* clear = new TextButton(QStringLiteral("Clear…"), InterfaceFont::font(12), &Palette::accent);
    clear->setObjectName(QStringLiteral("clearHistory"));
    clear->setFocusPolicy(Qt::TabFocus);
    connect(clear, &QAbstractButton::clicked, this, [this] { confirmErase(this); });
    auto* erase = new SettingsCard;
    erase->add(SettingsCard::row(QStringLiteral("Clear history"), false, {}, clear));
    layout->addWidget(erase);
    return page;
}

}  // namespace tz
