#pragma once

#include "Pasteboard.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace tz {

class X11ClipboardWatcher;

// The X11 CLIPBOARD selection as a pasteboard.
// Writing goes through QClipboard (Qt then serves the targets to other programs);
// reading uses a connection of its own with a timeout, so a worker thread can read
// while the GUI thread runs and an owner that never answers cannot hang anybody.
// Owner changes are watched on a third connection and thread (X11ClipboardWatcher):
// the count moves, and the watch handlers run, even while the GUI thread is busy.
class PasteboardX11 final : public Pasteboard {
public:
    // Main thread, once the application runs on xcb: starts the watching thread.
    PasteboardX11();
    // Stops the watching thread.
    ~PasteboardX11() override;

    QString name() const override;
    qint64 changeCount() const override;
    std::optional<std::vector<PasteboardItem>> items() const override;
    tl::expected<void, Failure> write(const std::vector<PasteboardItem>& items) override;
    std::unique_ptr<Watch> watchChanges(std::function<void(qint64 changeCount)> handler) override;

    // How long one conversion may go without an answer before the read is given up.
    void setReadTimeout(std::chrono::milliseconds timeout);

    // The count and the watch handlers, shared with the watches handed out.
    struct Changes;

private:
    const std::shared_ptr<Changes> m_changes;
    std::atomic<qint64> m_readTimeoutMs{2000};
    std::unique_ptr<X11ClipboardWatcher> m_watcher;
};

}  // namespace tz
