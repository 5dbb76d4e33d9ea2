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

const QString historyLimitKey = QStringLiteral("historyLimit");
const QString preferencesKey = QStringLiteral("preferences");

bool earlier(const Clip& a, const Clip& b) { return a.date < b.date; }

// The stored limit; none when it is absent or not a valid limit.
std::optional<int> storedLimit(const Defaults& defaults)
{
    const std::optional<qint64> stored = defaults.integer(historyLimitKey);
    if (stored && *stored >= 1 && *stored <= Store::maximumHistoryLimit)
        return int(*stored);
    return std::nullopt;
}

}  // namespace

Store::Store(Mode mode, std::shared_ptr<Pasteboard> pasteboard, std::shared_ptr<Defaults> defaults,
             std::optional<QString> storagePath, QObject* parent)
    : QObject(parent),
      m_defaults(std::move(defaults)),
      m_transient(mode == Mode::Transient),
      m_pasteboard(std::move(pasteboard)),
      m_pasteboardName(m_pasteboard->name()),
      m_persistence(std::make_unique<HistoryPersistence>(!m_transient, storagePath ? *storagePath : Paths::historyFile(),
                                                         m_clips)),
      m_capture(std::make_unique<SerialQueue>(QStringLiteral("tezmorin.capture"))),
      m_work(std::make_unique<SerialQueue>(QStringLiteral("tezmorin.composition"))),
      m_pictures(std::make_unique<SerialQueue>(QStringLiteral("tezmorin.thumbnails")))
{
    if (!m_transient) {
        // A settings file that cannot be used hides the user's limit: nothing is
        // trimmed until one is set, so no clip goes for a limit nobody chose.
        if (m_defaults->refusal().isEmpty()) {
            const std::optional<int> stored = storedLimit(*m_defaults);
            m_limitFallback = !stored;
            const int limit = stored.value_or(defaultHistoryLimit);
            m_historyLimit = limit;
            m_defaults->setInteger(historyLimitKey, limit);
        }
        if (const std::optional<QByteArray> data = m_defaults->data(preferencesKey))
            if (std::optional<Preferences> prefs = ClipCoding::decodePreferences(*data))
                m_prefs = *prefs;
    }
    m_capturePaused = m_prefs.paused;
    m_changeCount = m_pasteboard->changeCount();
    connect(m_persistence.get(), &HistoryPersistence::saveFailed, this, [this](const Failure& failure) {
        setMessage(QStringLiteral("History could not be saved: ") + failure.detail);
    });
    if (!m_transient)
        m_persistence->load(
            [this](std::deque<Clip> loaded, QHash<QUuid, qsizetype> index) {
                mergeLaunchLoad(std::move(loaded), std::move(index));
            },
            [this](std::vector<Clip> newest) { showNewestLoaded(std::move(newest)); });
}

Store::~Store()
{
    // Stop the search and join the workers first: they read the history and may
    // still post results to this object. A save still queued writes the history as
    // it was asked for. No notice starts a read once the watch is gone.
    m_watch.reset();
    m_readers.beforeChange();
    m_capture.reset();
    m_work.reset();
    m_pictures.reset();
    m_persistence.reset();
}

void Store::setClips(std::vector<Clip> clips)
{
    assignClips(std::deque<Clip>(std::make_move_iterator(clips.begin()), std::make_move_iterator(clips.end())));
    m_persistence->assigned();
}

void Store::assignClips(std::deque<Clip> clips, QHash<QUuid, qsizetype> index)
{
    m_readers.beforeChange();
    m_clips = std::move(clips);
    m_datesInOrder = std::is_sorted(m_clips.begin(), m_clips.end(), earlier);
    if (index.size() == qsizetype(m_clips.size())) {
        m_clipIndex = std::move(index);
        m_indexBase = 0;
    } else {
        rebuildIndex();
    }
    emit clipsChanged();
}

void Store::rebuildIndex()
{
    m_clipIndex.clear();
    m_indexBase = 0;
    m_clipIndex.reserve(qsizetype(m_clips.size()));
    for (qsizetype i = 0; i < qsizetype(m_clips.size()); ++i)
        m_clipIndex.insert(m_clips[size_t(i)].id, i);
}

