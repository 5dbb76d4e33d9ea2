#pragma once

#include <QObject>

namespace tz {

// SIGTERM (a logout, kill), SIGHUP and SIGINT, turned into a signal on the GUI
// thread, so that they end the process the way the Quit command does. One per process.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void received();
};

}  // namespace tz
