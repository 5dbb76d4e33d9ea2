/*
 * Draws one accent ring per card, as a transparent child widget laid over the whole card, around
 * whichever tracked control got focus from the keyboard. track() attaches a tracker to each
 * control. On a keyboard FocusIn the tracker finds the control's card and creates or reuses that
 * card's ring. On FocusOut or Hide it clears the ring, but only if the ring still outlines that
 * control. The ring follows the card's size and works out the outline's position each time it
 * paints.
 */
#include "FocusRing.h"

#include "Surface.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

#include <functional>

namespace tz {
namespace {

constexpr qreal ringWidth = 2.5;
// The ring sits just outside the control's edge.
constexpr qreal ringOffset = 1.5;

// The card a control sits in: its Surface, else its window.
QWidget* cardOf(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget())
        if (auto* surface = qobject_cast<Surface*>(w))
            return surface;
    return control->window();
}

bool fromKeyboard(Qt::FocusReason reason)
{
    // Focus that comes from a mouse click, from window activation or for any other reason shows no
    // ring.
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// Watches one control's focus for the ring of its card.
class FocusRingTracker : public QObject {
public:
    // The tracker is a child of the control, so Qt deletes it along with the control.
    FocusRingTracker(QWidget* control, qreal radius, QWidget* outline, qreal inset)
        : QObject(control)
        , m_control(control)
        , m_outline(outline ? outline : control)
        , m_radius(radius)
        , m_inset(inset)
    {
        control->installEventFilter(this);
    }

    std::function<void(QWidget*, QWidget*, qreal, qreal)> shown;
    std::function<void(QWidget*, QWidget*)> ended;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every path returns false, so the control still receives its own focus and hide events.
        if (watched != m_control)
            return false;
        if (event->type() == QEvent::FocusIn && fromKeyboard(static_cast<QFocusEvent*>(event)->reason()))
            shown(cardOf(m_control), m_outline, m_radius, m_inset);
        else if (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)
            ended(cardOf(m_control), m_outline);
        return false;
    }

private:
    QWidget* m_control;
    QWidget* m_outline;
    qreal m_radius;
    qreal m_inset;
};

}  // namespace

FocusRing::FocusRing(QWidget* card)
    : QWidget(card)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(card->rect());
    card->installEventFilter(this);
    hide();
}

void FocusRing::track(QWidget* control, qreal radius, QWidget* outline, qreal inset)
{
    auto* tracker = new FocusRingTracker(control, radius, outline, inset);
    // The card is looked up on each event rather than stored, so a control moved into another card
    // draws its ring there.
    tracker->shown = [](QWidget* card, QWidget* around, qreal r, qreal in) { of(card)->show(around, r, in); };
    tracker->ended = [](QWidget* card, QWidget* around) {
        // Ending only clears a ring that already exists; it never creates one.
        if (auto* ring = card->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly))
            ring->clear(around);
    };
}

QWidget* FocusRing::shownIn(const QWidget* card)
{
    const auto* ring = card ? card->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // m_outline is a QPointer, so a control that has been deleted reads as null here.
    return ring && !ring->isHidden() ? ring->m_outline.data() : nullptr;
}

FocusRing* FocusRing::of(QWidget* card)
{
    if (auto* ring = card->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly))
        return ring;
    return new FocusRing(card);
}

void FocusRing::show(QWidget* outline, qreal radius, qreal inset)
{
    m_outline = outline;
    m_radius = radius;
    m_inset = inset;
    setGeometry(parentWidget()->rect());
    // Raised so that the ring paints over the card's other children.
    raise();
    QWidget::show();
    update();
}

void FocusRing::clear(const QWidget* outline)
{
    // The ring may already stand around another control, and an older control's FocusOut or Hide
    // must not take it away.
    if (m_outline != outline)
        return;
    m_outline = nullptr;
    hide();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    if (!m_outline || !m_outline->isVisible())
        return;
    // An inset ring is drawn around the outline shrunk by the inset, its corners rounded to match.
    const QRectF outline = QRectF(QRect(m_outline->mapTo(parentWidget(), QPoint()), m_outline->size()))
                               .adjusted(m_inset, m_inset, -m_inset, -m_inset);
    QPainter painter(this);
    // A round ring keeps its negative radius; otherwise the corner shrinks with the inset, so
    // radius 8 with inset 2 gives 6.
    paint(painter, outline, m_radius < 0 ? m_radius : m_radius - m_inset, Surface::paletteFor(this));
}

void FocusRing::paint(QPainter& painter, const QRectF& outline, qreal radius, const Palette& palette)
{
    // The ring's centre line runs 1.5 outside the outline and its corner radius grows by the same
    // 1.5, so it stays parallel to the control's corners.
    const QRectF around = outline.adjusted(-ringOffset, -ringOffset, ringOffset, ringOffset);
    QColor color = palette.accent();
    color.setAlphaF(0.7f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, ringWidth));
    painter.setBrush(Qt::NoBrush);
    if (radius < 0)
        painter.drawEllipse(around);
    else
        painter.drawRoundedRect(around, radius + ringOffset, radius + ringOffset);
    painter.restore();
}

}  // namespace tz
