#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

namespace tz {

// Mouse presses anywhere on the desktop outside the application's own windows,
// as the X server reports them raw (XInput 2) to a client that asks: a click on
// another program's window, on the desktop or on a panel, focus or not.
class GlobalMouseMonitor : public QObject, public QAbstractNativeEventFilter {
public:
    // Made and deleted on the GUI thread; `pressed` runs there, after the press.
    explicit GlobalMouseMonitor(std::function<void()> pressed, QObject* parent = nullptr);
    ~GlobalMouseMonitor() override;

    // False without an X server that has XInput 2 (offscreen, Wayland): such
    // presses then go unseen.
    bool isAvailable() const { return m_opcode != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void select(bool on);

    std::function<void()> m_pressed;
    quint8 m_opcode = 0;
};

}  // namespace tz
