// Store: clipboard capture, on the pasteboard's change notices and by polling.
// A change is noticed on any thread (the pasteboard's own, or the GUI thread's poll);
// the clipboard is read on the capture queue; clips are added on the GUI thread.
#include "Store.h"

#include "SharedStrings.h"
#include "platform/FrontmostApplication.h"
#include "platform/MainThread.h"
#include "platform/Pasteboard.h"
#include "platform/SerialQueue.h"

namespace tz {
namespace {

const QString unknownApp = QStringLiteral("Unknown app");

}  // namespace

void Store::start()
{
    if (m_transient || m_timer)
        return;
    m_timer = new QTimer(this);
    m_timer->setInterval(capturePollMs);
    connect(m_timer, &QTimer::timeout, this, &Store::capture);
    m_timer->start();
    // Where the pasteboard tells of another program's changes, each is read at once
    // from the thread that noticed it: a busy GUI thread delays no read, and a copy
    // is read while its owner still serves it. The timer stays as the fallback.
    m_watch = m_pasteboard->watchChanges([this](qint64 changeCount) { noticeChange(changeCount); });
}

void Store::capture() { noticeChange(m_pasteboard->changeCount()); }

bool Store::markSeen(qint64 changeCount)
{
    qint64 seen = m_changeCount.load();
    do {
        if (changeCount <= seen)
            return false;
    } while (!m_changeCount.compare_exchange_weak(seen, changeCount));
    return true;
}

void Store::noticeChange(qint64 changeCount)
{
    // A change while paused is consumed unread.
    if (markSeen(changeCount) && !m_capturePaused.load())
        readPasteboard(changeCount, m_privacyGeneration.load());
}

void Store::readPasteboard(qint64 seenChangeCount, int generation)
{
    m_capture->async([this, pasteboard = m_pasteboard, seenChangeCount, generation] {
        // A burst of copies queues one job per change; those overtaken before their
        // turn are skipped unread, so only the newest change costs a read.
        if (pasteboard->changeCount() != seenChangeCount)
            return;
        // Asked here, off the GUI thread: while the count stands, the clipboard's
        // owner is still the program that made this change.
        const QString source = FrontmostApplication::name().value_or(QString());
        const std::optional<std::vector<PasteboardItem>> items = pasteboard->items();
        if (!items)
            return;  // the owner did not answer: this change is dropped
        std::vector<Payload> payloads;
        for (const PasteboardItem& item : *items) {
            Payload::Representations representations;
            for (const auto& [type, bytes] : item.representations)
                if (!representations.contains(type))  // a type listed twice keeps its first data
                    representations.insert(SharedStrings::shared(type), bytes);
            if (!representations.isEmpty())
                payloads.emplace_back(std::move(representations));
        }
        if (pasteboard->changeCount() != seenChangeCount || payloads.empty())
            return;
        Clip clip = Clip::make(std::move(payloads), source.isEmpty() ? unknownApp : source);
        onMainThread(this, [this, generation, clip = std::move(clip)]() mutable {
            if (m_privacyGeneration == generation)
                append(std::move(clip));
        });
    });
}

}  // namespace tz
