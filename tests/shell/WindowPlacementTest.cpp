/*
 * Checks WindowPlacement, which works out where a 476 by 560 window opens from the attached
 * displays, a preferred display and a previous frame, and which saves frames per display
 * configuration in a settings suite under DisplayConfiguration::key. Each fixture has a uniquely
 * named suite that is removed on teardown, and reload builds a fresh WindowPlacement on that suite
 * to show what was stored. Table cases cover first use, saved frames, constrained title strips and
 * changed visible frames. Further tests cover corrupt or foreign records, unencodable frames, the
 * rules for choosing a screen and constraining a frame, and the text format of the key.
 */
#include "QtPrinters.h"
#include "ShellPrinters.h"
#include "platform/Defaults.h"
#include "shell/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>
#include <limits>

namespace tz {
namespace {

const QSizeF windowSize(476, 560);

// Pixel size is the frame times the scale: A is 1440 by 900 at scale 2, giving 2880 by 1800, and B
// is 1920 by 1080 at scale 1.
DisplayConfiguration display(const QString& id, ScreenRect frame, ScreenRect visible, double scale = 2)
{
    return {id, frame, visible, scale, int(frame.width * scale), int(frame.height * scale)};
}

const DisplayConfiguration a = display(QStringLiteral("A"), {0, 0, 1440, 900}, {0, 24, 1440, 852});
const DisplayConfiguration b = display(QStringLiteral("B"), {1440, 0, 1920, 1080}, {1440, 0, 1920, 1056}, 1);

ScreenRect at(double x, double y) { return {x, y, windowSize.width(), windowSize.height()}; }

// A placement store on a settings suite of its own.
class WindowPlacementTest : public ::testing::Test {
protected:
    ~WindowPlacementTest() override { Defaults::removeSuite(suiteName); }

    WindowPlacement reload() const { return WindowPlacement(suite); }
    void store(const QByteArray& record) const { suite->setData(WindowPlacement::defaultsKey, record); }

