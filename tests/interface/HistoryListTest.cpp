/*
 * Tests the history list and its parts: the relative date text and its column width, the thumbnail
 * glyph for each kind, and a HistoryListView over the fixture's store. The fixture tests cover the
 * model's row updates, row geometry and painting, check box and range clicks, hover, thumbnails,
 * screen reader names, the context menu and the keyboard. Most of them set clips through setClips,
 * which settles before anything is measured. They then read geometry from the row delegate or
 * count painted pixels in a render of the list.
 */
#include "InterfaceFixture.h"
#include "core/TestClips.h"
#include "QtPrinters.h"
#include "interface/ActionRole.h"
#include "interface/ClipThumb.h"
#include "interface/HistoryListView.h"
#include "interface/HistoryModel.h"
#include "interface/HistoryRowDelegate.h"
#include "interface/InterfaceFont.h"
#include "interface/Palette.h"
#include "interface/RelativeDate.h"
#include "platform/TypeIdentifier.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <set>

#include <gtest/gtest.h>

namespace tz {
namespace {

using TestClips::clipOf;
using TestClips::fileClip;
using TestClips::imageClip;
using TestClips::payload;
using TestClips::textClip;

// Two units at most, each truncated. For example, 0.9 s gives "0s", and 400 days is 365 days plus
// 35, which is exactly 5 weeks, giving "1y 5w". The -30 case shows that a date ahead of the clock
// reads as its distance.
TEST(RelativeDateTest, ShowsTheLargestUnitAndTheNextOne)
{
    const struct {
        double elapsed;
        const char* text;
    } cases[] = {{0, "0s"},
                 {0.9, "0s"},
                 {59, "59s"},
                 {60, "1m"},
                 {61, "1m 1s"},
                 {3600, "1h"},
                 {3 * 3600 + 120, "3h 2m"},
                 {86400, "1d"},
                 {2 * 86400 + 3600, "2d 1h"},
                 {8 * 86400, "1w 1d"},
                 {400 * 86400, "1y 5w"},
                 {-30, "30s"}};
    // The reference time 1000 is arbitrary: only the difference reaches the text.
    for (const auto& c : cases)
        EXPECT_EQ(RelativeDate::text(1000, 1000 + c.elapsed), QLatin1String(c.text)) << c.elapsed;
}

// The widest age of every unit pair, from a second to a century, fits the
// date column in the interface font as drawn at 1x (hinted) and at 2x.
TEST(RelativeDateTest, EveryAgeFitsTheDateColumn)
{
    constexpr double minute = 60, hour = 3600, day = 86400, week = 7 * day, year = 365 * day;
    // Most entries are the last age before the larger unit rolls over, such as 59m 59s or 51w 6d.
    // The entry 10m 34s has two-digit minutes and seconds.
    const double ages[] = {1,
                           59,
                           10 * minute + 34,
                           59 * minute + 59,
                           23 * hour + 59 * minute,
                           6 * day + 23 * hour,
                           51 * week + 6 * day,
                           year + 51 * week,
                           99 * year + 51 * week + 6 * day};
    for (const qreal ratio : {1.0, 2.0}) {
        QFont font = InterfaceFont::font(10);
        // At 1x the font is hinted and at 2x it is not, matching how the text is drawn at each
        // ratio.
        font.setHintingPreference(ratio > 1 ? QFont::PreferNoHinting : QFont::PreferFullHinting);
        QImage device(8, 8, QImage::Format_ARGB32_Premultiplied);
        device.setDevicePixelRatio(ratio);
        // Metrics are taken against an image at the ratio, so the widths follow that device.
        const QFontMetricsF metrics(font, &device);
        for (const double age : ages) {
            const QString text = RelativeDate::text(0, age);
            EXPECT_LE(RelativeDate::columnWidth(text, metrics), RowGeometry::maximumDateWidth)
                << text.toStdString() << " at " << ratio << "x";
            // Whatever the column rounds to, it is never narrower than the text's own advance.
            EXPECT_GE(RelativeDate::columnWidth(text, metrics), metrics.horizontalAdvance(text));
        }
        // The column keeps its width while the seconds tick.
        EXPECT_EQ(RelativeDate::columnWidth(QStringLiteral("10m 11s"), metrics),
                  RelativeDate::columnWidth(QStringLiteral("10m 48s"), metrics));
    }
}

TEST(ClipThumbTest, GlyphFollowsTheKind)
{
    const struct {
        const char* kind;
        const char* glyph;
    } cases[] = {{"Plain text", "Aa"}, {"Rich text", "Aa"}, {"Rich content", "Aa"}, {"Stack", "Aa"},
                 {"Files", "doc"},     {"Image", "photo"},  {"Object", "cube"},     {"", "cube"}};
    // Every text-like kind, Stack included, draws "Aa", and an unknown or empty kind falls back to
    // "cube".
    for (const auto& c : cases)
        EXPECT_EQ(ClipThumb::glyphFor(QLatin1String(c.kind)), QLatin1String(c.glyph)) << c.kind;
}

// A history list over the fixture's store, 476 wide like the main window's.
class HistoryListTest : public InterfaceFixture {
protected:
    void SetUp() override
    {
        // The list is built over the fixture's store, so each store change reaches its model.
        m_list = std::make_unique<HistoryListView>(m_store.get());
        m_list->resize(476, 397);
    }

