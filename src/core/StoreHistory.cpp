// Store: loading and saving the history. GUI thread; the file is read and written on the persistence queue.
#include "Store.h"

#include "HistoryFile.h"
#include "HistoryWriter.h"
#include "platform/MainThread.h"
#include "platform/SerialQueue.h"

#include <utility>

namespace tz {

void Store::persist()
{
    if (m_transient)
        return;
    // Before the launch merge the clips in memory are only part of the history:
    // saving them would leave the file with fewer clips than it had.
    if (!m_launchMerged) {
        m_saveAfterMerge = true;
        return;
    }
    // The save reads the history on the persistence queue, while the history cannot
    // change, and copies only the clips it has not written before: the GUI thread
    // never copies the history, and a change waits at most for one clip.
    const quint64 ticket = ++m_latestSave;
    const quint64 generation = readerGeneration();
    m_io->async([this, path = m_storage, ticket, generation] {
        if (m_latestSave.load() != ticket)
            return;  // a newer save is queued behind this one
        // An unreadable history that could not be moved aside is never overwritten.
        tl::expected<void, Failure> saved =
            failed(Failure::refused(QStringLiteral("the existing history file could not be read or moved aside.")));
        if (!m_unreadableKept.load()) {
            std::optional<HistoryWriter::Snapshot> snapshot;
            readHistory(generation, [&](const std::function<bool()>& changing) {
                snapshot = m_historyWriter->snapshot(path, m_clips, changing);
            });
            if (!snapshot) {
                // The history changed before it was read: save it as it is now,
                // unless a newer save is already on its way.
                if (m_latestSave.load() == ticket)
                    onMainThread(this, [this] { persist(); });
                return;
            }
            saved = m_historyWriter->save(path, *snapshot);
        }
        if (saved)
            return;
        logFailure(lcCore(), QStringLiteral("History save to ") + path, saved.error());
        onMainThread(this, [this, error = saved.error().detail] {
            setMessage(QStringLiteral("History could not be saved: ") + error);
        });
    });
}

void Store::startLaunchLoad()
{
    m_io->async([this, path = m_storage] {
        HistoryFile::LoadResult result = HistoryFile::load(path);
        if (result.status == HistoryFile::LoadStatus::Unreadable && result.movedAsidePath.isEmpty())
            m_unreadableKept.store(true);
        onMainThread(this, [this, clips = std::move(result.clips), records = std::move(result.records),
                            identity = result.identity]() mutable {
            mergeLaunchLoad(std::move(clips), std::move(records), identity);
        });
    });
}

void Store::mergeLaunchLoad(std::vector<Clip> decoded, std::vector<ClipCoding::RecordSpan> records,
                            const HistoryFile::FileIdentity& identity)
{
    stopSearch();
    m_launchMerged = true;
    const bool saveAsked = std::exchange(m_saveAfterMerge, false);
    const size_t decodedCount = decoded.size();
    const bool capturedMeanwhile = !m_clips.empty();
    std::vector<Clip> merged;
    if (!capturedMeanwhile && !m_historyErased && m_removedIDs.isEmpty()) {
        // The usual launch: nothing to filter or append. Taking the decoded vector
        // as it is spares the GUI thread a copy of every clip into fresh memory.
        merged = std::move(decoded);
    } else {
        merged.reserve(decoded.size() + m_clips.size());
        if (!m_historyErased) {
            for (Clip& clip : decoded)
                if (!m_removedIDs.contains(clip.id) && !m_clipIndex.contains(clip.id))
                    merged.push_back(std::move(clip));
        }
        for (Clip& clip : m_clips)
            merged.push_back(std::move(clip));
    }
    setClips(std::move(merged));
    enforceLimit();
    // The loaded records become the writer's, checked against the history as merged,
    // before any save: the first save then copies them instead of encoding them all.
    if (!records.empty())
        m_io->async([this, path = m_storage, generation = readerGeneration(), records = std::move(records), identity] {
            readHistory(generation, [&](const std::function<bool()>& changing) {
                m_historyWriter->adopt(path, identity, records, m_clips, changing);
            });
        });
    if (saveAsked || capturedMeanwhile || m_clips.size() != decodedCount)
        persist();
}

}  // namespace tz
