#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace tz {

// One running instance per data folder. The first holds an flock on a lock file
// in the data folder (the kernel drops it when the process ends, so a crash leaves
// no stale lock) and listens on a local socket in the runtime folder; a second
// start asks it to show its window, or says where it runs.
class InstanceLock : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Acquired,  // this process is the instance
        Shown,     // the running instance on this display was asked to show its window
        Refused,   // another instance holds the folder and cannot be reached: see message()
    };

    // `dataFolder` must exist and be trusted; `display` names this process's screen.
    InstanceLock(const QString& dataFolder, const QString& display);
    ~InstanceLock() override;

    Outcome outcome() const { return m_outcome; }
    // One line for the user when refused.
    QString message() const { return m_message; }
    QString lockPath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

signals:
    // Another start on this display asked for the main window.
    void showRequested();

private:
    bool tryLock();
    void listen();
    void serve();
    bool askToShow() const;
    QString holderText() const;

    QString m_dataFolder;
    QString m_display;
    QString m_lockPath;
    QString m_socketPath;
    int m_lockFd = -1;
    int m_serverFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    Outcome m_outcome = Outcome::Refused;
    QString m_message;
};

}  // namespace tz
