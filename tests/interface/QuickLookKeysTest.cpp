/*
 * Table-driven checks of the pure key rules behind Quick Look. `action` maps a key and a
 * `QuickLookKeyContext` to Open, Pass, Dismiss or Swallow. `arrowTarget` picks the row an arrow
 * should focus, and `movesFocus` decides whether an arrow moves that focus at all. The last test
 * reads a context from a real `QKeyEvent`, to check how auto-repeat and modifiers are reported.
 */
#include "interface/QuickLookKeys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace tz {
namespace {

using Action = QuickLookKeyAction;
using Window = QuickLookKeyContext::Window;

// Space opens only in the main window, with a focused clip, no modifiers and neither editing nor
// recording. In the viewer, Space and Escape dismiss, and Escape still dismisses when
// auto-repeated. A held Space is swallowed in either window rather than reopening or dismissing,
// but only where an unheld Space would act: without a focused clip it passes.
TEST(QuickLookKeysTest, SpaceAndEscapeRules)
{
    // One case per row; `name` is streamed into the failure message so a broken row can be
    // identified.
    struct Row {
        const char* name;
        Qt::Key key;
        QuickLookKeyContext context;  // window, repeated, hasModifiers, editing, recording, hasFocus
        Action expected;
    } rows[] = {
        {"Space opens the focused clip", Qt::Key_Space, {Window::Main, false, false, false, false, true}, Action::Open},
        {"Space while editing", Qt::Key_Space, {Window::Main, false, false, true, false, true}, Action::Pass},
        {"Space while recording", Qt::Key_Space, {Window::Main, false, false, false, true, true}, Action::Pass},
        {"Space in another window", Qt::Key_Space, {Window::Other, false, false, false, false, true}, Action::Pass},
        {"Space without a focused clip", Qt::Key_Space, {Window::Main, false, false, false, false, false}, Action::Pass},
        {"modified Space", Qt::Key_Space, {Window::Main, false, true, false, false, true}, Action::Pass},
        {"Space in the viewer", Qt::Key_Space, {Window::Viewer, false, false, false, false, true}, Action::Dismiss},
        {"Escape in the viewer", Qt::Key_Escape, {Window::Viewer, false, false, false, false, true}, Action::Dismiss},
        {"held Escape in the viewer", Qt::Key_Escape, {Window::Viewer, true, false, false, false, true}, Action::Dismiss},
        {"held Space in the main window", Qt::Key_Space, {Window::Main, true, false, false, false, true}, Action::Swallow},
        {"held Space in the viewer", Qt::Key_Space, {Window::Viewer, true, false, false, false, true}, Action::Swallow},
        {"held Space without a focused clip", Qt::Key_Space, {Window::Main, true, false, false, false, false},
         Action::Pass},
        {"modified Space in the viewer", Qt::Key_Space, {Window::Viewer, false, true, false, false, true}, Action::Pass},
        {"Escape in the main window", Qt::Key_Escape, {Window::Main, false, false, false, false, true}, Action::Pass},
        {"another key in the viewer", Qt::Key_A, {Window::Viewer, false, false, false, false, true}, Action::Pass},
    };
    // Every row is checked even after a failure, since EXPECT_EQ does not stop the loop.
    for (const Row& r : rows)
        EXPECT_EQ(QuickLookKeys::action(r.key, r.context), r.expected) << r.name;
}

// `arrowTarget(count, focused, down)` returns the index to focus, or nullopt when the focus should
// stay. With no focus, Down goes to 0 and Up to count-1. A focus at or past `count` is treated as
// none, so count 2 with focus 5 going Up gives 1. An empty list never yields a target.
TEST(QuickLookKeysTest, ArrowTargets)
{
    using T = std::optional<int>;
    struct Row {
        const char* name;
        int count;
        std::optional<int> focused;
        bool down;
        T expected;
    } rows[] = {
        {"Down without focus goes to the first", 3, std::nullopt, true, T(0)},
        {"Up without focus goes to the last", 3, std::nullopt, false, T(2)},
        {"Down moves on", 3, 0, true, T(1)},
        {"Up moves back", 3, 2, false, T(1)},
        {"Down on the last stays", 3, 2, true, std::nullopt},
        {"Up on the first stays", 3, 0, false, std::nullopt},
        {"a focus filtered out counts as none", 2, std::nullopt, true, T(0)},
        {"a focus past the rows counts as none", 2, 5, false, T(1)},
        {"an empty list", 0, std::nullopt, true, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QuickLookKeys::arrowTarget(r.count, r.focused, r.down), r.expected) << r.name;
}

// The first two rows show that `hasFocus` and `repeated` do not matter here: Down moves without a
// focused clip, and a held Up still moves.
TEST(QuickLookKeysTest, ArrowsMoveTheFocusOnlyInTheMainWindowUnmodified)
{
    struct Row {
        const char* name;
        Qt::Key key;
        QuickLookKeyContext context;
        bool expected;
    } rows[] = {
        {"Down in the main window", Qt::Key_Down, {Window::Main, false, false, false, false, false}, true},
        {"held Up in the main window", Qt::Key_Up, {Window::Main, true, false, false, false, true}, true},
        {"Down while editing", Qt::Key_Down, {Window::Main, false, false, true, false, true}, false},
        {"Down while recording", Qt::Key_Down, {Window::Main, false, false, false, true, true}, false},
        {"Ctrl+Down", Qt::Key_Down, {Window::Main, false, true, false, false, true}, false},
        {"Down in the viewer", Qt::Key_Down, {Window::Viewer, false, false, false, false, true}, false},
        {"Left in the main window", Qt::Key_Left, {Window::Main, false, false, false, false, true}, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QuickLookKeys::movesFocus(r.key, r.context), r.expected) << r.name;
    // Shift does not count as a modifier; Control, Alt and Meta do.
    const QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Space, Qt::ShiftModifier, QString(), true);
    // The event is built with auto-repeat set, so `repeated` must come from the event; Shift alone
    // leaves `hasModifiers` false.
    const QuickLookKeyContext read = QuickLookKeys::context(shifted, Window::Main);
    EXPECT_TRUE(read.repeated);
    EXPECT_FALSE(read.hasModifiers);
    // Each of Control, Alt and Meta must set `hasModifiers`, also when the context is read for the
    // viewer window.
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier})
        EXPECT_TRUE(QuickLookKeys::context(QKeyEvent(QEvent::KeyPress, Qt::Key_Space, modifier), Window::Viewer).hasModifiers)
            << modifier;
}

}  // namespace
}  // namespace tz
