/*
 * Builds the stack shelf panel and keeps it in step with the store. The constructor wraps a body
 * of header, list and footer in a Surface, then connects store signals so that showState refreshes
 * the count badge and copy button and showPrefs refreshes the shelf side and separator picker;
 * both also run once at the end, so the first paint already reflects the store. Edits go the other
 * way: Clear empties the store's selection, the picker writes the separator into the preferences
 * and the copy button asks the store to copy. The list's removal signal is passed on as
 * shelvesUpdateRequested.
 */
#include "StackView.h"

#include "ContinuousCorners.h"
#include "InterfaceFont.h"
#include "PopUpButton.h"
#include "PrimaryButton.h"
#include "StackDragSource.h"
#include "StackListView.h"
#include "Surface.h"
#include "TextButton.h"
#include "ThemedLabel.h"
#include "core/Store.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tz {
namespace {

// The number of stacked clips on a soft rounded plate.
class CountBadge : public QWidget {
public:
    explicit CountBadge(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFont(InterfaceFont::font(11));
        // Clicks pass through the badge to the header beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setText(const QString& text)
    {
        m_text = text;
        // The fixed size is taken again on every text change, so the plate widens as the count
        // gains digits.
        setFixedSize(sizeHint());
        update();
    }
    QString text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // 12 points of horizontal and 4 of vertical padding: text 7 wide with a font height of
        // 13.2 gives ceil(7)+12 by ceil(13.2)+4, a 19 × 18 badge.
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 12, int(std::ceil(metrics.height())) + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Colours come from the nearest enclosing Surface, so the badge follows its theme.
        const Palette palette = Surface::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousPath(QRectF(rect()), 6), palette.soft());
        painter.setPen(palette.secondaryText());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

}  // namespace

const std::vector<std::pair<QString, QString>>& StackView::separators()
{
    // Built once, on the first call; the first of each pair is the menu title and the second the
    // text put between items.
    static const std::vector<std::pair<QString, QString>> choices = {
        {QStringLiteral("Nothing"), QString()},
        {QStringLiteral("New line"), QStringLiteral("\n")},
        {QStringLiteral("Space"), QStringLiteral(" ")},
        {QStringLiteral("Blank line"), QStringLiteral("\n\n")},
    };
    return choices;
}

// The default drag session is the one StackDragSession::platform() returns.
StackView::StackView(Store* store, QWidget* parent)
    : StackView(store, StackDragSession::platform(), parent)
{
}

StackView::StackView(Store* store, std::unique_ptr<StackDragSession> session, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    // Without a store the shelf is shaped as if previewRight were true.
    m_surface = Surface::fill(this, store, true, store ? store->prefs().previewRight : true);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    // The badge and the copy button must exist before showState runs, which is why header, list
    // and footer are all built before the calls at the end.
    m_list = new StackListView(store, std::move(session));
    column->addWidget(m_list, 1);
    // Signal-to-signal connection: the list's request is forwarded unchanged to this view's
    // listeners.
    connect(m_list, &StackListView::shelvesUpdateRequested, this, &StackView::shelvesUpdateRequested);
    column->addWidget(makeFooter());
    m_surface->setContent(body);

    if (store) {
        connect(store, &Store::selectionChanged, this, &StackView::showState);
        connect(store, &Store::clipsChanged, this, &StackView::showState);
        connect(store, &Store::copyingChanged, this, &StackView::showState);
        connect(store, &Store::prefsChanged, this, &StackView::showPrefs);
    }
    showState();
    showPrefs();
}

QWidget* StackView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 20, 14, 16);
    row->setSpacing(5);
    row->addWidget(new ThemedLabel(QStringLiteral("New Stack"), InterfaceFont::font(16, QFont::Medium),
                                   &Palette::primaryText));
    m_badge = new CountBadge;
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    row->addStretch();
    m_clear = new TextButton(QStringLiteral("Clear"), InterfaceFont::font(12), &Palette::secondaryText);
    connect(m_clear, &QAbstractButton::clicked, this, &StackView::clear);
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    return header;
}

QWidget* StackView::makeFooter()
{
    auto* footer = new QWidget;
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(14, 14, 14, 18);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    row->addWidget(new ThemedLabel(QStringLiteral("Between items"), InterfaceFont::font(10), &Palette::secondaryText));
    row->addStretch();
    std::vector<PopUpButton::Choice> choices;
    for (const auto& [title, value] : separators())
        choices.emplace_back(title, value);
    m_picker = new PopUpButton(std::move(choices), 100);
    m_picker->setAccessibleName(QStringLiteral("Between items"));
    connect(m_picker, &PopUpButton::picked, this, [this](const QVariant& value) {
        if (!m_store)
            return;
        // The whole preferences value is read, one field changed and the whole value written back.
        Preferences prefs = m_store->prefs();
        prefs.separator = value.toString();
        m_store->setPrefs(prefs);
    });
    row->addWidget(m_picker);
    column->addLayout(row);
    m_copy = new PrimaryButton(QStringLiteral("Copy stack"));
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->copyStack();
    });
    column->addWidget(m_copy);
    return footer;
}

void StackView::clear()
{
    if (!m_store)
        return;
    // Only the ids and the anchor are reset; any other fields of the selection keep their values.
    OrderedSelection selection = m_store->selection();
    selection.ids.clear();
    selection.anchor.reset();
    m_store->setSelection(std::move(selection));
    emit shelvesUpdateRequested();
}

// The count is the list's row count, not a figure read from the store.
QString StackView::countText() const { return QString::number(m_list->rowCount()); }

void StackView::showState()
{
    // m_badge is declared as a plain QWidget; the object makeHeader puts there is a CountBadge.
    static_cast<CountBadge*>(m_badge)->setText(countText());
    const bool copying = m_store && m_store->isCopying();
    m_copy->setText(copying ? QStringLiteral("Copying…") : QStringLiteral("Copy stack"));
    // The accessible name follows the visible label, so it also reads "Copying…" while copying
    // runs.
    m_copy->setAccessibleName(m_copy->text());
    // Copying is offered only when nothing is being copied and the list has at least one row.
    m_copy->setEnabled(!copying && m_list->rowCount() > 0);
}

void StackView::showPrefs()
{
    if (!m_store)
        return;
    // setShelfLeft returns at once when the side has not changed.
    m_surface->setShelfLeft(m_store->prefs().previewRight);
    m_picker->setValue(m_store->prefs().separator);
}

}  // namespace tz