const Clip* Store::clip(const QUuid& id) const
{
    const auto found = m_clipIndex.constFind(id);
    return found == m_clipIndex.constEnd() ? nullptr : &m_clips[size_t(found.value() - m_indexBase)];
}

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
    if (!limit)
        return;
    if (!m_transient)
        m_defaults->setInteger(historyLimitKey, *limit);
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
    m_readers.beforeChange();
    m_datesInOrder = m_datesInOrder && (m_clips.empty() || !earlier(clip, m_clips.back()));
    m_clips.push_back(std::move(clip));
    m_clipIndex.insert(m_clips.back().id, qsizetype(m_clips.size()) - 1 + m_indexBase);
    m_persistence->appended(m_clips.back());
    emit clipsChanged();
    enforceLimit();
    persist();
}

void Store::enforceLimit()
{
    if (!m_historyLimit || *m_historyLimit <= 0 || qsizetype(m_clips.size()) <= *m_historyLimit)
        return;
    const size_t excess = m_clips.size() - size_t(*m_historyLimit);
    QSet<QUuid> oldest;
    oldest.reserve(qsizetype(excess));
    // The history is nearly always in date order already; then a stable sort
    // would change nothing and the oldest are simply the first.
    if (m_datesInOrder) {
        for (size_t i = 0; i < excess; ++i)
            oldest.insert(m_clips[i].id);
    } else {
        std::vector<const Clip*> byDate;
        byDate.reserve(m_clips.size());
        for (const Clip& clip : m_clips)
            byDate.push_back(&clip);
        std::stable_sort(byDate.begin(), byDate.end(), [&](const Clip* a, const Clip* b) { return earlier(*a, *b); });
        for (size_t i = 0; i < excess; ++i)
            oldest.insert(byDate[i]->id);
    }
    remove(oldest);
}

void Store::remove(const QSet<QUuid>& ids)
{
    m_readers.beforeChange();
    removeClips(ids);
    m_persistence->removed(ids);
    emit clipsChanged();

    OrderedSelection selection = m_selection;
    std::erase_if(selection.ids, [&](const QUuid& id) { return ids.contains(id); });
    if (selection.anchor && ids.contains(*selection.anchor))
        selection.anchor.reset();
    setSelection(std::move(selection));
    if (m_focus && ids.contains(*m_focus))
        setFocus(std::nullopt);
    bool thumbnailsChanged = false;
    for (const QUuid& id : ids) {
        thumbnailsChanged |= m_thumbnails.remove(id) > 0;
        m_thumbnailRequests.remove(id);
    }
    if (thumbnailsChanged)
        emit this->thumbnailsChanged();
    emit clipsRemoved(ids);
    emit stackOrFocusChanged();
}

void Store::removeClips(const QSet<QUuid>& ids)
{
    // The oldest, as trimming removes them, leave from the front: the others stay
    // where they are and keep their places in the index.
    qsizetype popped = 0;
    while (!m_clips.empty() && ids.contains(m_clips.front().id)) {
        m_clipIndex.remove(m_clips.front().id);
        m_clips.pop_front();
        ++m_indexBase;
        ++popped;
    }
    if (popped == ids.size())
        return;
    const auto removed = [&](const Clip& clip) { return ids.contains(clip.id); };
    const auto first = std::find_if(m_clips.begin(), m_clips.end(), removed);
    if (first == m_clips.end())
        return;
    const size_t from = size_t(first - m_clips.begin());
    m_clips.erase(std::remove_if(first, m_clips.end(), removed), m_clips.end());
    for (const QUuid& id : ids)
        m_clipIndex.remove(id);
    if (m_clips.size() - from < m_clips.size() / 4)
        for (size_t i = from; i < m_clips.size(); ++i)
            m_clipIndex[m_clips[i].id] = qsizetype(i) + m_indexBase;
    else
        rebuildIndex();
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
    m_persistence->noteErased();
    QSet<QUuid> all;
    for (const Clip& clip : m_clips)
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
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const QByteArray digits = text.toLatin1();
    qint64 value = 0;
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
        m_work->waitUntilIdle();
        m_pictures->waitUntilIdle();
        m_persistence->waitUntilIdle();
        QCoreApplication::sendPostedEvents(m_persistence.get(), QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

}  // namespace tz