    void setClips(std::vector<Clip> clips)
    {
        m_store->setClips(std::move(clips));
        // Settling lets queued model work reach the list before a test reads rows or geometry.
        settle();
    }

    QRect itemRect(int row) const { return m_list->visualRect(m_list->historyModel()->index(row)); }
    RowGeometry rowGeometry(int row) const
    {
        // The row must exist, since clipAt's result is dereferenced.
        return m_list->rowDelegate()->geometry(itemRect(row), *m_list->historyModel()->clipAt(row));
    }

    QImage render() const
    {
        // The image starts transparent, so pixels the list leaves unpainted keep alpha 0 for ink
        // and darkInk.
        QImage image(m_list->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        m_list->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Pixels with ink inside `rect` of `image`.
    static int ink(const QImage& image, const QRectF& rect)
    {
        int count = 0;
        // toAlignedRect rounds the rectangle outward to whole pixels, and the intersection keeps
        // the loop inside the image.
        const QRect area = rect.toAlignedRect() & image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qAlpha(image.pixel(x, y)) > 40;
        return count;
    }

    // Pixels darker than the light wells, i.e. text and symbols.
    static int darkInk(const QImage& image, const QRectF& rect)
    {
        int count = 0;
        const QRect area = rect.toAlignedRect() & image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qAlpha(image.pixel(x, y)) > 40 && image.pixelColor(x, y).lightness() < 190;
        return count;
    }

    void click(QPointF point, Qt::KeyboardModifiers modifiers = {})
    {
        // The point is in viewport coordinates and is rounded to whole pixels.
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, modifiers, point.toPoint());
        settle();
    }

    std::unique_ptr<HistoryListView> m_list;
};

TEST_F(HistoryListTest, ModelFollowsEachCaptureAtOnceAndTakesASnapshotForQueryAndOrder)
{
    HistoryModel* model = m_list->historyModel();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    m_store->append(textClip(QStringLiteral("one")));
    m_store->append(textClip(QStringLiteral("two")));
    m_store->append(textClip(QStringLiteral("three")));
    // Checked before any settle: append itself inserts the row. With newest first, the last
    // capture is row 0.
    ASSERT_EQ(model->rowCount(), 3) << "each capture inserts its row at once";
    EXPECT_EQ(model->clipAt(0)->title(), QStringLiteral("three"));
    settle();
    // The captures also queue nothing that resets the model later.
    EXPECT_EQ(resets.count(), 0) << "no snapshot for captures";

    Preferences prefs = m_store->prefs();
    prefs.newest = false;
    // Turning newest off puts the oldest clip in row 0.
    m_store->setPrefs(prefs);
    settle();
    EXPECT_EQ(model->clipAt(0)->title(), QStringLiteral("one"));

    // The query "tw" matches only "two", and the change comes through a reset.
    m_store->setQuery(QStringLiteral("tw"));
    settle();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->clipAt(0)->title(), QStringLiteral("two"));

