/*
 * Tests of History, the clip list that keeps an index from id to place: each change returns a
 * Change variant saying what it did (Added with its end and count, Removed with the ids asked for,
 * Replaced), and after it every clip must still be found by its id. Trimming is checked against a
 * plain reference list that drops the minimum date, so equal dates go in history order. The last
 * test holds a search open until it is cancelled and checks that every kind of change returns only
 * after that search has stopped reading.
 */
#include "Eventually.h"

#include "core/History.h"
#include "core/TestClips.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace tz {
namespace {

using TestClips::textClip;

// The history takes and gives deques, while TestClips makes vectors.
std::deque<Clip> dequeOf(std::vector<Clip> clips) { return {clips.begin(), clips.end()}; }

// The texts of the history in order, each checked to be found by its id.
std::vector<QString> textsFoundById(const History& history)
{
    std::vector<QString> texts;
    for (const Clip& clip : history.clips()) {
        // Addresses are compared, not values, so the index must lead to this very element, not to
        // another clip at a stale place.
        const Clip* found = history.find(clip.id);
        EXPECT_EQ(found, &clip) << clip.searchableText().toStdString();
        texts.push_back(clip.searchableText());
    }
    return texts;
}

std::vector<QString> texts(std::initializer_list<const char*> list)
{
    std::vector<QString> result;
    for (const char* text : list)
        result.push_back(QString::fromLatin1(text));
    return result;
}

// Places are taken in the current order, so the ids must be gathered before the removal that uses
// them.
QSet<QUuid> idsOf(const History& history, std::initializer_list<size_t> places)
{
    QSet<QUuid> ids;
    for (const size_t place : places)
        ids.insert(history.clips()[place].id);
    return ids;
}

TEST(HistoryTest, EachChangeSaysWhatItDidAndTheIndexFollows)
{
    History history;
    const std::vector<Clip> made = {textClip("c", 3), textClip("d", 4), textClip("e", 5), textClip("f", 6)};
    for (const Clip& clip : made) {
        const History::Change change = history.append(clip);
        ASSERT_TRUE(std::holds_alternative<History::Added>(change));
        EXPECT_EQ(std::get<History::Added>(change).end, History::Added::End::Newest);
        EXPECT_EQ(std::get<History::Added>(change).count, 1);
    }

    // Older clips go before the others, which keep their places.
    const History::Change prepended = history.prepend({textClip("a", 1), textClip("b", 2)});
    ASSERT_TRUE(std::holds_alternative<History::Added>(prepended));
    EXPECT_EQ(std::get<History::Added>(prepended).end, History::Added::End::Oldest);
    EXPECT_EQ(std::get<History::Added>(prepended).count, 2);
    EXPECT_EQ(textsFoundById(history), texts({"a", "b", "c", "d", "e", "f"}));

    // The oldest leave from the front, one from the middle, and an id never there.
    const QUuid stranger = QUuid::createUuid();
    // Places 0, 1 and 3 hold "a", "b" and "d" after the prepend, so "c", "e" and "f" are left.
    QSet<QUuid> asked = idsOf(history, {0, 1, 3});
    asked.insert(stranger);
    const History::Change removed = history.remove(asked);
    ASSERT_TRUE(std::holds_alternative<History::Removed>(removed));
    EXPECT_EQ(std::get<History::Removed>(removed).ids, asked) << "the ids asked for, also one never there";
    EXPECT_EQ(textsFoundById(history), texts({"c", "e", "f"}));
    EXPECT_FALSE(history.contains(stranger));

    // Appended after removals, found where it is.
    history.append(textClip("g", 7));
    EXPECT_EQ(textsFoundById(history), texts({"c", "e", "f", "g"}));

    // No index is given here, so the history builds one for the new clips.
    const History::Change replaced = history.assign(dequeOf({textClip("x", 1), textClip("y", 2)}));
    EXPECT_TRUE(std::holds_alternative<History::Replaced>(replaced));
    EXPECT_EQ(textsFoundById(history), texts({"x", "y"}));

    const std::deque<Clip> taken = history.takeAll();
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_TRUE(history.empty());
    // Taking all empties the index too, so an id taken away is no longer found.
    EXPECT_EQ(history.find(taken.front().id), nullptr);
}

TEST(HistoryTest, AssignTakesAGivenIndexOnlyWhenItCoversEveryClip)
{
    History history;
    history.append(textClip("old", 0));
    history.remove({history.clips().front().id});  // the index base has moved

    std::deque<Clip> clips = dequeOf(TestClips::textClips(3));
    QHash<QUuid, qsizetype> index;
    for (qsizetype i = 0; i < qsizetype(clips.size()); ++i)
        index.insert(clips[size_t(i)].id, i);
    // The given index lists places from 0 for all three clips, so it is taken as it is; the checks
    // are the expectations inside textsFoundById, and its result is dropped.
    history.assign(clips, index);
    textsFoundById(history);

    index.remove(clips.front().id);  // partial: made anew
    history.assign(clips, index);
    textsFoundById(history);
}

TEST(HistoryTest, TrimmingTakesTheOldestByDate)
{
    struct Case {
        const char* name;
        std::vector<int> dates;  // in history order
        qsizetype limit;
        std::vector<QString> left;
    };
    // For "out of order", dates 3,1,4,2 name clips a,b,c,d; keeping two drops dates 1 and 2 (b and
    // d), leaving a and c in their history order.
    const std::vector<Case> cases = {
        {"in date order: the first", {1, 2, 3, 4}, 2, texts({"c", "d"})},
        {"out of order: by date", {3, 1, 4, 2}, 2, texts({"a", "c"})},
        {"equal dates: history order", {1, 1, 1}, 1, texts({"c"})},
        {"within the limit: nothing", {1, 2}, 2, texts({"a", "b"})},
    };
    for (const Case& c : cases) {
        History history;
        for (size_t i = 0; i < c.dates.size(); ++i)
            history.append(textClip(QString(QChar(char16_t(u'a' + i))), c.dates[i]));
        const std::optional<History::Change> trimmed = history.trimOldest(c.limit);
        // The trim gives no change at all when the history is within the limit.
        EXPECT_EQ(trimmed.has_value(), qsizetype(c.dates.size()) > c.limit) << c.name;
        if (trimmed) {
            EXPECT_EQ(std::get<History::Removed>(*trimmed).ids.size(), qsizetype(c.dates.size()) - c.limit) << c.name;
        }
        EXPECT_EQ(textsFoundById(history), c.left) << c.name;
    }
    // A clip prepended out of date order is found by the trim.
    History history;
    history.append(textClip("1", 1));
    // The prepend gives "5" then "1": the trim must drop "1" by its date although it is the newest
    // in history order.
    history.prepend({textClip("5", 5)});
    history.trimOldest(1);
    EXPECT_EQ(textsFoundById(history), texts({"5"}));
}

// Captures at the limit with clips dated before those already there (a clock set
// back, a history dated ahead) trim what a sort by date would, without one: after
// each step the history is the reference's, which keeps every clip and drops the
// oldest by date, earlier in history first among equal dates.
TEST(HistoryTest, TrimmingAtTheLimitFollowsLateClips)
{
    struct Case {
        const char* name;
        std::vector<int> dates;  // appended in this order; a negative one purges the clip of that date instead
        qsizetype limit;
    };
    // In "late clips older than every other" with limit 3: 5,6,7 fill it; 1 comes and is the
    // oldest, so it leaves at once; 8 drops 5; 2 leaves at once; 9 drops 6, leaving 7,8,9.
    const std::vector<Case> cases = {
        {"in date order", {1, 2, 3, 4, 5}, 3},
        {"captures dated before the newest clips", {1, 2, 10, 11, 3, 4, 5, 6, 7, 12, 8}, 4},
        {"late clips older than every other", {5, 6, 7, 1, 8, 2, 9}, 3},
        {"equal dates: history order", {3, 3, 1, 3, 1, 2, 2, 3, 1}, 3},
        {"a late clip purged", {1, 2, 10, 11, 3, 4, -3, 5, 12, 6}, 4},
        {"an in-order clip purged", {1, 2, 10, 11, 3, -10, 4, 5, 13, 6}, 4},
    };
    for (const Case& c : cases) {
        History history;
        std::vector<std::pair<int, QString>> reference;
        for (size_t step = 0; step < c.dates.size(); ++step) {
            const int date = c.dates[step];
            // A purge is a removal by id with no trim after it, so the history may stay below the
            // limit until the next capture.
            if (date < 0) {
                const auto gone = std::find_if(reference.begin(), reference.end(), [&](const auto& r) { return r.first == -date; });
                ASSERT_NE(gone, reference.end()) << c.name;
                const auto clip = std::find_if(history.clips().begin(), history.clips().end(),
                                               [&](const Clip& c) { return c.searchableText() == gone->second; });
                ASSERT_NE(clip, history.clips().end()) << c.name;
                history.remove({clip->id});
                reference.erase(gone);
                continue;
            }
            // Step and date together make each text unique, so a purge finds exactly one clip,
            // even among equal dates.
            const QString text = QStringLiteral("%1@%2").arg(step).arg(date);
            history.append(textClip(text, date));
            reference.emplace_back(date, text);
            history.trimOldest(c.limit);
            // min_element returns the first of equal minima, which is the earliest in history
            // order: the tie rule the trim must follow.
            while (qsizetype(reference.size()) > c.limit)
                reference.erase(std::min_element(reference.begin(), reference.end(),
                                                 [](const auto& a, const auto& b) { return a.first < b.first; }));
            std::vector<QString> expected;
            for (const auto& r : reference)
                expected.push_back(r.second);
            EXPECT_EQ(textsFoundById(history), expected) << c.name << ", step " << step;
        }
    }
}

TEST(HistoryTest, EveryChangeWaitsUntilNoSearchReads)
{
    // Each change is applied to a fresh history of three clips while a search is reading it.
    const std::vector<std::pair<const char*, std::function<void(History&)>>> changes = {
        {"append", [](History& h) { h.append(textClip("new", 9)); }},
        {"prepend", [](History& h) { h.prepend({textClip("older", -1)}); }},
        {"remove", [](History& h) { h.remove({h.clips().front().id}); }},
        {"trim", [](History& h) { h.trimOldest(1); }},
        {"assign", [](History& h) { h.assign({}); }},
        {"take", [](History& h) { h.takeAll(); }},
    };
    for (const auto& [name, change] : changes) {
        QObject receiver;
        History history(&receiver);
        for (Clip& clip : TestClips::textClips(3))
            history.append(std::move(clip));
        std::atomic<bool> started{false}, stopped{false};
        std::atomic<size_t> seen{0};
        history.startSearch<int>(
            [&](const History& read, const std::atomic<bool>& cancelled) {
                started = true;
                eventually([&] { return cancelled.load(); });
                seen = read.size();
                stopped = true;
                return 0;
            },
            [](int) {});
        ASSERT_TRUE(eventually([&] { return started.load(); })) << name;
        // Right after the change returns, the search must already have stopped: the change cancels
        // it and waits rather than altering the clips under it.
        change(history);
        EXPECT_TRUE(stopped) << name << ": the change came while a search read";
        EXPECT_EQ(seen, 3u) << name;
        QThreadPool::globalInstance()->waitForDone();
    }
}

}  // namespace
}  // namespace tz
