/*
 * Drives the main view and its parts against a real store: the sort glyph's bars and tooltip,
 * header and footer buttons, counts and empty texts, scrolling as clips arrive, Tab order with its
 * focus ring, and the message banner's timed clearing. Tests fill the store with addClips and call
 * build, which records store and view signals as words in m_calls and creates the view with a
 * hand-fired scheduler in place of timers. settle follows store changes so model snapshots and
 * posted events reach the widgets before each check.
 */
#include "InterfaceFixture.h"
#include "core/ClipCoding.h"
#include "core/HistoryFile.h"
#include "core/TestClips.h"
#include "QtPrinters.h"
#include "interface/FocusRing.h"
#include "interface/HistoryListView.h"
#include "interface/HistoryModel.h"
#include "interface/HistoryRowDelegate.h"
#include "interface/MainView.h"
#include "interface/MessageBanner.h"
#include "interface/PurgeAllMenu.h"
#include "interface/SearchField.h"
#include "interface/SortGlyph.h"
#include "interface/Surface.h"
#include "interface/SymbolButton.h"
#include "interface/WindowButton.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace tz {
namespace {

using TestClips::textClip;

// How many columns of the glyph's bar area hold paint on each of its three bar rows.
std::array<int, 3> barLengths(SortGlyph& glyph)
{
    // Cleared to transparent, so only pixels the glyph itself paints carry alpha.
    QImage image(glyph.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    glyph.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());  // the glyph alone, no background
    // The bars take the last ten points, right of the arrow; each bar is a band
    // of painted rows there.
    std::vector<int> lengths;
    // A bar is a run of consecutive painted rows: the first row of a run pushes a new length,
    // later rows keep the widest count, and an unpainted row ends the run.
    bool inBar = false;
    for (int y = 0; y < image.height(); ++y) {
        int painted = 0;
        // Columns from width - 11 to the right edge; alpha above 100 counts as paint, so faint
        // antialiased fringes do not lengthen a bar.
        for (int x = image.width() - 11; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 100;
        if (painted > 0 && !inBar)
            lengths.push_back(painted);
        else if (painted > 0)
            lengths.back() = std::max(lengths.back(), painted);
        inBar = painted > 0;
    }
    // Resizing after the check keeps the indexing below in bounds even with the wrong number of
    // bars, so the test reports a failure instead of reading past the vector.
    EXPECT_EQ(lengths.size(), 3u);
    lengths.resize(3);
    return {lengths[0], lengths[1], lengths[2]};
}

TEST(SortGlyphTest, BarsShrinkTowardsTheOrderAndTheTooltipFollows)
{
    // Built newest first: the bars must shrink from top to bottom, and after setNewest(false) the
    // same three lengths must appear in reverse.
    SortGlyph glyph(true);
    const std::array<int, 3> newest = barLengths(glyph);
    EXPECT_GT(newest[0], newest[1]);
    EXPECT_GT(newest[1], newest[2]);
    EXPECT_EQ(glyph.toolTip(), QStringLiteral("Newest first; reverse order"));
    glyph.setNewest(false);
    EXPECT_EQ(barLengths(glyph), (std::array<int, 3>{newest[2], newest[1], newest[0]}));
    EXPECT_EQ(glyph.toolTip(), QStringLiteral("Oldest first; reverse order"));
}

// The scheduler of the banner's wait, fired by hand.
struct ManualScheduler {
    std::vector<std::pair<int, std::function<void()>>> waits;

    // The returned function only records the delay and callback; nothing fires until fire(i), so a
    // test decides when each banner wait ends. It captures this, so the ManualScheduler must
    // outlive any view holding the scheduler.
    MessageTimeout::Scheduler scheduler()
    {
        return [this](int ms, QObject*, std::function<void()> fire) { waits.emplace_back(ms, std::move(fire)); };
    }
    // at() throws for an index under which no wait was scheduled.
    void fire(size_t i) { waits.at(i).second(); }
};

class MainViewTest : public InterfaceFixture {
protected:
    void build()
    {
        // prefsChanged, stackOrFocusChanged and the view's shelvesUpdateRequested feed one list in
        // arrival order, and two of them record the same word, so a test sees a shelf update by
        // either route as shelves.
        QObject::connect(m_store.get(), &Store::prefsChanged, [this] { m_calls.push_back(QStringLiteral("preferences")); });
        QObject::connect(m_store.get(), &Store::stackOrFocusChanged,
                         [this] { m_calls.push_back(QStringLiteral("shelves")); });
        m_view = std::make_unique<MainView>(m_store.get(), nullptr, m_waits.scheduler());
        QObject::connect(m_view.get(), &MainView::settingsRequested,
                         [this] { m_calls.push_back(QStringLiteral("settings")); });
        QObject::connect(m_view.get(), &MainView::closeRequested, [this] { m_calls.push_back(QStringLiteral("close")); });
        QObject::connect(m_view.get(), &MainView::minimizeRequested,
                         [this] { m_calls.push_back(QStringLiteral("minimize")); });
        QObject::connect(m_view.get(), &MainView::shelvesUpdateRequested,
                         [this] { m_calls.push_back(QStringLiteral("shelves")); });
        // Lets the view's model take its first snapshot before a test reads rows.
        settle();
    }

    WindowButton* windowButton(const QString& label) const
    {
        for (WindowButton* button : m_view->findChildren<WindowButton*>())
            if (button->accessibleName() == label)
                return button;
        return nullptr;
    }

    SymbolButton* symbolButton(const QString& label) const
    {
        for (SymbolButton* button : m_view->findChildren<SymbolButton*>())
            if (button->accessibleName() == label)
                return button;
        return nullptr;
    }

    void addClips(int count)
    {
        // Copies the current clips and appends new ones titled by their index in the growing list,
        // so addClips(3) on an empty store gives clip-0 to clip-2 and a later addClips(1) gives
        // clip-3.
        std::vector<Clip> clips(m_store->clips().begin(), m_store->clips().end());
        for (int i = 0; i < count; ++i)
            clips.push_back(textClip(QStringLiteral("clip-%1").arg(clips.size())));
        // Replaces the whole list at once, then settles so the view shows the new rows.
        m_store->setClips(std::move(clips));
        settle();
    }

    ManualScheduler m_waits;
    std::vector<QString> m_calls;
    std::unique_ptr<MainView> m_view;
};

TEST_F(MainViewTest, OrderButtonFlipsTheOrderWithoutTouchingTheShelves)
{
    addClips(3);
    build();
    // The click must change preferences only: m_calls ends with a single preferences entry, and
    // clip-0, the oldest of the three, becomes row 0.
    m_view->orderButton()->click();
    settle();
    EXPECT_FALSE(m_store->prefs().newest);
    EXPECT_FALSE(m_view->orderButton()->newest());
    EXPECT_EQ(m_view->orderButton()->toolTip(), QStringLiteral("Oldest first; reverse order"));
    EXPECT_EQ(m_view->list()->historyModel()->clipAt(0)->title(), QStringLiteral("clip-0"));
    EXPECT_EQ(m_calls, std::vector<QString>{QStringLiteral("preferences")});
}

TEST_F(MainViewTest, HeaderAndFooterButtonsReachTheirActions)
{
    build();
    // Toggling previews both changes preferences and asks for a shelf update, in that order.
    symbolButton(QStringLiteral("Toggle previews"))->click();
    EXPECT_FALSE(m_store->prefs().previews);
    EXPECT_EQ(m_calls, (std::vector<QString>{QStringLiteral("preferences"), QStringLiteral("shelves")}));
    m_calls.clear();
    windowButton(QStringLiteral("Close window"))->click();
    windowButton(QStringLiteral("Minimize window"))->click();
    symbolButton(QStringLiteral("Settings"))->click();
    EXPECT_EQ(m_calls,
              (std::vector<QString>{QStringLiteral("close"), QStringLiteral("minimize"), QStringLiteral("settings")}));
    // This button reports through the store's message, not through a view signal.
    windowButton(QStringLiteral("Keep window centered"))->click();
    EXPECT_EQ(m_store->message(), QStringLiteral("Window stays centered"));
}

TEST_F(MainViewTest, FooterCountsEveryClipAndTheListExplainsAnEmptyResult)
{
    build();
    EXPECT_EQ(m_view->list()->emptyText(), QStringLiteral("No clips yet"));
    QMenu menu;
    // With no clips the Purge all action is added disabled.
    EXPECT_FALSE(PurgeAllMenu::addTo(menu, m_store.get())->isEnabled());

    addClips(3);
    EXPECT_EQ(m_view->countText(), QStringLiteral("3 items"));
    EXPECT_TRUE(m_view->list()->emptyText().isEmpty());
    // A single space matches none of the clip-N titles, so the list is empty under a query while
    // the footer still counts all three clips.
    m_store->setQuery(QStringLiteral(" "));
    settle();
    EXPECT_EQ(m_view->list()->emptyText(), QStringLiteral("No matching clips"));
    EXPECT_EQ(m_view->countText(), QStringLiteral("3 items"));

    // The list's menus ask the shell through the view; the store is not touched.
    int purgeAllAsked = 0;
    std::vector<QUuid> exportAsked;
    QObject::connect(m_view.get(), &MainView::purgeAllRequested, [&] { ++purgeAllAsked; });
    QObject::connect(m_view.get(), &MainView::exportRequested, [&](const Clip& clip) { exportAsked.push_back(clip.id); });
    // Fills a fresh context menu for the index and triggers only an enabled action with exactly
    // that text; a missing or disabled action does nothing, which the counters then show.
    const auto trigger = [&](const QModelIndex& index, const QString& title) {
        QMenu rowMenu;
        m_view->list()->fillContextMenu(rowMenu, index);
        for (QAction* action : rowMenu.actions())
            if (action->text() == title && action->isEnabled())
                action->trigger();
    };
    // An invalid index stands for the list's empty area; Purge all is offered there too and only
    // emits purgeAllRequested.
    trigger(QModelIndex(), QStringLiteral("Purge all"));
    EXPECT_EQ(purgeAllAsked, 1);
    EXPECT_EQ(m_store->clips().size(), 3u) << "only the confirmation erases";
    // Clearing the query brings the rows back, so index(0, 0) is a real row for the row menu.
    m_store->setQuery(QString());
    settle();
    const QModelIndex first = m_view->list()->model()->index(0, 0);
    trigger(first, QStringLiteral("Purge all"));
    EXPECT_EQ(purgeAllAsked, 2);
    // The ellipsis character is part of the action text and must match exactly.
    trigger(first, QStringLiteral("Export…"));
    ASSERT_EQ(exportAsked.size(), 1u);
    EXPECT_EQ(exportAsked.front(), m_view->list()->historyModel()->clipAt(0)->id);

    EXPECT_EQ(m_view->captureText(), QStringLiteral("Capturing"));
    // Pausing through preferences switches the capture text without a settle.
    Preferences prefs = m_store->prefs();
    prefs.paused = true;
    m_store->setPrefs(prefs);
    EXPECT_EQ(m_view->captureText(), QStringLiteral("Paused"));
}

// Until the history file is read, the view claims neither a count nor an empty
// history; once it is, an empty one says so.
TEST_F(MainViewTest, AHistoryBeingReadShowsNoCountAndIsNotCalledEmpty)
{
    QTemporaryDir folder;
    // A uniquely named defaults suite keeps this test's persistent settings apart from other runs;
    // it is removed at the end.
    const QString suite = QStringLiteral("Tezmorin.MainViewTest.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const struct {
        const char* name;
        QByteArray file;
        QString count;
        QString empty;
    } cases[] = {
        {"three clips", ClipCoding::encodeClips(TestClips::textClips(3)), QStringLiteral("3 items"), QString()},
        {"no clip", QByteArrayLiteral("[]"), QStringLiteral("0 items"), QStringLiteral("No clips yet")},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".json"));
        ASSERT_TRUE(HistoryFile::save(path, c.file)) << c.name;
        // The old view goes before the store it was built on is replaced.
        m_view.reset();
        m_store = std::make_unique<Store>(Store::Mode::Persistent, Pasteboard::withName(m_pasteboardName),
                                          Defaults::suite(suite), path);
        m_view = std::make_unique<MainView>(m_store.get(), nullptr, m_waits.scheduler());
        // Right after construction the file is not yet read, so neither a count nor an empty text
        // may show; settle then lets the read finish.
        EXPECT_EQ(m_view->countText(), QString()) << c.name;
        EXPECT_EQ(m_view->list()->emptyText(), QString()) << c.name;
        settle();
        ASSERT_TRUE(m_store->isLaunchFinished()) << c.name;
        EXPECT_EQ(m_view->countText(), c.count) << c.name;
        EXPECT_EQ(m_view->list()->emptyText(), c.empty) << c.name;
    }
    // View, then store, then suite, so nothing still uses the suite's defaults when it is removed.
    m_view.reset();
    m_store.reset();
    Defaults::removeSuite(suite);
}

