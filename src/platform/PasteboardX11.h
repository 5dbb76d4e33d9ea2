#pragma once

#include "Pasteboard.h"

#include <QObject>

#include <atomic>
#include <chrono>

namespace tz {

// The X11 CLIPBOARD selection as a pasteboard.
// Writing goes through QClipboard (Qt then serves the targets to other programs);
// reading uses a connection of its own with a timeout, so a worker thread can read
// while the GUI thread runs and an owner that never answers cannot hang anybody.
class PasteboardX11 final : public QObject, public Pasteboard {
    Q_OBJECT
public:
    // Main thread: connects to QClipboard's change signal.
    PasteboardX11();
    ~PasteboardX11() override;

    QString name() const override;
    qint64 changeCount() const override;
    std::optional<std::vector<PasteboardItem>> items() const override;
    tl::expected<void, Failure> write(const std::vector<PasteboardItem>& items) override;
    bool notifyChanges(QObject* context, std::function<void()> handler) override;

    // How long one conversion may go without an answer before the read is given up.
    void setReadTimeout(std::chrono::milliseconds timeout);

signals:
    // Another program took the CLIPBOARD (XFixes selection notification through Qt).
    void changed();

private:
    std::atomic<qint64> m_changeCount{0};
    std::atomic<qint64> m_readTimeoutMs{2000};
};

}  // namespace tz
