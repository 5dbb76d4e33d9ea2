#pragma once

#include <Qt>

#include <optional>

class QKeyEvent;

namespace tz {

enum class QuickLookKeyAction { Pass, Open, Dismiss, Swallow };

// Where a key was pressed and what held the keyboard there.
struct QuickLookKeyContext {
    enum class Window { Other, Main, Viewer };

    Window window = Window::Other;
    // An automatic repeat of a held key.
    bool repeated = false;
    // Control, Alt or Meta held; Shift does not count.
    bool hasModifiers = false;
    // A text input had the keyboard or, outside the viewer, any other control.
    bool editing = false;
    // A shortcut was being recorded.
    bool recording = false;
    // The history had a focused clip.
    bool hasFocus = false;
};

namespace QuickLookKeys {

// The repeat and modifier flags of `event`, pressed in `window`.
QuickLookKeyContext context(const QKeyEvent& event, QuickLookKeyContext::Window window);

// What Space and Escape do; the first matching rule wins.
QuickLookKeyAction action(Qt::Key key, const QuickLookKeyContext& context);

// True when Up or Down moves the history's focus: in the main window, neither
// editing nor recording, without Control, Alt or Meta.
bool movesFocus(Qt::Key key, const QuickLookKeyContext& context);

// The row Down (or Up) moves the focus to in a list of `count` rows whose
// focused row is `focused`; none at either end of the list. Without a focused
// row Down goes to the first, Up to the last.
std::optional<int> arrowTarget(int count, std::optional<int> focused, bool down);

}  // namespace QuickLookKeys
}  // namespace tz
