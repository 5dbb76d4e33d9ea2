#pragma once

#include <QObject>

class QScreen;

namespace tz {

// One signal for any change of the display arrangement: a screen added or
// removed, a new primary screen, or a screen's geometry or work area changing.
// A burst of such changes (one mode switch moves several screens) is delivered
// once, after the current event.
class ScreenWatcher : public QObject {
    Q_OBJECT
public:
    explicit ScreenWatcher(QObject* parent = nullptr);

signals:
    void changed();

private:
    void watch(QScreen* screen);
    void schedule();

    bool m_pending = false;
};

}  // namespace tz
