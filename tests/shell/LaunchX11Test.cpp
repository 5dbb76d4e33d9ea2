// The launch on a real X server under openbox, with a large history: the main
// window is painted before the history is read, showing no more than its newest
// clips and no claim about the rest, and then fills with the whole history.
#include "DelegateFixture.h"
#include "QtPrinters.h"
#include "ShellPrinters.h"
#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/TestClips.h"
#include "interface/HistoryListView.h"
#include "interface/HistoryModel.h"
#include "interface/MainView.h"
#include "platform/Defaults.h"
#include "platform/HotKeyInProcess.h"

#include <gtest/gtest.h>

#include <QEvent>

#include <optional>

namespace tz {
namespace {

// What the main window showed when it was first painted.
struct FirstPaint {
    bool historyRead = false;
    int rows = 0;
    QUuid topRow;
    QString count;
    QString emptyText;
};

class FirstPaintRecorder : public QObject {
public:
    FirstPaintRecorder(MainView& view, Store& store) : m_view(view), m_store(store)
    {
        view.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            const HistoryModel& model = *m_view.list()->historyModel();
            seen = FirstPaint{false, model.rowCount(), model.idAt(0), m_view.countText(), m_view.list()->emptyText()};
            // A read begun before this paint is waited for here and merged.
            m_store.waitForBackgroundWork();
            seen->historyRead = m_store.isLaunchFinished();
        }
        return false;
    }

    std::optional<FirstPaint> seen;

private:
    MainView& m_view;
    Store& m_store;
};

TEST(LaunchX11, TheWindowIsPaintedBeforeALargeHistoryIsReadAndThenFills)
{
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "no X display";
    constexpr int count = 20000;
    const std::vector<Clip> clips = TestClips::textClips(count);
    DelegateFixture launched("LaunchX11.");
    const QByteArray encoded = ClipCoding::encodeClips(clips);
    ASSERT_GT(encoded.size(), 1 << 20) << "too small to be read newest first";
    ASSERT_TRUE(HistoryFile::save(launched.scratch.filePath(QStringLiteral("history.json")), encoded));
    Defaults::suite(launched.suiteName)->setInteger(QStringLiteral("historyLimit"), count);

    AppDelegate& delegate =
        launched.launch(Store::Mode::Persistent, std::make_shared<HotKeyInProcess>(), Store::LaunchRead::NewestFirst);
    auto* view = qobject_cast<MainView*>(delegate.mainWindow()->content());
    ASSERT_TRUE(view);
    FirstPaintRecorder recorder(*view, delegate.store());
    ASSERT_TRUE(waitUntil([&] { return recorder.seen.has_value(); }, 30000)) << "the main window was never painted";
    const FirstPaint& first = *recorder.seen;
    EXPECT_FALSE(first.historyRead) << "the history was read before the window was painted";
    EXPECT_EQ(first.count, QString()) << "a count of part of the history";
    EXPECT_EQ(first.emptyText, QString()) << "a history being read shown as empty";
    EXPECT_LT(first.rows, count);
    if (first.rows > 0) {
        EXPECT_EQ(first.topRow, clips.back().id) << "the newest clip heads the list";
    }

    const HistoryModel& model = *view->list()->historyModel();
    ASSERT_TRUE(waitUntil([&] { return delegate.store().isLaunchFinished() && model.rowCount() == count; }, 60000))
        << "the history never filled the list: " << model.rowCount() << " rows";
    EXPECT_EQ(model.idAt(0), clips.back().id);
    EXPECT_EQ(view->countText(), QStringLiteral("%1 items").arg(count));
}

}  // namespace
}  // namespace tz
