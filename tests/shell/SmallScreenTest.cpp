#include "DelegateFixture.h"
#include "QtPrinters.h"
#include "ShellPrinters.h"
#include "core/Store.h"
#include "interface/HistoryListView.h"
#include "interface/MainView.h"
#include "interface/SymbolButton.h"
#include "shell/AppDelegate.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace tz {
namespace {

// One screen 540 points high: a 1080-line screen at scale 2 (small-screen.json).
TEST(SmallScreenTest, MainWindowShrinksToTheVisibleFrameAndTheListTakesTheLoss)
{
    DelegateFixture launched("Small.");
    AppDelegate& delegate = launched.launch();
    const ClipWindow& main = *delegate.mainWindow();
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(visible.height(), ClipWindow::mainSize.height());

    EXPECT_EQ(main.size(), QSize(ClipWindow::mainSize.width(), visible.height()));
    EXPECT_TRUE(visible.contains(main.geometry()));
    const auto* view = qobject_cast<const MainView*>(main.content());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->height(), visible.height());
    const int loss = ClipWindow::mainSize.height() - visible.height();
    EXPECT_EQ(view->list()->height(), MainView::listHeight - loss) << "the list alone gives up the difference";
    EXPECT_EQ(view->header()->height(), MainView::headerHeight);
    // The footer's button is on the screen, where the pointer can reach it.
    const QRect previews(view->previewsButton()->mapToGlobal(QPoint()), view->previewsButton()->size());
    EXPECT_TRUE(visible.contains(previews));

    // The placement rules still hold at the smaller size: centred, the top at the visible frame's top.
    EXPECT_EQ(main.geometry().center().x(), visible.center().x());
    EXPECT_EQ(main.geometry().top(), visible.top());
}

}  // namespace
}  // namespace tz
