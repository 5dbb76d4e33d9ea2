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

void Store::mergeLaunchLoad(std::vector<Clip> loaded)
{
    const size_t loadedCount = loaded.size();
    const bool capturedMeanwhile = !m_clips.empty();
    m_readers.beforeChange();  // the captured clips are moved into the merge
    setClips(m_persistence->merged(std::move(loaded), std::move(m_clips)));
    enforceLimit();
    m_persistence->launchMerged(capturedMeanwhile || m_clips.size() != loadedCount);
}

}  // namespace tz
