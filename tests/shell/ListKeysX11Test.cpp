// The history list's keys on a real X server under openbox, pressed by xdotool:
// Down through more rows than fit keeps the focused row on screen and the
// keyboard's accent ring round the list.
#include "DelegateFixture.h"
#include "ShellPrinters.h"
#include "core/TestClips.h"
#include "interface/FocusRing.h"
#include "interface/HistoryListView.h"
#include "interface/HistoryModel.h"
#include "interface/MainView.h"
#include "interface/Surface.h"
#include "platform/HotKeyInProcess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>

namespace tz {
namespace {

bool xdotoolKeys(const QStringList& keys)
{
    return QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--delay"),
                                                                    QStringLiteral("30")} + keys) == 0;
}

TEST(ListKeysX11, DownPastTheVisibleRowsScrollsTheFocusedRowIntoViewAndKeepsTheRing)
{
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "no X display";
    DelegateFixture launched("ListKeys.");
    AppDelegate& delegate = launched.launch(Store::Mode::Transient, std::make_shared<HotKeyInProcess>());
    Store& store = delegate.store();
    store.setClips(TestClips::textClips(30));
    ClipWindow& main = *delegate.mainWindow();
    const auto* view = qobject_cast<const MainView*>(main.content());
    ASSERT_TRUE(view);
    HistoryListView* list = view->list();
    HistoryModel* model = list->historyModel();
    main.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return main.isActiveWindow() && list->hasFocus() && model->rowCount() == 30; }, 30000))
        << "the main window never took the keyboard";

    // Out of the list and back by the keyboard: the ring goes round the list.
    ASSERT_TRUE(xdotoolKeys({QStringLiteral("Tab"), QStringLiteral("shift+Tab")}));
    ASSERT_TRUE(waitUntil([&] { return list->hasFocus() && FocusRing::shownIn(view->surface()) == list; }, 30000));

    const int fit = list->viewport()->height() / list->sizeHintForRow(0);
    const int target = fit + 4;
    ASSERT_LT(target, model->rowCount());
    ASSERT_TRUE(xdotoolKeys(QStringList(target + 1, QStringLiteral("Down"))));
    ASSERT_TRUE(waitUntil([&] { return store.focus() == model->idAt(target); }, 30000))
        << "the presses did not reach row " << target;
    const QRect row = list->visualRect(model->index(target));
    EXPECT_TRUE(list->viewport()->rect().contains(row))
        << "row " << target << " at y " << row.y() << " in a viewport " << list->viewport()->height() << " high";
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(FocusRing::shownIn(view->surface()), list) << "the ring left the list";
}

}  // namespace
}  // namespace tz
