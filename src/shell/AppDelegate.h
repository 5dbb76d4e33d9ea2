#pragma once

#include <QObject>

#include <memory>

namespace tz {

class Store;

// The application delegate of the interface mode: owns the store (and, as the
// interface grows, the windows, tray icon and shortcut) for the life of the process.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    Store& store() { return *m_store; }

    // Builds the interface and starts capture once the event loop runs.
    void applicationDidFinishLaunching();

private:
    std::unique_ptr<Store> m_store;
};

}  // namespace tz
