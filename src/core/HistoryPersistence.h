#pragma once

#include "Clip.h"
#include "ClipCoding.h"
#include "HistoryFile.h"
#include "History.h"
#include "HistoryChange.h"
#include "platform/Failure.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tz {

class HistoryLaunchRead;
class HistoryWriter;
class SerialQueue;

// The history file of a store: the launch load and its merge, and a save after
// every change. The file is read and written on the persistence queue, which
// destruction joins, so a save asked for just before still reaches the disk.
//
// A save never reads the store's clips: the store tells each change of its history
// (History::Change), and the persistence queue keeps the file's records changed
// alike (HistoryWriter). So the GUI thread's share of a change is that
// change, and it never waits for the queue.
// GUI thread.
class HistoryPersistence : public QObject {
    Q_OBJECT
public:
    // `history`: the store's, read on the GUI thread only. A persistence that is not
    // `enabled` (a transient store's) touches no file.
    HistoryPersistence(bool enabled, QString path, const History& history, QObject* parent = nullptr);
    ~HistoryPersistence() override;

    QString path() const { return m_path; }

    // Reads the file in the background and hands its clips to `merge` on the GUI
    // thread (none when it is missing or unreadable), with the place of each id among
    // them. `merge` makes the history with merged(), then calls launchMerged().
    // `newest`, when given, gets the newest clips of a large history first (see
    // HistoryLaunchRead::Order::NewestFirst), on the GUI thread, before `merge`; the
    // saves' history still starts at the merge.
    // `holdRest`: once the newest are read, the rest waits for readRest().
    using Merge = std::function<void(std::deque<Clip> loaded, QHash<QUuid, qsizetype> index)>;
    using Newest = std::function<void(std::vector<Clip> newest)>;
    void load(Merge merge, Newest newest = {}, bool holdRest = false);
    // Reads the rest of the file that load() held; nothing when it held none.
    void readRest();
    // Waits for the load and hands its clips to `newest` and `merge` at once, when
    // the merge has not come yet. GUI thread; it blocks until the file is read.
    // A held rest is read first.
    void finishLaunch();
    bool isLaunchMerged() const { return !m_enabled || m_launchMerged; }
    // The clips of the launch load as the history keeps them: those not removed
    // meanwhile, in file order, then `captured` (the history before the merge). The
    // file's records become the saves' history, alike. `index`, the place of each id
    // among the loaded clips, is made the place of each among those returned, or
    // emptied.
    std::deque<Clip> merged(std::deque<Clip> loaded, std::deque<Clip> captured, QHash<QUuid, qsizetype>& index);
    // The history is merged; `changed`: the file does not hold it as it is (clips were
    // captured, trimmed or dropped), so it is saved.
    void launchMerged(bool changed);
    // Keeps the file as it is now beside it, before the history it held is trimmed by
    // a limit the user did not set; when it cannot be kept, no save replaces it.
    // `done` gets the kept file's path, or the failure, on the GUI thread.
    void keepUntrimmed(std::function<void(const tl::expected<QString, Failure>& kept)> done);

    // Each change of the history, told right after it is made. A history replaced
    // as a whole is copied.
    void changed(const History::Change& change);

    // What a launch load finishing late must not bring back.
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
    // Reads the next part of the launch's history and hands it to `newest` or
    // `merge`; on the persistence queue.
    void readLaunch();

    // The history is handed over whole: it is copied.
    void assigned();
    void writeSaved(quint64 ticket);
    // The writer does not hold the history (the file changed since it was read, or
    // another program changed it since the last save): the history is handed over
    // whole, and saved.
    void resend();

    const bool m_enabled;
    const QString m_path;
    const History& m_history;
    bool m_historyErased = false;
    // The launch load's receivers, kept for the rest of a held load.
    Merge m_merge;
    Newest m_newest;
    // readRest() has a read to start.
    bool m_restHeld = false;
    // The launch's read until it has read the whole file; on the persistence queue only.
    std::unique_ptr<HistoryLaunchRead> m_launchRead;
    QSet<QUuid> m_removedIDs;
    // Saves wait for the saved history to be merged in (a missing or unreadable
    // file counts as merged, with nothing in it).
    bool m_launchMerged = false;
    bool m_saveAfterMerge = false;
    // Changes not yet handed to the persistence queue, in order.
    std::vector<HistoryChange> m_changes;
    // The loaded file's records, for the merge; on the persistence queue only.
    std::vector<ClipCoding::RecordSpan> m_loadedRecords;
    HistoryFile::FileIdentity m_loadedIdentity;
    ClipCoding::Respelled m_loadedRespelled;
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