TEST_F(MainViewTest, NewClipsScrollIntoViewAtTheEndOfTheOrder)
{
    addClips(30);
    build();
    QScrollBar* bar = m_view->list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Halfway down, so a jump to the new clip shows as a change of value.
    bar->setValue(bar->maximum() / 2);
    addClips(1);
    EXPECT_EQ(bar->value(), 0) << "newest first: the new clip is at the top";

    Preferences prefs = m_store->prefs();
    prefs.newest = false;
    m_store->setPrefs(prefs);
    settle();
    // Scrolled to the top, far from the end where an oldest-first capture appears.
    bar->setValue(0);
    addClips(1);
    // The row meets the bottom edge; only the list's bottom padding may stay below it.
    EXPECT_GE(bar->value(), bar->maximum() - HistoryListView::bottomPadding)
        << "oldest first: the new clip is at the bottom";

    // A query that hides the new clip leaves the list where it is.
    m_store->setQuery(QStringLiteral("clip-1"));
    // clip-1 matches clip-1 and clip-10 to clip-19, but not the next clip, clip-32, so the hidden
    // capture must leave the value at 0.
    settle();
    bar->setValue(0);
    addClips(1);
    EXPECT_EQ(bar->value(), 0);
}

// At the limit a capture adds a row at one end and trims one at the other while
// the count stays: the rows the user looks at stay where they are on screen, in
// either order, and the focus stays on its clip. Below the limit the list goes
// to the new clip.
TEST_F(MainViewTest, ACaptureAtTheLimitLeavesTheRowsInViewWhereTheyAre)
{
    addClips(40);
    // Forty clips with a limit of forty, so each append also trims one clip.
    m_store->setHistoryLimit(40);
    build();
    HistoryListView* list = m_view->list();
    QScrollBar* bar = list->verticalScrollBar();
    // Just past the side padding, half the list's height down: the row under the middle of the
    // viewport.
    const QPoint probe(HistoryRowDelegate::sidePadding + 1, MainView::listHeight / 2);
    for (const bool newest : {true, false}) {
        Preferences prefs = m_store->prefs();
        prefs.newest = newest;
        m_store->setPrefs(prefs);
        settle();
        // Half scrolled, so rows lie above and below the probe and the trimmed end is off screen.
        bar->setValue(bar->maximum() / 2);
        const QModelIndex looked = list->indexAt(probe);
        ASSERT_TRUE(looked.isValid());
        const QUuid id = list->historyModel()->idAt(looked.row());
        const int top = list->visualRect(looked).top();
        // Focusing the watched clip also checks that the trim does not take the focus away from
        // it.
        m_store->setFocus(id);
        m_store->append(textClip(QStringLiteral("new")));
        settle();
        const QModelIndex now = list->indexAt(probe);
        EXPECT_EQ(list->historyModel()->idAt(now.row()), id) << (newest ? "newest first" : "oldest first");
        // Same clip at the same top: the scroll value absorbed the row added or trimmed above it.
        EXPECT_EQ(list->visualRect(now).top(), top) << (newest ? "newest first" : "oldest first");
        EXPECT_EQ(m_store->focus(), id);
    }
    // Room for ten more, so the next append trims nothing; preferences are still oldest first from
    // the loop's last pass, so the list must go to the bottom.
    m_store->setHistoryLimit(50);
    bar->setValue(0);
    m_store->append(textClip(QStringLiteral("below the limit")));
    settle();
    EXPECT_GE(bar->value(), bar->maximum() - HistoryListView::bottomPadding) << "oldest first: the new clip is at the bottom";
}

