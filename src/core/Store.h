#pragma once

#include "Clip.h"
#include "ClipCoding.h"
#include "Composer.h"
#include "History.h"
#include "OrderedSelection.h"
#include "Preferences.h"
#include "platform/Failure.h"
#include "platform/Pasteboard.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tz {

class Defaults;
class HistoryPersistence;
class SerialQueue;

// The one owner of the clipboard history and of the state the interface shares.
// Lives on the GUI thread; background work runs on its serial queues (capture,
// composition, and the persistence queue of its HistoryPersistence) and comes back
// through queued calls, which are dropped once the store is gone.
//
// The clips are kept by a History, written on the GUI thread only, and read there
// and by searches on a thread of their own; each of its changes waits until no search
// reads and says what it changed, which the store tells HistoryPersistence and
// the views (changed()): saves never read the clips, so a change never waits for
// the persistence queue.
class Store : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultHistoryLimit = 50;
    static constexpr int maximumHistoryLimit = 1000000;
    static constexpr int capturePollMs = 450;

    // A transient store reads and writes no file and no setting and never polls.
    enum class Mode { Persistent, Transient };
    // How a persistent store reads its history file as it is made: whole, or the
    // newest clips of a large history and the rest at readRestOfHistory(), so that
    // a launch shows its window before a read on every core competes with it.
    enum class LaunchRead { Whole, NewestFirst };

    // `storagePath` none: the default history file.
    Store(Mode mode, std::shared_ptr<Pasteboard> pasteboard, std::shared_ptr<Defaults> defaults,
          std::optional<QString> storagePath = std::nullopt, LaunchRead launchRead = LaunchRead::Whole,
          QObject* parent = nullptr);
    ~Store() override;

    // Published state.
    // Oldest first. Trimming drops the oldest without moving the others.
    const std::deque<Clip>& clips() const { return m_history.clips(); }
    void setClips(std::vector<Clip> clips);
    const OrderedSelection& selection() const { return m_selection; }
    void setSelection(OrderedSelection selection);
    std::optional<QUuid> focus() const { return m_focus; }
    void setFocus(std::optional<QUuid> focus);
    const Clip* focused() const;
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QString message() const { return m_message; }
    void setMessage(const QString& message);
    bool isCopying() const { return m_copying; }
    const QHash<QUuid, QImage>& thumbnails() const { return m_thumbnails; }
    void setThumbnail(const QUuid& id, const QImage& image);
    // None for a transient store, and while the settings file cannot be used: then
    // nothing is trimmed until a limit is set.
    std::optional<int> historyLimit() const { return m_historyLimit; }
    void setHistoryLimit(std::optional<int> limit);
    const Preferences& prefs() const { return m_prefs; }
    void setPrefs(const Preferences& prefs);

    // The clip with this id; null when it is not in the history.
    const Clip* clip(const QUuid& id) const;
    bool isHistoryErased() const;
    int privacyGeneration() const { return m_privacyGeneration.load(); }
    const QSet<QUuid>& removedIDs() const;
    bool isTransient() const { return m_transient; }
    QString pasteboardName() const { return m_pasteboardName; }
    std::shared_ptr<Pasteboard> pasteboard() const { return m_pasteboard; }
    // The newest clipboard change seen: read, consumed while paused, or our own write.
    qint64 changeCount() const { return m_changeCount.load(); }
    QString storagePath() const;

    void append(Clip clip);
    void purge(const QUuid& id);
    void erase();
    void persist();
    // Reads what LaunchRead::NewestFirst left of the history file; nothing after the first call.
    void readRestOfHistory();
    // Waits for the launch load and merges it now, so that the saves asked for
    // since, and the one the merge asks for, hold the whole history: for a quit
    // while a large history is still read. Blocks for as long as the load takes.
    void finishLaunch();
    // The history file is read and merged (always for a transient store): until
    // then the clips are only part of the history.
    bool isLaunchFinished() const;
    void enforceLimit();
    void savePrefs();
    static std::optional<int> validLimit(const QString& text);

    // Search, stack and thumbnails. Pointers stay valid until the history changes.
    static constexpr int thumbnailCacheLimit = 120;
    // Decoded within PictureBudget::thumbnail.
    static constexpr int thumbnailMaxPixels = 480;
    std::vector<const Clip*> visible() const;
    // The ids of `visible`, found off the GUI thread and handed to `done` on the GUI
    // thread while `context` lives. A newer request, any change of the history and
    // the store's end stop the search; its `done` is then never called.
    void requestVisibleIds(QObject* context, std::function<void(std::vector<QUuid>)> done);
    std::vector<const Clip*> selected() const;
    bool isCompatible(const Clip& clip) const;
    void toggle(const Clip& clip, bool shift);
    void clearSelection();
    void moveSelection(const QUuid& id, int index);
    void preview(const Clip& clip);
    void requestThumbnail(const Clip& clip);

    // Copy again, and copy the stack as one composition.
    void recopy(const Clip& clip);
    void copyStack();

    // Capture.
    void start();
    // Polls the pasteboard's change count: the fallback beside its change notices.
    void capture();

    // Writes one pasteboard item per payload; `target` none means the store's own
    // pasteboard. An `unsupported` failure for no payloads (the target is then
    // left alone); the pasteboard's own failure when it refuses.
    tl::expected<void, Failure> write(const std::vector<Payload>& payloads,
                                      const std::shared_ptr<Pasteboard>& target = nullptr);

    // Waits until every queue is idle and their results have been delivered.
    // For the validation modes, tests and benchmarks only: it blocks the caller.
    void waitForBackgroundWork();

