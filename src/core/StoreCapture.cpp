// Store: clipboard capture, on the pasteboard's change notification and by polling.
// GUI thread; the clipboard is read on the capture queue.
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
    // Where the pasteboard tells of its changes, each is polled at once; the timer
    // stays as the fallback.
    m_pasteboard->notifyChanges(this, [this] { capture(); });
}

void Store::capture()
{
    const qint64 current = m_pasteboard->changeCount();
    if (current == m_changeCount)
        return;
    m_changeCount = current;
    if (m_prefs.paused)
        return;
    const QString source = FrontmostApplication::name().value_or(QString());
    readPasteboard(m_changeCount, m_privacyGeneration, source.isEmpty() ? unknownApp : source);
}

void Store::readPasteboard(qint64 seenChangeCount, int generation, const QString& source)
{
    m_capture->async([this, pasteboard = m_pasteboard, seenChangeCount, generation, source] {
        // A burst of copies queues one job per change; those overtaken before their
        // turn are skipped unread, so only the newest change costs a read.
        if (pasteboard->changeCount() != seenChangeCount)
            return;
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
        Clip clip = Clip::make(std::move(payloads), source);
        onMainThread(this, [this, generation, clip = std::move(clip)]() mutable {
            if (m_privacyGeneration == generation)
                append(std::move(clip));
        });
    });
}

}  // namespace tz
