#pragma once

#include "Clip.h"
#include "HistoryReaders.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <atomic>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace tz {

// The clipboard history in memory, oldest first, with the place of each id, and the
// gate of the searches that read it off the GUI thread. Every change goes through a
// mutator here, which first waits until no search reads (HistoryReaders), and says
// what it changed, so that whoever keeps something beside the clips (the file's
// records, a list) can follow it without comparing.
// GUI thread, except what a search runs; a search reads only through the const
// History it is handed.
class History {
public:
    // Clips joined the history at one end, in history order.
    struct Added {
        enum class End { Oldest, Newest };
        End end = End::Newest;
        qsizetype count = 0;
    };
    // The clips with these ids left the history. The ids asked for: some may not
    // have been in it. `oldest`: those that were all went from the oldest end, as
    // trimming takes them.
    struct Removed {
        QSet<QUuid> ids;
        bool oldest = false;
    };
    // The whole history was replaced.
    struct Replaced {};
    using Change = std::variant<Added, Removed, Replaced>;

    // Search results come back on `receiver`'s thread; none: they are dropped.
    explicit History(QObject* receiver = nullptr);
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Reads. Pointers and references stay valid until the next change.
    const std::deque<Clip>& clips() const { return m_clips; }
    size_t size() const { return m_clips.size(); }
    bool empty() const { return m_clips.empty(); }
    // The clip with this id; null when it is not in the history.
    const Clip* find(const QUuid& id) const;
    bool contains(const QUuid& id) const { return m_index.contains(id); }

    // Changes.
    Change append(Clip clip);
    // `older` go before the clips there are, in the order given.
    Change prepend(std::vector<Clip> older);
    Change remove(const QSet<QUuid>& ids);
    // The oldest by date beyond `limit` leave; none when there are no more than that.
    std::optional<Change> trimOldest(qsizetype limit);
    // `index`, when it holds an entry per clip, is the place of each id among `clips`;
    // otherwise it is made.
    Change assign(std::deque<Clip> clips, QHash<QUuid, qsizetype> index = {});
    // Takes every clip out, for the caller to assign the history anew at once.
    std::deque<Clip> takeAll();

    // Runs `search` off the GUI thread as the one current search, cancelling the one
    // before it; see HistoryReaders::startSearch. Any change cancels it.
    template<typename Result>
    void startSearch(std::function<Result(const History& history, const std::atomic<bool>& cancelled)> search,
                     std::function<void(Result)> done)
    {
        m_readers.startSearch<Result>(
            [this, search = std::move(search)](const std::atomic<bool>& cancelled) { return search(*this, cancelled); },
            std::move(done));
    }
    // Cancels the search and waits until it no longer reads: for the end of the
    // history's owner, before it joins the workers a search may post to.
    void stopSearches() { m_readers.beforeChange(); }
    // Blocks until every search started so far has run and posted its result. For
    // tests and benchmarks only.
    void waitForSearches() { m_readers.waitUntilIdle(); }

private:
    void rebuildIndex();
    // The clips with these ids leave the clips and the index; true when those
    // that were all went from the oldest end.
    bool removeClips(const QSet<QUuid>& ids);
    // The late clips among `ids` are late no longer; before they leave.
    void forgetLate(const QSet<QUuid>& ids);
    // The `count` oldest by date, earlier in history first among equal dates.
    QSet<QUuid> oldest(size_t count) const;

    std::deque<Clip> m_clips;
    // Id to place in `m_clips` plus `m_indexBase`, which trimming the oldest clips
    // raises and adding older clips lowers.
    QHash<QUuid, qsizetype> m_index;
    qsizetype m_indexBase = 0;
    // The clips are in date order, but for the late ones, as nearly always: trimming
    // then takes the first, or a late one, without sorting.
    bool m_datesInOrder = true;
    // Clips appended with a date before that of a clip already there (a clock set
    // back, a history dated ahead), by date and, among equal dates, in history order.
    std::multimap<ReferenceTime, QUuid> m_late;
    QSet<QUuid> m_lateIds;
    // The newest date of the clips in date order.
    ReferenceTime m_lastDate = std::numeric_limits<ReferenceTime>::lowest();
    // Last: it ends first, and its end waits until no search reads the clips.
    HistoryReaders m_readers;
};

}  // namespace tz