signals:
    // Each change of the history as it is made, before clipsChanged: for views that
    // follow the history change by change. Direct connections only.
    void historyChanged(const tz::History::Change& change);
    void clipsChanged();
    void selectionChanged();
    void focusChanged();
    void queryChanged();
    void messageChanged();
    void copyingChanged();
    void thumbnailsChanged();
    void historyLimitChanged();
    void prefsChanged();
    // Model events beside the change signals. The ids given to a removal (purge,
    // erase, trimming to the limit), once history, stack, focus and thumbnails are
    // updated; also ids that were not in the history, and an empty set.
    void clipsRemoved(const QSet<QUuid>& ids);
    // The stack or the focus may have changed.
    void stackOrFocusChanged();
    // A clip was previewed: it is the focus now.
    void clipPreviewed(const QUuid& id);

private:
    void remove(const QSet<QUuid>& ids);
    // Tells the persistence and the views what a change of the history did.
    void changed(const History::Change& change);
    // Tells the views only: for the launch merge, whose history the persistence made.
    void announce(const History::Change& change);
    // The stack, the focus and the thumbnails let go of the clips that left.
    void forgetRemoved(const QSet<QUuid>& ids);
    // The newest clips of a large history, shown before the launch merge.
    void showNewestLoaded(std::vector<Clip> newest);
    // `index`: the place of each loaded id, when the reader made it; empty otherwise.
    void mergeLaunchLoad(std::deque<Clip> loaded, QHash<QUuid, qsizetype> index);
    void keepUntrimmedHistory();
    // Any thread. Raises the newest change seen to `changeCount`; false when it was seen already.
    bool markSeen(qint64 changeCount);
    // Any thread: starts the read of the change with this count unless it was seen already.
    void noticeChange(qint64 changeCount);
    void readPasteboard(qint64 seenChangeCount, int generation);
    void setCopying(bool copying);
    void finishStackCopy(const std::vector<QUuid>& stackedIds, const std::vector<QUuid>& selectionIds, int generation,
                         Composer::Outcome outcome);

    History m_history{this};
    // The ids of the loaded clips shown before the launch merge brings the others.
    QSet<QUuid> m_newestLoaded;
    OrderedSelection m_selection;
    std::optional<QUuid> m_focus;
    QString m_query;
    QString m_message;
    bool m_copying = false;
    QHash<QUuid, QImage> m_thumbnails;
    QSet<QUuid> m_thumbnailRequests;
    std::optional<int> m_historyLimit;
    Preferences m_prefs;

    // Read, with the pause below, by capture on the thread that notices a change.
    std::atomic<int> m_privacyGeneration = 0;
    std::atomic<bool> m_capturePaused = false;

    const std::shared_ptr<Defaults> m_defaults;
    const bool m_transient;
    const std::shared_ptr<Pasteboard> m_pasteboard;
    const QString m_pasteboardName;
    QTimer* m_timer = nullptr;
    // Only rises: a notice and the poll that see the same change read it once.
    std::atomic<qint64> m_changeCount = 0;
    // The clipboard's change count when the running stack copy began.
    qint64 m_changeCountBeforeStackCopy = 0;
    // The limit is the default because none valid was stored: before it trims the
    // loaded history, the history file is kept as it was.
    bool m_limitFallback = false;
    std::unique_ptr<HistoryPersistence> m_persistence;
    // Reads the clipboard after each change.
    std::unique_ptr<SerialQueue> m_capture;
    // Another program's changes, told on the pasteboard's own thread; ends first.
    std::unique_ptr<Pasteboard::Watch> m_watch;
    // Stack compositions.
    std::unique_ptr<SerialQueue> m_work;
    // Thumbnails: a long decode holds up neither capture nor a stack copy.
    std::unique_ptr<SerialQueue> m_pictures;
};

}  // namespace tz
