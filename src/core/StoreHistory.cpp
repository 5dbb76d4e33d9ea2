// Store: the history file's share of the store. GUI thread; HistoryPersistence
// reads and writes the file on the persistence queue.
#include "Store.h"

#include "HistoryPersistence.h"

namespace tz {

void Store::persist()
{
    if (!m_transient)
        m_persistence->save();
}

void Store::mergeLaunchLoad(std::deque<Clip> loaded, QHash<QUuid, qsizetype> index)
{
    const size_t loadedCount = loaded.size();
    const bool capturedMeanwhile = !m_clips.empty();
    m_readers.beforeChange();  // the captured clips are moved into the merge
    std::deque<Clip> history = m_persistence->merged(std::move(loaded), std::move(m_clips));
    // The loaded index holds while the history is the loaded clips as they are.
    if (capturedMeanwhile || history.size() != loadedCount)
        index.clear();
    assignClips(std::move(history), std::move(index));
    if (m_limitFallback && m_historyLimit && qsizetype(m_clips.size()) > *m_historyLimit && loadedCount > 0)
        keepUntrimmedHistory();
    enforceLimit();
    m_persistence->launchMerged(capturedMeanwhile || m_clips.size() != loadedCount);
}

void Store::keepUntrimmedHistory()
{
    m_persistence->keepUntrimmed([this, count = m_clips.size(), limit = *m_historyLimit](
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
