/*
 * Clears the store's message a fixed wait after each distinct new text. Each change bumps a
 * generation counter and schedules a callback, and the callback clears the message only if no
 * later text has arrived since.
 */
#include "MessageTimeout.h"

#include "core/Store.h"

#include <QTimer>

namespace tz {

MessageTimeout::MessageTimeout(Store* store, QObject* parent, Scheduler scheduler)
    : QObject(parent)
    , m_store(store)
    , m_scheduler(std::move(scheduler))
{
    // The default timer is tied to this object, so a pending callback is dropped if this object is
    // destroyed first.
    if (!m_scheduler)
        m_scheduler = [](int ms, QObject* context, std::function<void()> fire) {
            QTimer::singleShot(ms, context, std::move(fire));
        };
    if (!store)
        return;
    connect(store, &Store::messageChanged, this, &MessageTimeout::messageChanged);
    // Starts a wait for a message the store already holds at construction.
    messageChanged();
}

void MessageTimeout::dismiss()
{
    if (m_store)
        m_store->setMessage(QString());
}

void MessageTimeout::messageChanged()
{
    // The store announces every assignment; only a different text restarts the wait.
    const QString message = m_store->message();
    if (message == m_current)
        return;
    m_current = message;
    ++m_generation;  // cancels the wait of the previous text
    m_waiting = false;
    if (!message.isEmpty())
        start();
}

void MessageTimeout::start()
{
    m_waiting = true;
    const quint64 generation = m_generation;
    // The callback keeps its own generation, so a newer text or a destroyed store turns it into a
    // no-op.
    m_scheduler(waitMs, this, [this, generation] {
        if (generation != m_generation || !m_store)
            return;
        m_waiting = false;
        m_store->setMessage(QString());
    });
}

}  // namespace tz
