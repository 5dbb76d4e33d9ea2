#pragma once

#include "Failure.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tz {

// One item of a pasteboard: its types in order, each with its bytes.
struct PasteboardItem {
    std::vector<std::pair<QString, QByteArray>> representations;

    // The bytes of `type`; none when the item does not carry it.
    std::optional<QByteArray> data(const QString& type) const;
};

// A clipboard with items of typed bytes and a count of its changes.
// `general()` is the desktop clipboard; `withName()` gives in-process pasteboards
// that the validation modes and tests use to stay isolated.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // The desktop clipboard: the installed backend's (the X11 CLIPBOARD selection
    // when Qt runs on xcb), an in-process pasteboard otherwise (offscreen, tests). Main thread for the first call.
    static std::shared_ptr<Pasteboard> general();
    // The in-process pasteboard with this name, made on first use.
    static std::shared_ptr<Pasteboard> withName(const QString& name);
    // Forgets the named pasteboard; a later `withName` makes a fresh one.
    static void releaseGlobally(const QString& name);
    // The name under which `general()` is known.
    static QString generalName();

    virtual QString name() const = 0;
    // The number of changes so far. Safe on any thread.
    virtual qint64 changeCount() const = 0;
    // Every item with every type that yields data. Safe on any thread; may block
    // while another program answers. None when the read failed or timed out;
    // an empty list when the pasteboard holds nothing. Once it returns, changeCount()
    // counts every change made before the items were read.
    virtual std::optional<std::vector<PasteboardItem>> items() const = 0;
    // Clears the contents and writes `items` in one step; a `refused` failure when
    // the pasteboard would not take them. The general pasteboard must be written
    // on the main thread.
    virtual tl::expected<void, Failure> write(const std::vector<PasteboardItem>& items) = 0;
    // Stops the calls to a change handler when destroyed; a call under way returns first.
    class Watch {
    public:
        virtual ~Watch() = default;
    };
    // Calls `handler` with the new change count each time another program changes
    // the pasteboard: at once, on the thread that notices it (never waiting for the
    // GUI thread), one call at a time, in the order of the changes. changeCount()
    // gives a count only after its handler has returned. Our own writes are not
    // reported. The handler must not destroy its watch. Null when changes are seen
    // only by polling the change count (in-process pasteboards).
    virtual std::unique_ptr<Watch> watchChanges(std::function<void(qint64 changeCount)> handler);

    // The bytes of `type` on the first item that has it; none otherwise.
    std::optional<QByteArray> data(const QString& type) const;
    // `data(type)` decoded as UTF-8; none when absent or not valid UTF-8.
    std::optional<QString> string(const QString& type) const;
};

}  // namespace tz
