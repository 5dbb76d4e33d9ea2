#include "HistoryPersistence.h"

#include "HistoryReaders.h"
#include "HistoryWriter.h"
#include "platform/MainThread.h"
#include "platform/SerialQueue.h"

#include <utility>

#include <malloc.h>

namespace tz {

HistoryPersistence::HistoryPersistence(QString path, const std::vector<Clip>& history, HistoryReaders& readers,
                                       QObject* parent)
    : QObject(parent),
      m_path(std::move(path)),
      m_history(history),
      m_readers(readers),
      m_writer(std::make_unique<HistoryWriter>()),
      m_io(std::make_unique<SerialQueue>(QStringLiteral("tezmorin.persistence")))
{
}

HistoryPersistence::~HistoryPersistence()
{
    // A save still queued reads the history as it is and writes it.
    m_io.reset();
}

void HistoryPersistence::load(std::function<void(std::vector<Clip> loaded)> merge)
{
    m_io->async([this, merge = std::move(merge)] {
        // This process alone saves this history, and none of its saves has begun.
        HistoryFile::removeLeftovers(m_path);
        HistoryFile::LoadResult result = HistoryFile::load(m_path);
        if (result.status == HistoryFile::LoadStatus::Unreadable && result.movedAsidePath.isEmpty())
            m_unreadableKept.store(true);
        onMainThread(this, [this, merge, result = std::move(result)]() mutable {
            m_loadedRecords = std::move(result.records);
            m_loadedIdentity = result.identity;
            merge(std::move(result.clips));
        });
    });
}

std::vector<Clip> HistoryPersistence::merged(std::vector<Clip> loaded, std::vector<Clip> captured) const
{
    // The usual launch: nothing to filter or append. Taking the loaded vector as it
    // is spares the GUI thread a copy of every clip into fresh memory.
    if (captured.empty() && !m_historyErased && m_removedIDs.isEmpty())
        return loaded;
    QSet<QUuid> capturedIds;
    for (const Clip& clip : captured)
        capturedIds.insert(clip.id);
    std::vector<Clip> history;
    history.reserve(loaded.size() + captured.size());
    if (!m_historyErased)
        for (Clip& clip : loaded)
            if (!m_removedIDs.contains(clip.id) && !capturedIds.contains(clip.id))
                history.push_back(std::move(clip));
    for (Clip& clip : captured)
        history.push_back(std::move(clip));
    return history;
}

void HistoryPersistence::launchMerged(bool changed)
{
    m_launchMerged = true;
    const bool saveAsked = std::exchange(m_saveAfterMerge, false);
    // The loaded records become the writer's, checked against the history as merged,
    // before any save: the first save then copies them instead of encoding them all.
    if (!m_loadedRecords.empty())
        m_io->async([this, generation = m_readers.generation(), records = std::exchange(m_loadedRecords, {}),
                     identity = m_loadedIdentity]() mutable {
            m_readers.read(generation, [&](const HistoryReaders::Stopped& changing) {
                m_writer->adopt(m_path, identity, records, m_history, changing);
            });
            // What only the launch load needed (the records, the adoption's lookup) goes
            // back to the system instead of staying in the heap's free lists.
            records = {};
            ::malloc_trim(0);
        });
    if (saveAsked || changed)
        save();
}

void HistoryPersistence::keepUntrimmed(std::function<void(const tl::expected<QString, Failure>& kept)> done)
{
    // Queued before any save, which then cannot replace the file before it is kept.
    m_io->async([this, done = std::move(done)] {
        tl::expected<QString, Failure> kept = HistoryFile::keepUntrimmed(m_path);
        if (!kept) {
            m_unreadableKept.store(true);
            logFailure(lcCore(), QStringLiteral("Keeping the untrimmed history ") + m_path, kept.error());
        }
        onMainThread(this, [done, kept = std::move(kept)] { done(kept); });
    });
}

void HistoryPersistence::save()
{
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
    m_io->async([this, ticket, generation = m_readers.generation()] { writeSaved(ticket, generation); });
}

void HistoryPersistence::writeSaved(quint64 ticket, quint64 generation)
{
    if (m_latestSave.load() != ticket)
        return;  // a newer save is queued behind this one
    // An unreadable history that could not be moved aside is never overwritten.
    tl::expected<void, Failure> saved =
        failed(Failure::refused(QStringLiteral("the existing history file could not be read or moved aside.")));
    if (!m_unreadableKept.load()) {
        std::optional<HistoryWriter::Snapshot> snapshot;
        m_readers.read(generation, [&](const HistoryReaders::Stopped& changing) {
            snapshot = m_writer->snapshot(m_path, m_history, changing);
        });
        if (!snapshot) {
            // The history changed before it was read: save it as it is now, unless a
            // newer save is already on its way.
            if (m_latestSave.load() == ticket)
                onMainThread(this, [this] { save(); });
            return;
        }
        saved = m_writer->save(m_path, *snapshot);
    }
    if (saved)
        return;
    logFailure(lcCore(), QStringLiteral("History save to ") + m_path, saved.error());
    onMainThread(this, [this, failure = saved.error()] { emit saveFailed(failure); });
}

void HistoryPersistence::waitUntilIdle() { m_io->waitUntilIdle(); }

}  // namespace tz
