#include "HistoryLimitField.h"

#include "core/Store.h"
#include "interface/ContinuousCorners.h"
#include "interface/Surface.h"

#include <QFocusEvent>
#include <QPainter>

namespace tz {
namespace {

QString decimal(std::optional<int> limit, const QString& none)
{
    return limit ? QString::number(*limit) : none;
}

}  // namespace

const QString HistoryLimitField::invalidMessage = QStringLiteral("Enter a whole number from 1 to 1,000,000.");

HistoryLimitField::HistoryLimitField(Store* store, QWidget* parent)
    : QLineEdit(parent)
    , m_store(store)
    , m_seenLimit(store ? store->historyLimit() : std::nullopt)
{
    setObjectName(QStringLiteral("historyLimit"));
    setAccessibleName(QStringLiteral("Clipboard items to remember"));
    setFrame(false);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextMargins(6, 0, 6, 0);
    setFixedSize(fieldWidth, fieldHeight);
    setText(decimal(m_seenLimit, QString::number(Store::defaultHistoryLimit)));
    connect(this, &QLineEdit::returnPressed, this, &HistoryLimitField::commit);
    if (store)
        connect(store, &Store::historyLimitChanged, this, &HistoryLimitField::limitChanged);
}

void HistoryLimitField::commit()
{
    if (!m_store)
        return;
    if (const std::optional<int> limit = Store::validLimit(text())) {
        // The text stays as typed ("007" sets 7).
        m_store->setHistoryLimit(*limit);
        return;
    }
    setText(decimal(m_store->historyLimit(), QString()));
    m_store->setMessage(invalidMessage);
}

void HistoryLimitField::limitChanged()
{
    const std::optional<int> limit = m_store->historyLimit();
    if (limit == m_seenLimit)
        return;
    m_seenLimit = limit;
    // While the user types, their text stays.
    if (!m_editing)
        setText(decimal(limit, QString::number(Store::defaultHistoryLimit)));
}

void HistoryLimitField::focusInEvent(QFocusEvent* event)
{
    m_editing = true;
    QLineEdit::focusInEvent(event);
}

void HistoryLimitField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A menu opening leaves the focus here. Another window coming forward
    // commits as leaving the field does: what is typed never waits unseen.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    endEditing();
}

void HistoryLimitField::hideEvent(QHideEvent* event)
{
    QLineEdit::hideEvent(event);
    // The window closing or the page going away commits what was typed.
    endEditing();
}

void HistoryLimitField::endEditing()
{
    if (!m_editing)
        return;
    m_editing = false;
    // Without a limit (its settings file cannot be used) the history is kept whole:
    // only a number the user typed ends that, never passing through the field.
    if (m_store && !m_store->historyLimit() && !isModified())
        return;
    commit();
}

void HistoryLimitField::paintEvent(QPaintEvent* event)
{
    {
        const Palette palette = Surface::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = continuousPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5);
        painter.fillPath(shape, palette.dark ? QColor(255, 255, 255, 20) : QColor(Qt::white));
        painter.strokePath(shape, QPen(hasFocus() ? palette.accent() : palette.line(), 1));
    }
    QLineEdit::paintEvent(event);
}

}  // namespace tz
