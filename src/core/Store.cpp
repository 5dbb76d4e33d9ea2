// Store: the published state, the history limit and removal. GUI thread only.
#include "Store.h"

#include "ClipCoding.h"
#include "HistoryPersistence.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/Paths.h"
#include "platform/SerialQueue.h"

#include <QCoreApplication>

#include <algorithm>
#include <charconv>

namespace tz {
namespace {

// Keys of the two values kept in the defaults store.
const QString historyLimitKey = QStringLiteral("historyLimit");
const QString preferencesKey = QStringLiteral("preferences");

// The stored limit; none when it is absent or not a valid limit.
std::optional<int> storedLimit(const Defaults& defaults)
{
    const std::optional<qint64> stored = defaults.integer(historyLimitKey);
    // Zero, negative or oversized values count as absent, and the default limit replaces them.
    if (stored && *stored >= 1 && *stored <= Store::maximumHistoryLimit)
        return int(*stored);
    return std::nullopt;
}

}  // namespace

// The persistence object is handed the history it saves. Without a storage path it uses the
// platform history file.
Store::Store(Mode mode, std::shared_ptr<Pasteboard> pasteboard, std::shared_ptr<Defaults> defaults,
             std::optional<QString> storagePath, LaunchRead launchRead, QObject* parent)
    : QObject(parent),
      m_defaults(std::move(defaults)),
      m_transient(mode == Mode::Transient),
      m_pasteboard(std::move(pasteboard)),
      m_pasteboardName(m_pasteboard->name()),
      m_persistence(std::make_unique<HistoryPersistence>(!m_transient, storagePath ? *storagePath : Paths::historyFile(),
                                                         m_history)),
      m_capture(std::make_unique<SerialQueue>(QStringLiteral("tezmorin.capture"))),
      m_work(std::make_unique<SerialQueue>(QStringLiteral("tezmorin.composition"))),
      m_pictures(std::make_unique<SerialQueue>(QStringLiteral("tezmorin.thumbnails")))
{
    // A transient store neither reads nor writes defaults, so it keeps default preferences and no
    // limit.
    if (!m_transient) {
        // A settings file that cannot be used hides the user's limit: nothing is
        // trimmed until one is set, so no clip goes for a limit nobody chose.
        if (m_defaults->refusal().isEmpty()) {
            const std::optional<int> stored = storedLimit(*m_defaults);
            // This flag records that the limit was chosen by default rather than by the user. For
            // example, a stored 0 yields defaultHistoryLimit with the flag set.
            m_limitFallback = !stored;
            const int limit = stored.value_or(defaultHistoryLimit);
            m_historyLimit = limit;
            // The limit is written back, so the stored value is valid from here on.
            m_defaults->setInteger(historyLimitKey, limit);
        }
        // Missing or undecodable preferences leave the defaults in place.
        if (const std::optional<QByteArray> data = m_defaults->data(preferencesKey))
            if (std::optional<Preferences> prefs = ClipCoding::decodePreferences(*data))
                m_prefs = *prefs;
    }
    m_capturePaused = m_prefs.paused;
    m_changeCount = m_pasteboard->changeCount();
    connect(m_persistence.get(), &HistoryPersistence::saveFailed, this, [this](const Failure& failure) {
        setMessage(QStringLiteral("History could not be saved: ") + failure.detail);
    });
    // The first callback merges the full load, and the second shows the newest clips early. The
    // flag picks the reading order.
    if (!m_transient)
        m_persistence->load(
            [this](std::deque<Clip> loaded, QHash<QUuid, qsizetype> index) {
                mergeLaunchLoad(std::move(loaded), std::move(index));
            },
            [this](std::vector<Clip> newest) { showNewestLoaded(std::move(newest)); },
            launchRead == LaunchRead::NewestFirst);
}

Store::~Store()
{
    // Stop the search and join the workers first: they read the history and may
    // still post results to this object. A save still queued writes the history as
    // it was asked for. No notice starts a read once the watch is gone.
    m_watch.reset();
    m_history.stopSearches();
    m_capture.reset();
    m_work.reset();
    m_pictures.reset();
    m_persistence.reset();
}

void Store::setClips(std::vector<Clip> clips)
{
    // The vector is turned into the deque that History holds. The change then goes to persistence
    // and to listeners.
    changed(m_history.assign(
        std::deque<Clip>(std::make_move_iterator(clips.begin()), std::make_move_iterator(clips.end()))));
}

const Clip* Store::clip(const QUuid& id) const { return m_history.find(id); }

void Store::setSelection(OrderedSelection selection)
{
    m_selection = std::move(selection);
    emit selectionChanged();
}

void Store::setFocus(std::optional<QUuid> focus)
{
    m_focus = focus;
    emit focusChanged();
}

bool Store::isHistoryErased() const { return m_persistence->isHistoryErased(); }

const QSet<QUuid>& Store::removedIDs() const { return m_persistence->removedIDs(); }

QString Store::storagePath() const { return m_persistence->path(); }

const Clip* Store::focused() const { return m_focus ? clip(*m_focus) : nullptr; }

void Store::setQuery(const QString& query)
{
    m_query = query;
    emit queryChanged();
}

void Store::setMessage(const QString& message)
{
    m_message = message;
    emit messageChanged();
}

void Store::setThumbnail(const QUuid& id, const QImage& image)
{
    m_thumbnails.insert(id, image);
    emit thumbnailsChanged();
}

void Store::setHistoryLimit(std::optional<int> limit)
{
    m_historyLimit = limit;
    m_limitFallback = false;
    emit historyLimitChanged();
    // Clearing the limit only publishes it: nothing is stored, trimmed or saved.
    if (!limit)
        return;
    if (!m_transient)
        m_defaults->setInteger(historyLimitKey, *limit);
    // Trimming comes before saving, so the saved history already respects the new limit.
    enforceLimit();
    persist();
}

void Store::setPrefs(const Preferences& prefs)
{
    m_prefs = prefs;
    m_capturePaused = prefs.paused;
    // Saved before it is published: whoever reacts to the change finds it stored.
    savePrefs();
    emit prefsChanged();
}

void Store::savePrefs()
{
    if (!m_transient)
        m_defaults->setData(preferencesKey, ClipCoding::encodePreferences(m_prefs));
}

void Store::append(Clip clip)
{
    // Trimming follows the append, so a full history drops its oldest clips before the save.
    changed(m_history.append(std::move(clip)));
    enforceLimit();
    persist();
}

void Store::enforceLimit()
{
    // No limit, or one that is not positive, trims nothing.
    if (!m_historyLimit || *m_historyLimit <= 0)
        return;
    // trimOldest gives a change only when something was removed.
    if (const std::optional<History::Change> trimmed = m_history.trimOldest(*m_historyLimit))
        changed(*trimmed);
}

// Removal does not save by itself: purge and erase call persist afterwards.
void Store::remove(const QSet<QUuid>& ids) { changed(m_history.remove(ids)); }

void Store::changed(const History::Change& change)
{
    m_persistence->changed(change);
    announce(change);
}

void Store::announce(const History::Change& change)
{
    emit historyChanged(change);
    emit clipsChanged();
    // A removal also clears selection, focus and thumbnails that name the removed clips.
    if (const auto* removed = std::get_if<History::Removed>(&change))
        forgetRemoved(removed->ids);
}

void Store::forgetRemoved(const QSet<QUuid>& ids)
{
    OrderedSelection selection = m_selection;
    std::erase_if(selection.ids, [&](const QUuid& id) { return ids.contains(id); });
    // An anchor that pointed at a removed clip is dropped.
    if (selection.anchor && ids.contains(*selection.anchor))
        selection.anchor.reset();
    setSelection(std::move(selection));
    if (m_focus && ids.contains(*m_focus))
        setFocus(std::nullopt);
    bool thumbnailsChanged = false;
    for (const QUuid& id : ids) {
        // remove reports how many entries went, so the signal fires only when a thumbnail actually
        // disappeared.
        thumbnailsChanged |= m_thumbnails.remove(id) > 0;
        m_thumbnailRequests.remove(id);
    }
    if (thumbnailsChanged)
        emit this->thumbnailsChanged();
    emit clipsRemoved(ids);
    emit stackOrFocusChanged();
}

void Store::purge(const QUuid& id)
{
    ++m_privacyGeneration;
    remove({id});
    persist();
}

void Store::erase()
{
    ++m_privacyGeneration;
    // The erase is noted with persistence before the removal is reported to it.
    m_persistence->noteErased();
    QSet<QUuid> all;
    for (const Clip& clip : m_history.clips())
        all.insert(clip.id);
    remove(all);
    setSelection({});
    setFocus(std::nullopt);
    m_thumbnails.clear();
    m_thumbnailRequests.clear();
    emit thumbnailsChanged();
    emit stackOrFocusChanged();
    persist();
}

std::optional<int> Store::validLimit(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Only ASCII digits pass, so signs, spaces and "+5" are rejected.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const QByteArray digits = text.toLatin1();
    qint64 value = 0;
    // from_chars reports overflow as an error, so twenty nines give none, while "0012" gives 12.
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (error != std::errc() || end != digits.constData() + digits.size())
        return std::nullopt;
    if (value < 1 || value > maximumHistoryLimit)
        return std::nullopt;
    return int(value);
}

void Store::waitForBackgroundWork()
{
    // Results hop back as queued calls, which may queue more work (a merge saves; a
    // save that found the history changed before it read it asks again).
    for (int round = 0; round < 4; ++round) {
        m_capture->waitUntilIdle();
        m_history.waitForSearches();
        m_work->waitUntilIdle();
        m_pictures->waitUntilIdle();
        m_persistence->waitUntilIdle();
        // Results posted by persistence are delivered before the store's own, since handling them
        // may post more calls to the store.
        QCoreApplication::sendPostedEvents(m_persistence.get(), QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

}  // namespace tz
