/*
 * Checks how ShelfAnimator lays out and animates the stack and preview shelves beside the main
 * window. ShelfGeometry gives each side a resting target frame and a tucked frame pushed in behind
 * the main window. update takes a stack flag, a preview flag, a side flag and whether to animate.
 * Animated shows start tucked and transparent and end at the target, fully opaque; animated hides
 * run back to tucked before the shelf is hidden.
 */
#include "ShellPrinters.h"
#include "shell/ClipWindow.h"
#include "shell/ShelfAnimator.h"

#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace tz {
namespace {

TEST(ShelfGeometryTest, ShelvesSitBesideTheMainWindowNearItsTop)
{
    // Traced from the expectations: each shelf is 225 × 460 and its top sits 73 below the main
    // window's top (100 + 73 = 173). The left target ends at -124 + 225 = 101 and the right one
    // starts at 575 = 100 + 476 - 1, so each reaches one point past the main window's edge. The
    // tucked frames lie 70 points further in (-124 + 70 = -54, 575 - 70 = 505).
    const ScreenRect main{100, 100, 476, 560};
    EXPECT_EQ(ShelfGeometry::target(main, ShelfSide::Left), ScreenRect(-124, 173, 225, 460));
    EXPECT_EQ(ShelfGeometry::target(main, ShelfSide::Right), ScreenRect(575, 173, 225, 460));
    EXPECT_EQ(ShelfGeometry::tucked(main, ShelfSide::Left), ScreenRect(-54, 173, 225, 460));
    EXPECT_EQ(ShelfGeometry::tucked(main, ShelfSide::Right), ScreenRect(505, 173, 225, 460));
}

// Real (offscreen) windows: a shown main window and two hidden shelves.
class ShelfAnimatorTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the animator already holds all three windows
    // when the main window gets its frame and is shown.
    ShelfAnimatorTest()
    {
        main->setFrame(mainFrame);
        main->showRaised();
    }

    void expectShown(const ClipWindow& shelf, ShelfSide side, const char* what) const
    {
        EXPECT_TRUE(shelf.isVisible()) << what;
        EXPECT_EQ(shelf.frame(), ShelfGeometry::target(mainFrame, side)) << what;
        EXPECT_DOUBLE_EQ(shelf.alpha(), 1) << what;
    }

    const ScreenRect mainFrame{100, 100, 476, 560};
    std::unique_ptr<ClipWindow> main = ClipWindow::make(ClipWindow::Kind::Main);
    std::unique_ptr<ClipWindow> stack = ClipWindow::make(ClipWindow::Kind::Shelf);
    std::unique_ptr<ClipWindow> preview = ClipWindow::make(ClipWindow::Kind::Shelf);
    ShelfAnimator shelves{*main, *stack, *preview};
};

TEST_F(ShelfAnimatorTest, LaysShelvesOutOnOppositeSidesAtOnce)
{
    // With the animate flag false the layout takes effect within the call, so nothing is waited
    // for. A third flag of true puts the stack on the left and the preview on the right; false
    // swaps them.
    shelves.update({true, true, true}, false);
    expectShown(*stack, ShelfSide::Left, "stack, previews on the right");
    expectShown(*preview, ShelfSide::Right, "preview, previews on the right");
    shelves.update({true, true, false}, false);
    expectShown(*stack, ShelfSide::Right, "stack, previews on the left");
    expectShown(*preview, ShelfSide::Left, "preview, previews on the left");
    shelves.update({false, true, false}, false);
    EXPECT_FALSE(stack->isVisible());
    EXPECT_TRUE(preview->isVisible());
}

TEST_F(ShelfAnimatorTest, DoesNothingWhileTheMainWindowIsHidden)
{
    main->hide();
    shelves.update({true, true, true}, true);
    // generation() still at 0 means this update started nothing at all.
    EXPECT_EQ(shelves.generation(), 0);
    EXPECT_FALSE(stack->isVisible());
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(ShelfAnimatorTest, SlidesOutFromBehindAndBackThenOrdersOut)
{
    // An animated show makes the shelf visible at once, at its tucked frame and alpha 0. waitUntil
    // then pumps the event loop until the fade reaches 1, by which time the frame must be the
    // target.
    shelves.update({true, false, true}, true);
    EXPECT_TRUE(stack->isVisible());
    EXPECT_EQ(stack->frame(), ShelfGeometry::tucked(mainFrame, ShelfSide::Left));
    EXPECT_DOUBLE_EQ(stack->alpha(), 0);
    ASSERT_TRUE(waitUntil([&] { return stack->alpha() == 1; }));
    EXPECT_EQ(stack->frame(), ShelfGeometry::target(mainFrame, ShelfSide::Left));

    shelves.update({false, false, true}, true);
    EXPECT_TRUE(stack->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !stack->isVisible(); }));
    EXPECT_EQ(stack->frame(), ShelfGeometry::tucked(mainFrame, ShelfSide::Left));
}

TEST_F(ShelfAnimatorTest, StaleHideCompletionLeavesAShelfShownAgain)
{
    shelves.update({true, false, true}, false);
    shelves.update({false, false, true}, true);
    // Checked again while it slides back: it comes out from wherever it is.
    shelves.update({true, false, true}, true);
    QElapsedTimer beyondBothAnimations;
    beyondBothAnimations.start();
    // The condition only turns true through elapsed time, so this just pumps events for
    // showMilliseconds + 200 ms, past the end of the interrupted hide and of the new show. Its
    // result is not checked.
    waitUntil([&] { return beyondBothAnimations.elapsed() > ShelfAnimator::showMilliseconds + 200; });
    expectShown(*stack, ShelfSide::Left, "after the stale hide");
}

TEST(ShelfAnimatorCurves, ShowEasesInAndOut)
{
    const QEasingCurve curve = ShelfAnimator::showCurve();
    EXPECT_NEAR(curve.valueForProgress(0.5), 0.5, 1e-3);
    EXPECT_LT(curve.valueForProgress(0.1), 0.1);
    EXPECT_GT(curve.valueForProgress(0.9), 0.9);
}

// A shelf is never the active window, yet its controls show their tooltips as
// the main window's do.
TEST_F(ShelfAnimatorTest, AShelfShowsTooltipsWhileTheMainWindowIsActive)
{
    auto* button = new QWidget;
    button->setToolTip(QStringLiteral("Open image at actual size"));
    preview->setContent(button);
    shelves.update({true, true, false}, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    // On X11 the shelves bypass the window manager and are never activated.
    main->showActivated();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Guards the case under test: if the shelf itself were active, the tooltip would prove nothing
    // about shelves that never are.
    ASSERT_FALSE(preview->isActiveWindow());
    QTest::mouseMove(button, button->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 20000));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Open image at actual size"));
    QToolTip::hideText();
}

}  // namespace
}  // namespace tz
