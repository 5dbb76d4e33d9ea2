#include "InterfaceFixture.h"
#include "core/TestClips.h"
#include "interface/HistoryModel.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace tz {
namespace {

using TestClips::textClip;

// One change of the store; `follows`: the rows follow it without a new snapshot.
struct Step {
    const char* what;
    std::function<void(Store&)> act;
    bool follows = true;
};

// Clip `n`, dated n: texts "clip n", one in three "apple n" for the queries.
Clip numbered(int n) { return textClip(QStringLiteral("%1 %2").arg(n % 3 == 0 ? "apple" : "clip").arg(n), n); }

Step capture(int n) { return {"capture", [n](Store& store) { store.append(numbered(n)); }}; }
Step query(const char* text) { return {"query", [text](Store& store) { store.setQuery(QString::fromUtf8(text)); }, false}; }
Step order(bool newest)
{
    return {"order", [newest](Store& store) {
                Preferences prefs = store.prefs();
                prefs.newest = newest;
                store.setPrefs(prefs);
            }, false};
}
Step limit(int count) { return {"limit", [count](Store& store) { store.setHistoryLimit(count); }}; }
// Purges the clip at `place` in history order.
Step purge(size_t place) { return {"purge", [place](Store& store) { store.purge(store.clips().at(place).id); }}; }
Step purgeAll() { return {"purge all", [](Store& store) { store.erase(); }, false}; }
// The query changes and a clip is captured before its snapshot arrives, while a
// search of a large history runs.
Step captureWhileSearching(const char* text, int n)
{
    return {"capture while searching", [text, n](Store& store) {
                store.setQuery(QString::fromUtf8(text));
                QCoreApplication::sendPostedEvents();  // the model asks for the search
                store.append(numbered(n));
            }, false};
}

struct Sequence {
    const char* name;
    int clips;
    std::vector<Step> steps;
};

class HistoryModelTest : public InterfaceFixture {
protected:
    std::vector<QUuid> rows(const HistoryModel& model) const
    {
        std::vector<QUuid> ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids.push_back(model.idAt(row));
        return ids;
    }

    // The rows a model made now, from scratch, shows.
    std::vector<QUuid> rebuilt() const
    {
        std::vector<QUuid> ids;
        for (const Clip* clip : m_store->visible())
            ids.push_back(clip->id);
        return ids;
    }
};

// After any mix of changes the rows are those of a model made from scratch, and
// captures, trims and removals change the rows they touch without a snapshot.
TEST_F(HistoryModelTest, RowsAfterChangesAreTheRowsRebuiltFromScratch)
{
    // Large enough for the search off the GUI thread.
    constexpr int large = 20000;
    const Sequence sequences[] = {
        {"captures, newest first", 4, {capture(10), capture(11), capture(12)}},
        {"captures, oldest first", 4, {order(false), capture(10), capture(11)}},
        {"captures with a query", 6, {query("APPLE"), capture(12), capture(13), capture(15)}},
        {"captures at the limit", 5, {limit(5), capture(10), capture(11), capture(12)}},
        {"captures at the limit, oldest first", 5, {order(false), limit(5), capture(10), capture(11)}},
        {"captures at the limit with a query", 7,
         {query("apple"), limit(7), capture(10), capture(12), capture(14), capture(15)}},
        {"a lower limit trims many", 9, {query("apple"), limit(3), capture(12)}},
        {"removals", 8, {purge(3), purge(0), purge(5), capture(20), purge(5)}},
        {"removals with a query, oldest first", 9, {order(false), query("apple"), purge(3), purge(0), purge(6)}},
        {"purge all, then captures", 6, {purgeAll(), capture(10), capture(11)}},
        {"order flips between captures", 4, {capture(10), order(false), capture(11), order(true), capture(12)}},
        {"a query change, then captures before its snapshot", 6,
         {{"query and captures", [](Store& store) {
               store.setQuery(QStringLiteral("apple"));
               store.append(numbered(21));
               store.append(numbered(22));
           }, false}}},
        {"captures while a large history is searched", large,
         {captureWhileSearching("apple", large), capture(large + 3), captureWhileSearching("clip 1", large + 6),
          limit(large), capture(large + 9)}},
    };
    for (const Sequence& sequence : sequences) {
        std::vector<Clip> clips;
        for (int n = 0; n < sequence.clips; ++n)
            clips.push_back(numbered(n));
        m_store->setHistoryLimit(std::nullopt);
        m_store->setQuery(QString());
        m_store->setPrefs(Preferences());
        m_store->setClips(std::move(clips));
        HistoryModel model(m_store.get());
        for (const Step& step : sequence.steps) {
            QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
            step.act(*m_store);
            settle();
            EXPECT_EQ(rows(model), rebuilt()) << sequence.name << ", " << step.what;
            if (step.follows) {
                EXPECT_EQ(resets.count(), 0) << sequence.name << ", " << step.what;
            }
        }
    }
}

}  // namespace
}  // namespace tz
