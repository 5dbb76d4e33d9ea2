/*
 * Turns key presses into Quick Look decisions. context reads only the repeat and modifier flags
 * from an event, and the caller sets editing, recording and focus. action and movesFocus decide
 * from that context, and arrowTarget picks the row that Up or Down reaches.
 */
#include "QuickLookKeys.h"

#include <QKeyEvent>

namespace tz::QuickLookKeys {

QuickLookKeyContext context(const QKeyEvent& event, QuickLookKeyContext::Window window)
{
    QuickLookKeyContext context;
    context.window = window;
    context.repeated = event.isAutoRepeat();
    context.hasModifiers = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return context;
}

QuickLookKeyAction action(Qt::Key key, const QuickLookKeyContext& context)
{
    using Window = QuickLookKeyContext::Window;
    // A modifier, an edit or a recording passes the key on before any Space or Escape rule is
    // tried.
    if (context.hasModifiers || context.editing || context.recording)
        return QuickLookKeyAction::Pass;
    const bool inViewer = context.window == Window::Viewer;
    const bool inMainWithFocus = context.window == Window::Main && context.hasFocus;
    // Holding Space neither closes the viewer again nor reopens it.
    if (key == Qt::Key_Space && context.repeated && (inViewer || inMainWithFocus))
        return QuickLookKeyAction::Swallow;
    // Escape dismisses only in the viewer; in the main window it passes.
    if (inViewer && (key == Qt::Key_Space || key == Qt::Key_Escape))
        return QuickLookKeyAction::Dismiss;
    if (key == Qt::Key_Space && inMainWithFocus)
        return QuickLookKeyAction::Open;
    return QuickLookKeyAction::Pass;
}

bool movesFocus(Qt::Key key, const QuickLookKeyContext& context)
{
    return (key == Qt::Key_Down || key == Qt::Key_Up) && context.window == QuickLookKeyContext::Window::Main
           && !context.editing && !context.recording && !context.hasModifiers;
}

std::optional<int> arrowTarget(int count, std::optional<int> focused, bool down)
{
    // A missing or out-of-range focus starts from an imagined row just before the first or just
    // after the last. With count 3, no focus and Up, from is 3 and the target is 2. A count of 0
    // gives none either way.
    const int from = focused && *focused >= 0 && *focused < count ? *focused : (down ? -1 : count);
    const int target = down ? from + 1 : from - 1;
    if (target < 0 || target >= count)
        return std::nullopt;
    return target;
}

}  // namespace tz::QuickLookKeys