TEST_F(MainViewTest, CtrlFFocusesTheSearchAndARowClickEndsIt)
{
    addClips(2);
    build();
    m_view->show();
    m_view->activateWindow();
    // Keyboard focus and key events need an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    EXPECT_TRUE(m_view->list()->hasFocus()) << "the view opens with the keyboard in the list";
    EXPECT_FALSE(m_view->isSearching());
    QTest::keyClick(m_view->list(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(m_view->isSearching());
    // Typing updates the store's query at once; settle then lets the filtered rows arrive before
    // row geometry is read.
    QTest::keyClicks(m_view->searchField()->lineEdit(), QStringLiteral("clip"));
    EXPECT_EQ(m_store->query(), QStringLiteral("clip"));
    settle();

    HistoryListView* list = m_view->list();
    // The delegate's geometry gives row 0's title rectangle, so the click lands on the title
    // rather than on padding.
    const RowGeometry row = list->rowDelegate()->geometry(list->visualRect(list->historyModel()->index(0)),
                                                          *list->historyModel()->clipAt(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.title.center().toPoint());
    EXPECT_FALSE(m_view->isSearching());
    EXPECT_EQ(m_store->focus(), list->historyModel()->idAt(0));
    // Clearing the query on the store side empties the field with no settle.
    m_store->setQuery(QString());
    EXPECT_TRUE(m_view->searchField()->lineEdit()->text().isEmpty()) << "the field follows the store";
}

TEST_F(MainViewTest, TabGoesHeaderSearchListFooterWithAnAccentRing)
{
    addClips(2);
    build();
    m_view->show();
    m_view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    auto* surface = m_view->findChild<Surface*>();
    ASSERT_TRUE(surface);
    EXPECT_TRUE(m_view->list()->hasFocus());
    EXPECT_EQ(FocusRing::shownIn(surface), nullptr) << "no ring when the window opens";

    QWidget* const search = m_view->searchField()->lineEdit();
    // Each stop and what its ring goes around; the search field's ring surrounds its capsule.
    const std::vector<std::pair<QWidget*, QWidget*>> stops = {
        {windowButton(QStringLiteral("Close window")), nullptr},
        {windowButton(QStringLiteral("Minimize window")), nullptr},
        {windowButton(QStringLiteral("Keep window centered")), nullptr},
        {symbolButton(QStringLiteral("Settings")), nullptr},
        {search, m_view->searchField()},
        {m_view->orderButton(), nullptr},
        {m_view->list(), nullptr},
        {m_view->previewsButton(), nullptr},
    };
    // From the list, Tab goes on to the footer, then round to the header.
    for (std::size_t step = 0; step < stops.size(); ++step) {
        // Offset 7 starts the walk at the previews button, the stop after the list, then wraps to
        // Close window: step 0 expects stops[7], step 1 stops[0], step 7 stops[6], the list.
        const auto& [control, outline] = stops[(step + 7) % stops.size()];
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), control) << "step " << step;
        // A null outline means the ring goes around the control itself.
        EXPECT_EQ(FocusRing::shownIn(surface), outline ? outline : control) << "step " << step;
    }
    // The walk ended on the list; one Backtab goes back to the order button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), m_view->orderButton());

    // The ring is drawn in the accent just outside the control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // Two more back: the search field, then Settings.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QWidget* settings = symbolButton(QStringLiteral("Settings"));
    ASSERT_EQ(QApplication::focusWidget(), settings);
    const QImage image = m_view->grab().toImage();
    // Two points left of the button's left edge at its vertical middle, mapped into the view and
    // scaled by the device pixel ratio because the grab is in device pixels.
    const QPoint edge = settings->mapTo(m_view.get(), QPoint(-2, settings->height() / 2)) * image.devicePixelRatio();
    const QColor ring = image.pixelColor(edge);
    const QColor accent = surface->themePalette().accent();
    // A hue within 12 and saturation above 60 allow for antialiasing while ruling out a grey or
    // background pixel.
    EXPECT_LT(std::abs(ring.hue() - accent.hue()), 12) << ring.name().toStdString() << " vs " << accent.name().toStdString();
    EXPECT_GT(ring.saturation(), 60);

    // A click does not move the keyboard off the list, and shows no ring.
    m_view->list()->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_TRUE(m_view->list()->hasFocus());
    EXPECT_EQ(FocusRing::shownIn(surface), nullptr);
}

TEST_F(MainViewTest, BannerShowsEachNewTextForItsOwnFiveSeconds)
{
    build();
    MessageBanner* banner = m_view->banner();
    EXPECT_FALSE(banner->isVisibleTo(m_view.get()));
    m_store->setMessage(QStringLiteral("first"));
    // setMessage schedules its wait at once, 5000 ms, without a settle.
    ASSERT_EQ(m_waits.waits.size(), 1u);
    EXPECT_EQ(m_waits.waits[0].first, 5000);
    EXPECT_TRUE(banner->isVisibleTo(m_view.get()));
    // bottom() is inclusive, hence the extra minus one on the left.
    EXPECT_EQ(banner->parentWidget()->height() - banner->geometry().bottom() - 1, MessageBanner::bottomPadding - 1)
        << "the bubble (inside a 1-pixel outline) floats 48 above the bottom";

    m_store->setMessage(QStringLiteral("first"));
    EXPECT_EQ(m_waits.waits.size(), 1u) << "the same text does not restart the wait";
    m_store->setMessage(QStringLiteral("second"));
    ASSERT_EQ(m_waits.waits.size(), 2u);
    // Wait 0 was for the replaced text; firing it must leave the current text, which only its own
    // wait, wait 1, clears.
    m_waits.fire(0);
    EXPECT_EQ(m_store->message(), QStringLiteral("second")) << "the first text's wait was cancelled";
    m_waits.fire(1);
    EXPECT_EQ(m_store->message(), QString());
    EXPECT_FALSE(banner->isVisibleTo(m_view.get()));
}

TEST_F(MainViewTest, ClickingTheBannerClearsItAndItsWaitCannotClearALaterText)
{
    build();
    m_store->setMessage(QStringLiteral("click me"));
    MessageBanner* banner = m_view->banner();
    // A click in the banner's middle clears the message at once.
    QTest::mouseClick(banner, Qt::LeftButton, {}, banner->rect().center());
    EXPECT_EQ(m_store->message(), QString());
    m_store->setMessage(QStringLiteral("later"));
    // Wait 0 belongs to the text cleared by the click, so it leaves later in place; wait 1,
    // scheduled for later, clears it.
    m_waits.fire(0);
    EXPECT_EQ(m_store->message(), QStringLiteral("later"));
    m_waits.fire(1);
    EXPECT_EQ(m_store->message(), QString());
}

}  // namespace
}  // namespace tz