    const QString suiteName = QStringLiteral("Placement.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const std::shared_ptr<Defaults> suite = Defaults::suite(suiteName);
};

struct ResolveCase {
    const char* name;
    std::vector<DisplayConfiguration> savedFor;  // empty: nothing saved
    ScreenRect savedFrame;
    std::vector<DisplayConfiguration> screens;
    std::optional<QString> preferred;
    std::optional<ScreenRect> previous;
    ScreenRect expected;
};

TEST_F(WindowPlacementTest, ResolvesTheCasesOfTheRules)
{
    const DisplayConfiguration tiny = display(QStringLiteral("T"), {0, 0, 400, 300}, {0, 0, 400, 300});
    // First use centres horizontally: (1440 - 476) / 2 = 482 on A and 1440 + (1920 - 476) / 2 =
    // 2162 on B. A frame at 1400 is moved to 1440 - 476 = 964, while one at 1300 is kept. On the
    // 300-high tiny display the expected y is 300 - 560 = -260.
    const ResolveCase cases[] = {
        {"first use centres 54 below the top", {}, {}, {a}, QStringLiteral("A"), {}, at(482, 262)},
        {"first use on the preferred display", {}, {}, {a, b}, QStringLiteral("B"), {}, at(2162, 442)},
        {"first use with the preferred display gone", {}, {}, {a, b}, QStringLiteral("gone"), {}, at(482, 262)},
        {"reachable title strip keeps a partly off-screen frame", {a}, at(1300, 300), {a}, {}, {}, at(1300, 300)},
        {"unreachable title strip is constrained", {a}, at(1400, 300), {a}, {}, {}, at(964, 300)},
        {"window taller than the screen keeps its top on it", {}, {}, {tiny}, {}, {}, {0, -260, 476, 560}},
        {"new display set keeps the previous frame near", {}, {}, {a}, {}, at(1800, 160), at(964, 160)},
        {"saved frame beats the previous frame", {a}, at(120, 200), {a}, {}, at(1800, 160), at(120, 200)},
    };
    for (const ResolveCase& c : cases) {
        const QString caseSuite = suiteName + QStringLiteral(".case");
        // Each case gets its own suite, removed afterwards, so one case's save cannot affect the
        // next.
        WindowPlacement placement(Defaults::suite(caseSuite));
        if (!c.savedFor.empty())
            placement.save(c.savedFrame, c.savedFor);
        EXPECT_EQ(placement.resolve(windowSize, c.screens, c.preferred, c.previous), c.expected) << c.name;
        Defaults::removeSuite(caseSuite);
    }
}

TEST_F(WindowPlacementTest, SavedFrameIsConstrainedWhenTheVisibleFrameChangedSinceSaving)
{
    WindowPlacement placement(suite);
    // The frame is saved partly off the left edge; with an unchanged visible frame it comes back
    // as saved, but when the visible area has moved to {0, 300, 1440, 576} it is constrained to 0,
    // 300.
    placement.save(at(-120, 200), {a});
    // Same key (the key holds frames, not visible frames), a dock that grew.
    const DisplayConfiguration aDockMoved = display(QStringLiteral("A"), a.frame, {0, 300, 1440, 576});
    EXPECT_EQ(placement.resolve(windowSize, {aDockMoved}, {}, {}), at(0, 300));
    EXPECT_EQ(placement.resolve(windowSize, {a}, {}, {}), at(-120, 200));
}

TEST_F(WindowPlacementTest, NoScreensGiveNoFrameAndSaveNothing)
{
    WindowPlacement placement(suite);
    // With no screens there is nothing to place on, and a save with no displays must write nothing
    // to the suite.
    EXPECT_EQ(placement.resolve(windowSize, {}, {}, at(1, 2)), std::nullopt);
    placement.save(at(1, 2), {});
    EXPECT_TRUE(placement.positions().empty());
    EXPECT_FALSE(suite->contains(WindowPlacement::defaultsKey));
}

TEST_F(WindowPlacementTest, RecordRoundTripsThroughANewStore)
{
    WindowPlacement placement(suite);
    placement.save(at(120, 200), {a});
    placement.save(at(1800, 160), {a, b});
    const WindowPlacement reloaded = reload();
    EXPECT_EQ(reloaded.positions(), placement.positions());
    // The key ignores display order, so {b, a} finds the record saved for {a, b}; its display is B
    // because x = 1800 lies on B.
    const SavedWindowPosition& onB = reloaded.positions().at(DisplayConfiguration::key({b, a}));
    EXPECT_EQ(onB.displayID, QStringLiteral("B"));
    EXPECT_EQ(onB.origin, QPointF(1800, 160));
    EXPECT_EQ(onB.visibleFrame, b.visibleFrame);
}

TEST_F(WindowPlacementTest, UnreadableRecordsCountAsEmptyAndAreOverwrittenByTheNextSave)
{
    const QByteArray key = DisplayConfiguration::key({a}).toUtf8();
    // A valid member, used below to show that a single bad member beside it still empties the
    // whole record.
    const QByteArray good = "\"" + key + "\":{\"displayID\":\"A\",\"origin\":[100,100]}";
    const struct {
        const char* name;
        QByteArray record;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "{{{"},
        {"an array", "[]"},
        {"a member that is not an object", "{\"x\":5}"},
        {"origin of one number", "{\"" + key + "\":{\"displayID\":\"A\",\"origin\":[1]}}"},
        {"origin as text", "{\"" + key + "\":{\"displayID\":\"A\",\"origin\":[\"1\",\"2\"]}}"},
        {"no display id", "{\"" + key + "\":{\"origin\":[1,2]}}"},
        {"flat visible frame", "{\"" + key + "\":{\"displayID\":\"A\",\"origin\":[1,2],\"visibleFrame\":[0,0,9,9]}}"},
        {"one bad member beside a good one", "{" + good + ",\"x\":{\"displayID\":7,\"origin\":[1,2]}}"},
    };
    // Every unreadable record must load as empty, fall back to the first-use frame 482, 262, and
    // be replaced by the next save.
    for (const auto& c : cases) {
        store(c.record);
        WindowPlacement placement = reload();
        EXPECT_TRUE(placement.positions().empty()) << c.name;
        EXPECT_EQ(placement.resolve(windowSize, {a}, {}, {}), at(482, 262)) << c.name;
        placement.save(at(10, 20), {a});
        EXPECT_EQ(reload().resolve(windowSize, {a}, {}, {}), at(10, 20)) << c.name;
    }
}

TEST_F(WindowPlacementTest, RecordsFromElsewhereAreRecovered)
{
    const QByteArray key = DisplayConfiguration::key({a}).toUtf8();
    // A display id no longer attached: all screens are candidates.
    store("{\"" + key + "\":{\"displayID\":\"gone\",\"origin\":[100,100],\"visibleFrame\":[[0,24],[1440,852]]}}");
    EXPECT_EQ(reload().resolve(windowSize, {a}, {}, {}), at(100, 100));
    // Off every screen: constrained onto the nearest.
    store("{\"" + key + "\":{\"displayID\":\"A\",\"origin\":[50000,-40000]}}");
    // A far-off origin is constrained onto A's visible frame: x = 1440 - 476 = 964 and y = the top
    // of the visible area, 24.
    EXPECT_EQ(reload().resolve(windowSize, {a}, {}, {}), at(964, 24));
    // A value that is not data at all.
    suite->setString(WindowPlacement::defaultsKey, QStringLiteral("junk"));
    EXPECT_TRUE(reload().positions().empty());
}

TEST_F(WindowPlacementTest, UnencodableFrameRemovesTheStoredRecord)
{
    WindowPlacement placement(suite);
    placement.save(at(120, 200), {a});
    ASSERT_TRUE(suite->contains(WindowPlacement::defaultsKey));
    // A NaN origin cannot be encoded, so the stored key is removed, although both frames stay in
    // memory.
    placement.save(at(std::numeric_limits<double>::quiet_NaN(), 0), {b});
    EXPECT_FALSE(suite->contains(WindowPlacement::defaultsKey));
    EXPECT_EQ(placement.positions().size(), 2u);
}

TEST(WindowPlacementRules, BestScreenPrefersOverlapThenNearnessAndKeepsTheEarlierOnTies)
{
    const DisplayConfiguration twin = display(QStringLiteral("twin"), a.frame, a.visibleFrame);
    // The twin has the same frame as A, so the tie goes to whichever comes first in the list.
    EXPECT_EQ(WindowPlacement::bestScreen(at(100, 100), {a, twin})->id, QStringLiteral("A"));
    EXPECT_EQ(WindowPlacement::bestScreen(at(100, 100), {twin, a})->id, QStringLiteral("twin"));
    // A sliver of overlap with B beats being nearer A's centre.
    EXPECT_EQ(WindowPlacement::bestScreen({1500, 1050, 20, 20}, {a, b})->id, QStringLiteral("B"));
    // A rect far to the left overlaps neither screen and goes to A as the nearer one; an empty
    // screen list gives no screen.
    EXPECT_EQ(WindowPlacement::bestScreen({-5000, 400, 10, 10}, {b, a})->id, QStringLiteral("A"));
    EXPECT_EQ(WindowPlacement::bestScreen(at(0, 0), {}), std::nullopt);
}

TEST(WindowPlacementRules, ConstrainMovesWithoutResizing)
{
    EXPECT_EQ(WindowPlacement::constrain({-50, -50, 100, 100}, {0, 0, 400, 300}), ScreenRect(0, 0, 100, 100));
    // The rect is moved back inside without resizing: 400 - 100 = 300 and 300 - 100 = 200.
    EXPECT_EQ(WindowPlacement::constrain({390, 290, 100, 100}, {0, 0, 400, 300}), ScreenRect(300, 200, 100, 100));
    // Wider than the area: aligned to its left edge.
    EXPECT_EQ(WindowPlacement::constrain({50, 0, 500, 100}, {0, 0, 400, 300}), ScreenRect(0, 0, 500, 100));
}

TEST(DisplayConfigurationKey, DescriptorAndKeyFollowTheFormat)
{
    const DisplayConfiguration d{QStringLiteral("D"), {0, 0, 1440, 900}, {0, 24, 1440, 852}, 2, 2880, 1800};
    // The descriptor joins id, frame, scale and pixel size with colons; numbers always carry a
    // decimal part, and the key adds a "v1" prefix joined by "|", so no displays gives just "v1".
    EXPECT_EQ(d.descriptor(), QStringLiteral("D:0.0,0.0,1440.0,900.0:2.0:2880x1800"));
    EXPECT_EQ(DisplayConfiguration::key({d}), QStringLiteral("v1|D:0.0,0.0,1440.0,900.0:2.0:2880x1800"));
    EXPECT_EQ(DisplayConfiguration::key({}), QStringLiteral("v1"));
    const struct {
        double value;
        const char* text;
    } numbers[] = {{1440, "1440.0"}, {-900, "-900.0"}, {2, "2.0"}, {1.25, "1.25"}, {0.1, "0.1"}, {1e20, "1e+20"}};
    for (const auto& n : numbers)
        EXPECT_EQ(DisplayConfiguration::formatNumber(n.value), QLatin1String(n.text)) << n.text;
}

TEST(DisplayConfigurationKey, KeyIgnoresOrderButNotResolutionScaleOrPosition)
{
    // Order does not change the key, but a changed pixel width, scale or frame position each does.
    EXPECT_EQ(DisplayConfiguration::key({a, b}), DisplayConfiguration::key({b, a}));
    DisplayConfiguration changed = b;
    changed.pixelWidth = 3840;
    EXPECT_NE(DisplayConfiguration::key({a, changed}), DisplayConfiguration::key({a, b}));
    changed = b;
    changed.scale = 2;
    EXPECT_NE(DisplayConfiguration::key({a, changed}), DisplayConfiguration::key({a, b}));
    changed = b;
    changed.frame.y = -180;
    EXPECT_NE(DisplayConfiguration::key({a, changed}), DisplayConfiguration::key({a, b}));
}

}  // namespace
}  // namespace tz
