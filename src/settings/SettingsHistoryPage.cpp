/*
 * Builds the History page from two cards: one with labels that follow the store's signals, and one
 * with a Clear… button. A click runs confirmErase, which puts up a sheet with Cancel as its
 * default button and erases the store only if the destructive button closed it. m_confirmingErase
 * is true from just before the sheet is presented until it finishes, and stops a second sheet from
 * opening meanwhile. The store is held in a QPointer, so the erase is skipped if the store is gone
 * by the time the sheet closes.
 */
#include "SettingsHistoryPage.h"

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

// Reads the `paused` preference, so the text follows the General page's Capture clipboard switch.
QString captureStatus(const Store* store) { return store->prefs().paused ? QStringLiteral("Paused") : QStringLiteral("Active"); }

// Every clip, whatever the main window's search shows.
QString storedItems(const Store* store) { return QString::number(qulonglong(store->clips().size())); }

// A value in the secondary colour that follows one of the store's signals.
template<typename Signal>
ThemedLabel* value(const QString& name, Store* store, Signal changed, QString (*text)(const Store*))
{
    // The label is filled once with the current text, then again on each emission of `changed`.
    auto* label = new ThemedLabel(text(store), InterfaceFont::font(12), &Palette::secondaryText);
    label->setObjectName(name);
    // With the label as context, the connection ends with the label; the lambda recomputes the
    // whole text through the given function each time.
    QObject::connect(store, changed, label, [label, store, text] { label->setText(text(store)); });
    return label;
}

}  // namespace

SettingsHistoryPage::SettingsHistoryPage(Store* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    auto* layout = new QVBoxLayout(this);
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
    // The button is added to the page's ring tab stops by the view, since its focus policy
    // includes TabFocus.
    connect(clear, &QAbstractButton::clicked, this, &SettingsHistoryPage::confirmErase);
    auto* erase = new SettingsCard;
    erase->add(SettingsCard::row(QStringLiteral("Clear history"), false, {}, clear));
    layout->addWidget(erase);
}

// Cancel is the default: Return must never clear the history by accident.
void SettingsHistoryPage::confirmErase()
{
    // Returns while a sheet is already up, so repeated clicks open at most one confirmation.
    if (m_confirmingErase)
        return;
    auto* sheet = new Sheet(QStringLiteral("Clear clipboard history?"),
                            QStringLiteral("This removes saved clips from Tezmorin."));
    QPushButton* cancel = sheet->addButton(QStringLiteral("Cancel"), Sheet::Role::cancel);
    QPushButton* clear = sheet->addButton(QStringLiteral("Clear history"), Sheet::Role::destructive);
    sheet->setDefaultButton(cancel);
    // The handler resets the flag on any close, and erases only when the destructive button was
    // the one clicked and the store still exists.
    connect(sheet, &Sheet::finished, this, [this, clear](QPushButton* clicked) {
        m_confirmingErase = false;
        if (clicked == clear && m_store)
            m_store->erase();
    });
    // Set before present, since the sheet may finish before present returns.
    m_confirmingErase = true;
    // When the sheet cannot be shown, the flag is reset and the sheet is deleted here, since no
    // finished signal will come to close it.
    if (!sheet->present(window())) {
        m_confirmingErase = false;
        delete sheet;
    }
}

}  // namespace tz
