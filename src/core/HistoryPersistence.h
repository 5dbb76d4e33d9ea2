#pragma once

#include "Clip.h"
#include "ClipCoding.h"
#include "HistoryFile.h"
#include "platform/Failure.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tz {

class HistoryReaders;
class HistoryWriter;
class SerialQueue;

// The history file of a store: the launch load and its merge, and a save after
// every change. The file is read and written on the persistence queue, which
// destruction joins, so a save asked for just before still reaches the disk.
// GUI thread.
class HistoryPersistence : public QObject {
    Q_OBJECT
public:
    // `history` and `readers`: the store's clips and how they are read off the GUI thread.
    HistoryPersistence(QString path, const std::vector<Clip>& history, HistoryReaders& readers,
                       QObject* parent = nullptr);
    ~HistoryPersistence() override;

    QString path() const { return m_path; }

    // Reads the file in the background and hands its clips to `merge` on the GUI
    // thread (none when it is missing or unreadable). `merge` makes the history and
    // then calls launchMerged().
    void load(std::function<void(std::vector<Clip> loaded)> merge);
    // The clips of the launch load as the history keeps them: those not removed
    // meanwhile, in file order, then `captured` (the history before the merge).
    std::vector<Clip> merged(std::vector<Clip> loaded, std::vector<Clip> captured) const;
    // The history is merged; `changed`: the file does not hold it as it is (clips were
    // captured, trimmed or dropped), so it is saved.
    void launchMerged(bool changed);
    // Keeps the file as it is now beside it, before the history it held is trimmed by
    // a limit the user did not set; when it cannot be kept, no save replaces it.
    // `done` gets the kept file's path, or the failure, on the GUI thread.
    void keepUntrimmed(std::function<void(const tl::expected<QString, Failure>& kept)> done);

    // What a launch load finishing late must not bring back.
    void noteRemoved(const QSet<QUuid>& ids) { m_removedIDs.unite(ids); }
    void noteErased() { m_historyErased = true; }
    bool isHistoryErased() const { return m_historyErased; }
    const QSet<QUuid>& removedIDs() const { return m_removedIDs; }

    // Saves the whole history in the background. A save still queued when a newer one
    // is asked for is skipped: the newer holds everything.
    void save();

    // Blocks until the queue is idle. For tests and benchmarks only.
    void waitUntilIdle();

signals:
    // A save did not reach the disk; the history in memory is unchanged.
    void saveFailed(const Failure& failure);

private:
    void writeSaved(quint64 ticket, quint64 generation);

    const QString m_path;
    const std::vector<Clip>& m_history;
    HistoryReaders& m_readers;
    bool m_historyErased = false;
    QSet<QUuid> m_removedIDs;
    // Saves wait for the saved history to be merged in (a missing or unreadable
    // file counts as merged, with nothing in it).
    bool m_launchMerged = false;
    bool m_saveAfterMerge = false;
    // The loaded file's records, handed to the writer once the history is merged.
    std::vector<ClipCoding::RecordSpan> m_loadedRecords;
    HistoryFile::FileIdentity m_loadedIdentity;
    // Read by jobs on the persistence queue, which the destructor joins first.
    std::atomic<quint64> m_latestSave{0};
    // Set on the persistence queue when the history file could not be read nor moved
    // aside, or could not be kept before a limit the user did not set trimmed it.
    std::atomic<bool> m_unreadableKept{false};
    // Used on the persistence queue only.
    std::unique_ptr<HistoryWriter> m_writer;
    std::unique_ptr<SerialQueue> m_io;
};

}  // namespace tz
