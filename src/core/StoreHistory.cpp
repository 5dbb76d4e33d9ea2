// Store: the history file's share of the store. GUI thread; HistoryPersistence
// reads and writes the file on the persistence queue.
#include "Store.h"

#include "HistoryPersistence.h"

#include <algorithm>
#include <iterator>

namespace tz {

void Store::persist()
{
    if (!m_transient)
        m_persistence->save();
}

void Store::readRestOfHistory() { m_persistence->readRest(); }

void Store::finishLaunch() { m_persistence->finishLaunch(); }

bool Store::isLaunchFinished() const { return m_persistence->isLaunchMerged(); }

void Store::showNewestLoaded(std::vector<Clip> newest)
{
    // Nothing of a history erased meanwhile comes back.
    if (m_persistence->isHistoryErased())
        return;
    // No more than the limit keeps: the merge trims the others anyway.
    if (m_historyLimit && qsizetype(newest.size()) > *m_historyLimit)
        newest.erase(newest.begin(), newest.end() - *m_historyLimit);
    // Older than the clips captured meanwhile, so before them.
    std::vector<Clip> shown;
    for (Clip& clip : newest) {
        if (m_persistence->removedIDs().contains(clip.id) || m_history.contains(clip.id))
            continue;
        m_newestLoaded.insert(clip.id);
        shown.push_back(std::move(clip));
    }
    changed(m_history.prepend(std::move(shown)));
}

void Store::mergeLaunchLoad(std::deque<Clip> loaded, QHash<QUuid, qsizetype> index)
{
    const size_t loadedCount = loaded.size();
    // The newest loaded clips shown meanwhile come again with the others (less those
    // removed meanwhile, which the merge leaves out); the rest were captured.
    std::deque<Clip> captured;
    for (Clip& clip : m_history.takeAll())
        if (!m_newestLoaded.contains(clip.id))
            captured.push_back(std::move(clip));
    m_newestLoaded.clear();
    const bool capturedMeanwhile = !captured.empty();
    std::deque<Clip> history = m_persistence->merged(std::move(loaded), std::move(captured), index);
    // The persistence made this history itself, with its records.
    announce(m_history.assign(std::move(history), std::move(index)));
    if (m_limitFallback && m_historyLimit && qsizetype(m_history.size()) > *m_historyLimit && loadedCount > 0)
        keepUntrimmedHistory();
    enforceLimit();
    m_persistence->launchMerged(capturedMeanwhile || m_history.size() != loadedCount);
}

void Store::keepUntrimmedHistory()
{
    m_persistence->keepUntrimmed([this, count = m_history.size(), limit = *m_historyLimit](
                                     const tl::expected<QString, Failure>& kept) {
        const QString text = kept ? QStringLiteral("No valid history limit was stored, so the limit is %1. The history "
                                                   "of %2 clips is kept in “%3”.")
                                        .arg(limit)
                                        .arg(count)
                                        .arg(*kept)
                                  : QStringLiteral("No valid history limit was stored, so the limit is %1. The history "
                                                   "file could not be kept, so it is not saved: %2")
                                        .arg(limit)
                                        .arg(kept.error().detail);
        setMessage(m_message.isEmpty() ? text : m_message + QLatin1Char('\n') + text);
    });
}

}  // namespace tz