    // Selection and focus only repaint.
    const int before = int(resets.count());
    // The spy is made only now, so it counts just the change from the selection and focus.
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    m_store->toggle(*model->clipAt(0), false);
    m_store->setFocus(model->idAt(0));
    settle();
    EXPECT_EQ(resets.count(), before);
    // Toggling and focusing together raise a single dataChanged and no reset.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(HistoryListTest, PurgedClipLeavesItsRowAtOnce)
{
    setClips({textClip(QStringLiteral("keep")), textClip(QStringLiteral("purge"))});
    // Row 0 holds "purge", the newest of the two.
    const QUuid purged = m_list->historyModel()->idAt(0);
    m_store->purge(purged);
    // Checked without settling: the purge removes the row itself.
    ASSERT_EQ(m_list->historyModel()->rowCount(), 1);
    EXPECT_EQ(m_list->historyModel()->clipAt(0)->title(), QStringLiteral("keep"));
    // Paints the list after the purge, with only its remaining row.
    render();
}

TEST_F(HistoryListTest, LongRightToLeftAndEmojiTitlesStayInTheirColumn)
{
    // The titles are very long Latin, Hebrew and Arabic text, emoji with joiner sequences and
    // flags, and mixed-direction text, each far wider than the title column.
    const QString titles[] = {
        QString(400, QLatin1Char('W')),
        QStringLiteral("שלום עולם ").repeated(30),
        QStringLiteral("مرحبا بالعالم ").repeated(30) + QStringLiteral("end"),
        QStringLiteral("🎉🙂👩‍👩‍👧‍👦🇫🇷").repeated(40),
        QStringLiteral("mixed עברית and English ").repeated(20),
    };
    for (const QString& title : titles) {
        setClips({textClip(title)});
        const RowGeometry g = rowGeometry(0);
        const QImage image = render();
        const std::string name = title.left(12).toStdString();
        // The date column stays within its cap, and the title sits between the thumb and the date
        // with labelSpacing on each side. The right edge allows half a pixel for rounding.
        EXPECT_LE(g.date.width(), RowGeometry::maximumDateWidth) << name;
        EXPECT_GE(g.title.left(), g.thumb.right() + RowGeometry::labelSpacing) << name;
        EXPECT_LE(g.title.right(), g.date.left() - RowGeometry::labelSpacing + 0.5) << name;
        EXPECT_TRUE(g.background.contains(g.date)) << name;
        // The gaps around the title and metadata column stay empty.
        const QRectF leftGap(g.thumb.right() + 1, g.title.top(), RowGeometry::labelSpacing - 2,
                             g.metadata.bottom() - g.title.top());
        const QRectF rightGap(g.title.right() + 1, g.title.top(), RowGeometry::labelSpacing - 2,
                              g.metadata.bottom() - g.title.top());
        EXPECT_EQ(ink(image, leftGap), 0) << name;
        EXPECT_EQ(ink(image, rightGap), 0) << name;
        // Some ink must show in both the title and the date, so an empty row cannot pass.
        EXPECT_GT(ink(image, g.title), 20) << name;
        EXPECT_GT(ink(image, g.date), 5) << name;
    }
}

TEST_F(HistoryListTest, CheckBoxTogglesAndShiftClickChecksTheRange)
{
    setClips({textClip(QStringLiteral("A")), textClip(QStringLiteral("B")), textClip(QStringLiteral("C")),
              textClip(QStringLiteral("D"))});
    m_list->show();
    // setClips takes the oldest first, so "A" goes in first and ends up last in the newest-first
    // rows.
    HistoryModel* model = m_list->historyModel();  // newest first: D, C, B, A
    click(rowGeometry(0).checkBox.center());
    EXPECT_EQ(m_store->selection().ids, std::vector<QUuid>{model->idAt(0)});
    // Shift-clicking row 2 after row 0 checks rows 0 to 2, kept in row order.
    click(rowGeometry(2).checkBox.center(), Qt::ShiftModifier);
    EXPECT_EQ(m_store->selection().ids, (std::vector<QUuid>{model->idAt(0), model->idAt(1), model->idAt(2)}));
    // A plain click on a checked row unchecks only that row.
    click(rowGeometry(1).checkBox.center());
    EXPECT_EQ(m_store->selection().ids, (std::vector<QUuid>{model->idAt(0), model->idAt(2)}));
    EXPECT_EQ(m_store->focus(), std::nullopt) << "the check box does not focus";
}

TEST_F(HistoryListTest, IncompatibleCheckBoxIsDisabledButTheRowStillFocuses)
{
    setClips({fileClip(QStringLiteral("/tmp/some file.txt")), textClip(QStringLiteral("text"))});
    m_list->show();
    // The file clip came first, so the text clip is row 0.
    HistoryModel* model = m_list->historyModel();  // text, file
    click(rowGeometry(0).checkBox.center());
    // Once the text clip is checked, the file clip no longer fits the stack, so clicking its check
    // box leaves the selection alone.
    ASSERT_FALSE(m_store->isCompatible(*model->clipAt(1)));
    click(rowGeometry(1).checkBox.center());
    EXPECT_EQ(m_store->selection().ids, std::vector<QUuid>{model->idAt(0)});

    std::vector<QString> calls;
    // The callback records whether the store already had a focus when it ran. Its value is
    // "before" because the delegate calls it before the focus moves.
    m_list->rowDelegate()->setOnFocus(
        [&] { calls.push_back(m_store->focus() ? QStringLiteral("after") : QStringLiteral("before")); });
    click(rowGeometry(1).title.center());
    EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("before")});
    // The click on the title still focuses a row whose check box is disabled.
    EXPECT_EQ(m_store->focus(), model->idAt(1));
}

// Under the purge sheet the list is disabled, and the row the pointer rested on
// loses its hover fill.
TEST_F(HistoryListTest, HoverFillsARowOnlyWhileTheListTakesInput)
{
    setClips({textClip(QStringLiteral("A"))});
    const RowGeometry g = rowGeometry(0);
    // A point four pixels inside the row's left edge at mid-height, in the padding where only the
    // hover fill can paint.
    const QPoint padding(int(g.background.left()) + 4, int(g.background.center().y()));
    const struct {
        QStyle::State state;
        bool filled;
    } cases[] = {{QStyle::State_MouseOver | QStyle::State_Enabled, true},
                 {QStyle::State_MouseOver, false},
                 {QStyle::State_Enabled, false}};
    // The delegate is painted directly with a hand-made option, so each state is tested without
    // moving a pointer. Only MouseOver together with Enabled fills the row.
    for (const auto& c : cases) {
        QImage image(m_list->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = itemRect(0);
        option.state = c.state;
        option.widget = m_list.get();
        m_list->rowDelegate()->paint(&painter, option, m_list->historyModel()->index(0));
        painter.end();
        EXPECT_EQ(qAlpha(image.pixel(padding)) > 0, c.filled) << int(c.state);
    }
}

// A glyph's well stands out from every fill it sits on (the hover fill, the
// checked fill, the shelf), in every theme and appearance.
TEST_F(HistoryListTest, ThumbnailWellsStandOutFromTheFillsBehindThem)
{
    // A one-byte payload of a custom type, so the thumb draws a glyph on its well rather than a
    // picture.
    const Clip object = clipOf({payload({{QStringLiteral("com.example.object"), QByteArray(1, '\x01')}})});
    ClipThumb thumb;
    const QRectF square(4, 4, 28, 28);
    for (const Theme theme : {Theme::Orchid, Theme::Native, Theme::Ink, Theme::Glass}) {
        for (const bool dark : {false, true}) {
            const Palette palette{theme, dark};
            // The colours are the hover fill, the checked fill, the shelf and the panel, which are
            // the fills a thumb can sit on.
            for (const QColor& behind : {palette.soft(), palette.selected(), palette.shelf(), palette.panel()}) {
                QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
                image.fill(behind);
                QPainter painter(&image);
                thumb.paint(painter, square, *m_store, object, palette);
                painter.end();
                // The pixel (4, 18) lies on the left edge of the square at mid-height, on the
                // well's border.
                const QColor edge = image.pixelColor(4, 18);
                const int difference = std::max({std::abs(edge.red() - behind.red()),
                                                 std::abs(edge.green() - behind.green()),
                                                 std::abs(edge.blue() - behind.blue())});
                // The largest channel difference must be at least 8 for the well to stand out.
                EXPECT_GE(difference, 8) << int(theme) << (dark ? " dark on " : " light on ")
                                         << behind.name().toStdString();
            }
        }
    }
}

TEST_F(HistoryListTest, ThumbnailArrivesOnceShownAndUndecodableImagesKeepTheirGlyph)
{
    QImage red(60, 40, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // Newest first, the red PNG is row 0 and the bytes that are not an image are row 1.
    setClips({imageClip(QByteArray("this is not an image")), imageClip(png(red))});
    const RowGeometry picture = rowGeometry(0);
    const RowGeometry broken = rowGeometry(1);
    // Thumbnails are made only when rows come into view, not when clips are set.
    EXPECT_TRUE(m_store->thumbnails().isEmpty());
    render();  // the rows come into view and ask for their thumbnails
    settle();
    // Only the decodable image yields a thumbnail. The failed one leaves no entry.
    EXPECT_EQ(m_store->thumbnails().size(), 1);
    const QImage image = render();
    const QColor middle = image.pixelColor(picture.thumb.center().toPoint());
    // The centre of the thumb must be red, which shows the thumbnail is drawn scaled into the
    // square.
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 40);
    // The broken image shows the photo symbol on the well, and nothing more is pending.
    EXPECT_FALSE(m_store->thumbnails().contains(m_list->historyModel()->idAt(1)));
    EXPECT_GT(darkInk(image, broken.thumb), 10);
    // Rendering and settling again adds nothing, so the failed decode is not requested again.
    render();
    settle();
    EXPECT_EQ(m_store->thumbnails().size(), 1);
}

TEST_F(HistoryListTest, CheckBoxLabelReachesScreenReaders)
{
    setClips({textClip(QStringLiteral("Alpha")), textClip(QStringLiteral("Beta"))});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_list.get());
    ASSERT_TRUE(list);
    const auto description = [&](const QString& title) {
        // A row is found by its name ending with the title, and an empty string is returned when
        // no row matches.
        for (int i = 0; i < list->childCount(); ++i)
            if (QAccessibleInterface* row = list->child(i); row && row->text(QAccessible::Name).endsWith(title))
                return row->text(QAccessible::Description);
        return QString();
    };
    EXPECT_EQ(description(QStringLiteral("Alpha")), QStringLiteral("Add Alpha to stack"));
    // clips() is oldest first, so front() is "Alpha".
    m_store->toggle(m_store->clips().front(), false);
    settle();
    EXPECT_EQ(description(QStringLiteral("Alpha")), QStringLiteral("Remove Alpha from stack"));
    // Checking "Alpha" leaves the label of "Beta" unchanged.
    EXPECT_EQ(description(QStringLiteral("Beta")), QStringLiteral("Add Beta to stack"));
}

// A screen reader meets the list by its name and each row by its title: the
// clip's first characters on one line, not its whole text.
TEST_F(HistoryListTest, TheListAndItsRowsAreNamedForScreenReaders)
{
    const QString longText = QStringLiteral("first line\nsecond line ") + QString(300, QLatin1Char('x'));
    setClips({textClip(QStringLiteral("Alpha")), textClip(longText)});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_list.get());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("History"));
    QStringList names;
    // Only ListItem children are collected, so other children of the list do not add names.
    for (int i = 0; i < list->childCount(); ++i)
        if (QAccessibleInterface* row = list->child(i); row && row->role() == QAccessible::ListItem)
            names << row->text(QAccessible::Name);
    const QString longTitle = m_store->clips().back().title();
    // The title is cut to 180 characters, and its newline becomes a space.
    ASSERT_EQ(longTitle.size(), 180) << "the title is the text's first characters";
    EXPECT_TRUE(longTitle.startsWith(QStringLiteral("first line second line x")));
    // The names are in row order, newest first, so the long clip comes before "Alpha".
    EXPECT_EQ(names, QStringList({longTitle, QStringLiteral("Alpha")}));
}

