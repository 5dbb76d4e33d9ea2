/*
 * Drives the viewer keys through a launched delegate: the fixture launches it over a transient
 * store seeded with three text clips, activates the main window and waits for it to become active.
 * Each test then sends key presses straight to a window handle and reads the outcome back through
 * the store's focus and visible list and through the quick-look controller's shown state. The
 * tests check which keys the delegate acts on, that Ctrl variants pass on, and that removing the
 * shown clip, erasing the store or hiding the windows closes the viewer.
 */
#include "DelegateFixture.h"
#include "QtPrinters.h"
#include "core/Store.h"
#include "core/TestClips.h"
#include "interface/MainView.h"
#include "interface/SearchField.h"
#include "shell/AppDelegate.h"
#include "shell/QuickLookController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUuid>
#include <QWindow>

namespace tz {
namespace {

using TestClips::textClip;

// The viewer keys as the delegate routes them, on a launched delegate over a
// transient store with three clips.
class ViewerDelegateTest : public ::testing::Test, protected DelegateFixture {
protected:
    ViewerDelegateTest() : DelegateFixture("Viewer.")
    {
        launch();
        delegate->store().setClips({textClip(QStringLiteral("one")), textClip(QStringLiteral("two")),
                                    textClip(QStringLiteral("three"))});
        main()->activateWindow();
        QElapsedTimer timer;
        timer.start();
        // The loop gives up after 30 seconds without asserting, so a window that never activates
        // shows up as failed expectations in the tests themselves.
        while (!main()->isActiveWindow() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    ClipWindow* main() const { return delegate->mainWindow(); }
    Store& store() const { return delegate->store(); }
    QuickLookController& viewer() const { return delegate->quickLook(); }
    // A key press as the window system delivers it: to the window first.
    void press(QWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        // The event carries no text, only the key, modifiers and the repeat flag; tests set repeat
        // to true to stand for a held key.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), repeat);
        QCoreApplication::sendEvent(window, &event);
    }
    void pressInMain(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        press(main()->windowHandle(), key, modifiers, repeat);
    }
    // Returns an empty string when nothing has focus, so a comparison with an expected clip text
    // fails instead of dereferencing null.
    QString focusedText() const { return store().focused() ? store().focused()->searchableText() : QString(); }
    std::vector<QString> visibleTexts() const
    {
        std::vector<QString> texts;
        for (const Clip* clip : store().visible())
            texts.push_back(clip->searchableText());
        return texts;
    }
};

TEST_F(ViewerDelegateTest, TheListStartsWithTheKeyboardAndArrowsBrowseIt)
{
    const auto* view = qobject_cast<MainView*>(main()->findChild<MainView*>());
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->isSearching()) << "the search field does not take the keyboard at launch";
    // The display order is read once here, so the assertions hold whatever order the store sorts
    // the three clips into.
    const std::vector<QString> order = visibleTexts();
    pressInMain(Qt::Key_Down);
    EXPECT_EQ(focusedText(), order.front());
    pressInMain(Qt::Key_Down);
    EXPECT_EQ(focusedText(), order[1]);
    pressInMain(Qt::Key_Up);
    pressInMain(Qt::Key_Up);
    EXPECT_EQ(focusedText(), order.front()) << "Up on the first changes nothing";
    pressInMain(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(focusedText(), order.front()) << "Ctrl+Down passes on";
    // With focus cleared, Up lands on the last visible clip, the opposite end from the first clip
    // that Down reaches.
    store().setFocus(std::nullopt);
    pressInMain(Qt::Key_Up);
    EXPECT_EQ(focusedText(), order.back());
}

TEST_F(ViewerDelegateTest, SpaceOpensAndClosesTheViewerAndHoldingItDoesNothing)
{
    // Space with no focused clip leaves the viewer closed; the Down press that follows gives it a
    // clip to show.
    pressInMain(Qt::Key_Space);
    EXPECT_FALSE(delegate->quickLook().isShown()) << "no focused clip";
    pressInMain(Qt::Key_Down);
    pressInMain(Qt::Key_Space, Qt::ShiftModifier);
    ASSERT_TRUE(viewer().isShown()) << "Shift+Space acts as Space";
    EXPECT_EQ(viewer().clipID(), store().focus());
    QWindow* panel = viewer().panel()->windowHandle();
    // Once the viewer is shown, presses go to the panel's own window; a repeated Space must leave
    // it open and a fresh one must close it.
    press(panel, Qt::Key_Space, Qt::NoModifier, true);
    EXPECT_TRUE(viewer().isShown()) << "held Space keeps it open";
    press(panel, Qt::Key_Space);
    EXPECT_FALSE(viewer().isShown());

    pressInMain(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(viewer().isShown()) << "Ctrl+Space passes on";
    pressInMain(Qt::Key_Space);
    ASSERT_TRUE(viewer().isShown());
    press(viewer().panel()->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(viewer().isShown());
    EXPECT_TRUE(main()->isVisible()) << "Escape closed only the viewer";
}

TEST_F(ViewerDelegateTest, EscapeInTheMainWindowKeepsItWhileTheViewerIsUp)
{
    pressInMain(Qt::Key_Down);
    pressInMain(Qt::Key_Space);
    ASSERT_TRUE(viewer().isShown());
    // Escape sent to the main window while the viewer is up must not hide the main window.
    pressInMain(Qt::Key_Escape);
    EXPECT_TRUE(main()->isVisible());
}

TEST_F(ViewerDelegateTest, SpaceInTheSearchFieldTypes)
{
    pressInMain(Qt::Key_Down);
    auto* view = main()->findChild<MainView*>();
    view->focusSearch();
    ASSERT_TRUE(view->isSearching());
    // With the search field focused, Space is expected to type into it rather than open the
    // viewer.
    pressInMain(Qt::Key_Space);
    EXPECT_FALSE(viewer().isShown());
}

TEST_F(ViewerDelegateTest, RemovingTheShownClipOrPurgingAllClosesTheViewer)
{
    pressInMain(Qt::Key_Down);
    const QUuid shown = *store().focus();
    pressInMain(Qt::Key_Space);
    ASSERT_TRUE(viewer().isShown());
    const QUuid other = store().visible().back()->id;
    // A different clip is purged first so the test can tell that only removing the shown clip
    // closes the viewer.
    store().purge(other);
    EXPECT_TRUE(viewer().isShown()) << "another clip's removal leaves it";
    store().purge(shown);
    EXPECT_FALSE(viewer().isShown());

    pressInMain(Qt::Key_Down);
    pressInMain(Qt::Key_Space);
    ASSERT_TRUE(viewer().isShown());
    store().erase();
    EXPECT_FALSE(viewer().isShown());
}

TEST_F(ViewerDelegateTest, HidingTheWindowsClosesTheViewer)
{
    // The viewer is opened directly through the delegate, without any focused clip or key press.
    delegate->showQuickLook(store().clips().front(), std::nullopt, true);
    EXPECT_TRUE(viewer().isShown());
    delegate->hide();
    EXPECT_FALSE(viewer().isShown());
}

}  // namespace
}  // namespace tz
