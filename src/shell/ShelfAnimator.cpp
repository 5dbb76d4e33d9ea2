/*
 * Moves the stack and preview shelf windows between a shown frame beside the main window and a
 * tucked frame behind it, changing frame and opacity together. update takes each shelf's frames
 * from ShelfGeometry and calls show or hide. Every animated change goes through animate, which
 * first stops the shelf's running animation. Each update bumps a generation counter, which a
 * pending hide checks before it hides its window.
 */
#include "ShelfAnimator.h"

#include "ClipWindow.h"
#include "platform/WindowSystem.h"

#include <QVariantAnimation>

namespace tz {
namespace {

ScreenRect interpolate(const ScreenRect& from, const ScreenRect& to, double t)
{
    // Linear blend per component: t = 0.5 between x 100 and x 300 gives 200. t is the eased
    // animation value.
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {mix(from.x, to.x), mix(from.y, to.y), mix(from.width, to.width), mix(from.height, to.height)};
}

}  // namespace

ShelfAnimator::ShelfAnimator(ClipWindow& main, ClipWindow& stack, ClipWindow& preview, QObject* parent)
    : QObject(parent), m_main(&main), m_stack{&stack, nullptr}, m_preview{&preview, nullptr}
{
}

QEasingCurve ShelfAnimator::showCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

QEasingCurve ShelfAnimator::hideCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1), QPointF(1, 1));
    return curve;
}

void ShelfAnimator::update(const Wanted& wanted, bool animate)
{
    if (!m_main || !m_main->isVisible())
        return;
    // The generation advances before any shelf is touched, so hides still running from an earlier
    // update find it stale.
    ++m_generation;
    const ScreenRect main = m_main->frame();
    // The two shelves always take opposite sides of the main window.
    const ShelfSide stackSide = wanted.previewRight ? ShelfSide::Left : ShelfSide::Right;
    const ShelfSide previewSide = wanted.previewRight ? ShelfSide::Right : ShelfSide::Left;
    const struct {
        Shelf& shelf;
        bool shown;
        ShelfSide side;
    } shelves[] = {{m_stack, wanted.stack, stackSide}, {m_preview, wanted.preview, previewSide}};
    for (const auto& [shelf, shown, side] : shelves) {
        if (shown)
            show(shelf, ShelfGeometry::target(main, side), ShelfGeometry::tucked(main, side), animate);
        else
            hide(shelf, ShelfGeometry::tucked(main, side), animate);
    }
}

void ShelfAnimator::restack()
{
    for (const Shelf* shelf : {&m_stack, &m_preview})
        if (shelf->window && shelf->window->isVisible() && m_main)
            WindowSystem::placeBelow(shelf->window->windowHandle(), m_main->windowHandle());
}

void ShelfAnimator::show(Shelf& shelf, const ScreenRect& target, const ScreenRect& tucked, bool animate)
{
    ClipWindow* window = shelf.window;
    if (!window)
        return;
    // When animated, a hidden window starts tucked and transparent, so it slides out from behind
    // the main window. It is stacked below the main window before it moves.
    if (!window->isVisible()) {
        stop(shelf);
        window->setFrame(animate ? tucked : target);
        window->setAlpha(animate ? 0 : 1);
        window->showRaised();
        WindowSystem::placeBelow(window->windowHandle(), m_main->windowHandle());
    }
    // The bool parameter hides the member function of the same name, hence the this-> call.
    if (animate) {
        // From wherever it is, even halfway back behind the main window.
        this->animate(shelf, target, 1, showMilliseconds, showCurve(), nullptr);
        return;
    }
    stop(shelf);
    window->setFrame(target);
    window->setAlpha(1);
}

void ShelfAnimator::hide(Shelf& shelf, const ScreenRect& tucked, bool animate)
{
    ClipWindow* window = shelf.window;
    if (!window || !window->isVisible())
        return;
    // Without animation, any running slide is cancelled first so that it cannot keep moving the
    // hidden window.
    if (!animate) {
        stop(shelf);
        window->hide();
        return;
    }
    // The callback hides only if no later update has run and both the animator and the window
    // still exist.
    const int generation = m_generation;
    QPointer<ShelfAnimator> self(this);
    QPointer<ClipWindow> target(window);
    this->animate(shelf, tucked, 0, hideMilliseconds, hideCurve(), [self, target, generation] {
        if (self && target && self->m_generation == generation)
            target->hide();
    });
}

void ShelfAnimator::animate(Shelf& shelf, const ScreenRect& to, double alpha, int milliseconds,
                            const QEasingCurve& curve, std::function<void()> finished)
{
    // Only one animation drives a shelf at a time.
    stop(shelf);
    ClipWindow* window = shelf.window;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(curve);
    // The start frame and alpha are read now rather than at the last update, so an interrupted
    // slide continues from where the window stands.
    const ScreenRect from = window->frame();
    const double fromAlpha = window->alpha();
    QPointer<ClipWindow> target(window);
    // If the window is destroyed mid-animation, the QPointer reads null and the remaining steps do
    // nothing.
    connect(animation, &QVariantAnimation::valueChanged, this, [target, from, to, fromAlpha, alpha](const QVariant& v) {
        if (!target)
            return;
        const double t = v.toDouble();
        target->setFrame(interpolate(from, to, t));
        target->setAlpha(fromAlpha + (alpha - fromAlpha) * t);
    });
    if (finished)
        connect(animation, &QVariantAnimation::finished, this, std::move(finished));
    shelf.animation = animation;
    // DeleteWhenStopped frees the animation when it ends or is stopped, and the QPointer in
    // shelf.animation then reads null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShelfAnimator::stop(Shelf& shelf)
{
    // Stopping never reports `finished`, so a superseded hide never orders out.
    if (shelf.animation)
        shelf.animation->stop();
    shelf.animation = nullptr;
}

}  // namespace tz