// The title's cut stays put while the date ticks: the date's column changes
// its width only when the date's largest unit does.
TEST_F(HistoryListTest, TheTitleKeepsItsWidthWhileTheDateTicks)
{
    // A single clip dated 0 with an injected clock, so the age is exactly the value of now.
    setClips({textClip(QString(200, QLatin1Char('W')), 0)});
    ReferenceTime now = 0;
    m_list->rowDelegate()->setClock([&] { return now; });
    constexpr double minute = 60, hour = 3600, day = 86400, week = 7 * day, year = 365 * day;
    const std::vector<std::vector<double>> agesByUnit = {
        {0, 1, 9, 10, 59},
        {minute, minute + 1, minute + 9, minute + 10, 10 * minute, 59 * minute + 59},
        {hour, hour + minute, 9 * hour + 9 * minute, 10 * hour + 10 * minute, 23 * hour + 59 * minute},
        {day, day + hour, 6 * day + 23 * hour},
        {week, week + day, 10 * week, 51 * week + 6 * day},
        {year, year + week, 9 * year + 51 * week},
    };
    for (const std::vector<double>& ages : agesByUnit) {
        std::set<qreal> widths;
        // Within each unit the ages run from the smallest to the widest text, and the title's
        // width must stay the same across them.
        for (const double age : ages) {
            now = age;
            widths.insert(rowGeometry(0).title.width());
        }
        EXPECT_EQ(widths.size(), 1u) << RelativeDate::text(0, ages.front()).toStdString();
    }
}

