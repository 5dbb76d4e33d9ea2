#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace tz {

class Store;

// Clears the store's message 5 seconds after each new text. A different text
// starts its own full wait (the earlier one is cancelled); setting the same
// text again changes nothing; dismissing clears at once.
class MessageTimeout : public QObject {
    Q_OBJECT
public:
    static constexpr int waitMs = 5000;
    // Calls `fire` after `ms` milliseconds, unless `context` is gone by then.
    using Scheduler = std::function<void(int ms, QObject* context, std::function<void()> fire)>;

    // Without a scheduler, a single-shot Qt timer does the waiting.
    explicit MessageTimeout(Store* store, QObject* parent = nullptr, Scheduler scheduler = {});

    // The banner was clicked.
    void dismiss();
    bool isWaiting() const { return m_waiting; }

private:
    void messageChanged();
    void start();

    QPointer<Store> m_store;
    Scheduler m_scheduler;
    QString m_current;
    quint64 m_generation = 0;
    bool m_waiting = false;
};

}  // namespace tz
