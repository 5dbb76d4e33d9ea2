#include "HistoryPersistence.h"

#include "HistoryLaunchRead.h"
#include "HistoryWriter.h"
#include "platform/MainThread.h"
#include "platform/SerialQueue.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <utility>

namespace tz {

HistoryPersistence::HistoryPersistence(bool enabled, QString path, const History& history, QObject* parent)
    : QObject(parent),
      m_enabled(enabled),
      m_path(std::move(path)),
      m_history(history),
      m_writer(std::make_unique<HistoryWriter>()),
      m_io(std::make_unique<SerialQueue>(QStringLiteral("tezmorin.persistence")))
{
}

HistoryPersistence::~HistoryPersistence()
{
    // A save still queued writes the history as it was asked for.
    m_io.reset();
}

void HistoryPersistence::load(Merge merge, Newest newest, bool holdRest)
{
    if (!m_enabled)
        return;
    m_merge = std::move(merge);
    m_newest = std::move(newest);
    m_restHeld = holdRest && m_newest;
    const auto order = m_newest ? HistoryLaunchRead::Order::NewestFirst : HistoryLaunchRead::Order::Whole;
    m_io->async([this, order, holdRest] {
        // This process alone saves this history, and none of its saves has begun.
        HistoryFile::removeLeftovers(m_path);
        m_launchRead = std::make_unique<HistoryLaunchRead>(m_path, order);
        // The newest clips go first, and unless held the rest is read meanwhile:
        // waiting for the GUI thread to show them would make the whole history
        // searchable later.
        readLaunch();
        if (m_launchRead && !holdRest)
            readLaunch();
    });
}

void HistoryPersistence::readRest()
{
    if (!std::exchange(m_restHeld, false))
        return;
    // Behind the load on the queue: a history too small to be read in two goes is read already.
    m_io->async([this] {
        if (m_launchRead)
            readLaunch();
    });
}

void HistoryPersistence::finishLaunch()
{
    if (!m_enabled || m_launchMerged)
        return;
    readRest();
    // The load is the first job of the queue: once it is idle, the clips are posted here.
    m_io->waitUntilIdle();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void HistoryPersistence::readLaunch()
{
    HistoryLaunchRead::Result result = m_launchRead->read();
    if (result.newestOnly) {
        onMainThread(this, [newest = m_newest, clips = std::move(result.clips)]() mutable {
            newest(std::vector<Clip>(std::make_move_iterator(clips.begin()), std::make_move_iterator(clips.end())));
        });
        return;
    }
    m_launchRead.reset();
    if (result.status == HistoryLaunchRead::Status::Unreadable && result.movedAsidePath.isEmpty())
        m_unreadableKept.store(true);
    m_loadedRecords = std::move(result.records);
    m_loadedIdentity = result.identity;
    m_loadedRespelled = std::move(result.respelled);
    onMainThread(this, [merge = m_merge, clips = std::move(result.clips), index = std::move(result.index)]() mutable {
        merge(std::move(clips), std::move(index));
    });
}

std::deque<Clip> HistoryPersistence::merged(std::deque<Clip> loaded, std::deque<Clip> captured,
                                            QHash<QUuid, qsizetype>& index)
{
    m_launchMerged = true;
    m_changes.clear();  // the history starts here, for the saves too
    // The saves' history: the loaded records but those of removed or captured clips,
    // then the captured clips; the merge below keeps the same.
    QSet<QUuid> excluded = m_removedIDs;
    for (const Clip& clip : captured)
        excluded.insert(clip.id);
    m_io->async([this, erased = m_historyErased, excluded, fresh = std::vector<Clip>(captured.begin(), captured.end())] {
        std::vector<ClipCoding::RecordSpan> records = std::exchange(m_loadedRecords, {});
        // When the file changed since it was read, the writer does not hold the
        // history: no save writes until the store hands it over whole (resend()).
        if (erased || records.empty())
            m_writer->assign({});
        else
            m_writer->adopt(m_path, m_loadedIdentity, records, excluded, std::exchange(m_loadedRespelled, {}));
        records = {};
        for (const Clip& clip : fresh)
            m_writer->append(clip);
    });

    // The usual launch: nothing to filter, at most a few clips to append. Taking the
    // loaded clips and their index as they are spares the GUI thread a copy of
    // every clip into fresh memory and a new index.
    const bool keepsLoaded = !m_historyErased && m_removedIDs.isEmpty()
        && index.size() == qsizetype(loaded.size())
        && std::none_of(captured.begin(), captured.end(), [&](const Clip& clip) { return index.contains(clip.id); });
    if (keepsLoaded) {
        for (Clip& clip : captured) {
            index.insert(clip.id, qsizetype(loaded.size()));
            loaded.push_back(std::move(clip));
        }
        return loaded;
    }
    index.clear();
    std::deque<Clip> history;
    if (!m_historyErased)
        for (Clip& clip : loaded)
            if (!excluded.contains(clip.id))
                history.push_back(std::move(clip));
    for (Clip& clip : captured)
        history.push_back(std::move(clip));
    return history;
}

void HistoryPersistence::launchMerged(bool changed)
{
    if (m_enabled)
        QTimer::singleShot(HistoryLaunchRead::releaseScratchDelayMs, this,
                           [this] { m_io->async(HistoryLaunchRead::releaseScratch); });
    if (std::exchange(m_saveAfterMerge, false) || changed)
        save();
    else if (m_enabled)  // the file holds the history: the load's encodings are not needed
        m_io->async([this] { m_writer->releaseRespelled(); });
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

void HistoryPersistence::changed(const History::Change& change)
{
    // Not to come back with a launch load that finishes later.
    if (const auto* removed = std::get_if<History::Removed>(&change))
        m_removedIDs.unite(removed->ids);
    // Before the launch merge the saves have no history yet: the merge makes it.
    if (!m_enabled || !m_launchMerged)
        return;
    std::visit(PerKind{
                   [this](const History::Added& added) {
                       // Clips older than the others are rare (only before the merge): copied whole.
                       if (added.end == History::Added::End::Oldest) {
                           assigned();
                           return;
                       }
                       const std::deque<Clip>& clips = m_history.clips();
                       for (auto clip = clips.end() - added.count; clip != clips.end(); ++clip)
                           m_changes.emplace_back(HistoryAppend{*clip});
                   },
                   [this](const History::Removed& removed) { m_changes.emplace_back(HistoryRemove{removed.ids}); },
                   [this](const History::Replaced&) { assigned(); },
               },
               change);
}

void HistoryPersistence::assigned()
{
    if (m_enabled && m_launchMerged)
        m_changes.emplace_back(HistoryAssign{std::vector<Clip>(m_history.clips().begin(), m_history.clips().end())});
}

void HistoryPersistence::resend()
{
    assigned();
    save();
}

void HistoryPersistence::save()
{
    if (!m_enabled)
        return;
    // Before the launch merge the clips in memory are only part of the history:
    // saving them would leave the file with fewer clips than it had.
    if (!m_launchMerged) {
        m_saveAfterMerge = true;
        return;
    }
    // The changes go along; the file is written from the records the queue keeps.
    const quint64 ticket = ++m_latestSave;
    m_io->async([this, ticket, changes = std::exchange(m_changes, {})] {
        for (const HistoryChange& change : changes)
            m_writer->apply(change);
        writeSaved(ticket);
    });
}

void HistoryPersistence::writeSaved(quint64 ticket)
{
    if (m_latestSave.load() != ticket)
        return;  // a newer save is queued behind this one
    // An unreadable history that could not be moved aside is never overwritten.
    tl::expected<void, Failure> saved =
        failed(Failure::refused(QStringLiteral("the existing history file could not be read or moved aside.")));
    if (!m_unreadableKept.load())
        saved = m_writer->save(m_path);
    if (saved)
        return;
    if (saved.error().kind == Failure::Kind::source) {
        onMainThread(this, [this] { resend(); });
        return;
    }
    logFailure(lcCore(), QStringLiteral("History save to ") + m_path, saved.error());
    onMainThread(this, [this, failure = saved.error()] { emit saveFailed(failure); });
}

void HistoryPersistence::waitUntilIdle() { m_io->waitUntilIdle(); }

}  // namespace tz