TEST_F(HistoryListTest, PurgeCommandsAreDestructive)
{
    setClips({textClip(QStringLiteral("Alpha"))});
    m_list->show();
    std::vector<std::pair<QString, ActionRole>> items;
    // The zero timer fires inside the menu's own event loop while it is the active popup. It
    // records the actions that are not separators and closes the menu so that sendEvent returns.
    QTimer::singleShot(0, [&] {
        if (QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    items.emplace_back(action->text(), actionRole(action));
            menu->close();
        }
    });
    const QPoint at = itemRect(0).center();
    // A synchronous context menu event at the centre of row 0, with the global position mapped
    // from the viewport.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(m_list->viewport(), &event);
    EXPECT_EQ(items, (std::vector<std::pair<QString, ActionRole>>{
                         {QStringLiteral("Purge"), ActionRole::destructive},
                         {QStringLiteral("Export…"), ActionRole::normal},
                         {QStringLiteral("Purge all"), ActionRole::destructive},
                     }));
}

// The keyboard reaches what the pointer does: Tab goes from the focused row to
// its check box, where Space checks and unchecks it (its label says which), the
// arrows leave it be, and Backtab goes back to the row, where Space asks for the viewer.
TEST_F(HistoryListTest, TabReachesTheFocusedRowsCheckBoxWhereSpaceChecksIt)
{
    // Newest first, "one" is row 0.
    setClips({textClip(QStringLiteral("two")), textClip(QStringLiteral("one"))});
    HistoryModel* model = m_list->historyModel();
    m_list->show();
    m_list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_list.get()));
    m_list->setFocus(Qt::OtherFocusReason);
    QSignalSpy viewer(m_list.get(), &HistoryListView::viewerRequested);
    const QUuid first = model->idAt(0);
    const auto label = [&] { return model->data(model->index(0), Qt::AccessibleDescriptionRole).toString(); };

    // Without a focused row in the store, Tab has no check box to go to.
    QTest::keyClick(m_list.get(), Qt::Key_Tab);
    EXPECT_FALSE(m_list->isOnCheckBox()) << "no focused row, no check box to go to";
    m_list->setFocus(Qt::OtherFocusReason);
    // The store's focus, not the widget's, decides which row's check box Tab reaches.
    m_store->setFocus(first);
    QTest::keyClick(m_list.get(), Qt::Key_Tab);
    ASSERT_TRUE(m_list->isOnCheckBox());
    EXPECT_TRUE(m_list->hasFocus());
    EXPECT_EQ(label(), QStringLiteral("Add one to stack"));

    QTest::keyClick(m_list.get(), Qt::Key_Space);
    EXPECT_EQ(m_store->selection().ids, std::vector<QUuid>{first});
    EXPECT_EQ(label(), QStringLiteral("Remove one from stack"));
    // While on the check box, Down leaves the store's focus where it is.
    QTest::keyClick(m_list.get(), Qt::Key_Down);
    EXPECT_EQ(m_store->focus(), first) << "the arrows do not move a check box's row";
    QTest::keyClick(m_list.get(), Qt::Key_Space);
    EXPECT_TRUE(m_store->selection().ids.empty());
    // Space on the check box only toggles it and never asks for the viewer.
    EXPECT_TRUE(viewer.isEmpty());

    QTest::keyClick(m_list.get(), Qt::Key_Backtab);
    EXPECT_FALSE(m_list->isOnCheckBox());
    QTest::keyClick(m_list.get(), Qt::Key_Space);
    ASSERT_EQ(viewer.size(), 1);
    // The signal carries the focused clip, and Space on the row sends it once.
    EXPECT_EQ(viewer.front().front().value<Clip>().id, first);
}

}  // namespace
}  // namespace tz
