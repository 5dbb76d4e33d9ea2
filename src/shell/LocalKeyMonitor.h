#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWindow;

namespace tz {

// Sees every key press of the application once, at its window, before any
// widget does; the handler answers true to consume it.
class LocalKeyMonitor : public QObject {
public:
    using Handler = std::function<bool(QWindow* window, QKeyEvent* event)>;

    explicit LocalKeyMonitor(Handler handler, QObject* parent = nullptr);
    ~LocalKeyMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};

}  // namespace tz
