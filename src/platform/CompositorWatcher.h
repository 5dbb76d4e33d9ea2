#pragma once

#include <QObject>

namespace tz {

// Tells when a compositing manager starts or stops while we run (X11: the
// owner of _NET_WM_CM_S0 changes). Where the platform cannot tell, it never signals.
class CompositorWatcher : public QObject {
    Q_OBJECT
public:
    // Made on first use, on the main thread; it lives for the process.
    static CompositorWatcher& instance();

signals:
    void changed();

private:
    CompositorWatcher();
};

}  // namespace tz
