#include "PasteboardX11.h"

#include "ClipboardFormats.h"
#include "X11ClipboardReader.h"
#include "X11ClipboardWatcher.h"
#include "Xcb.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <QtGui/private/qtx11extras_p.h>

#include <map>
#include <mutex>

namespace tz {
namespace {

// Hands Qt every target exactly as given. A plain QMimeData parses text/uri-list
// into URLs and encodes them again (percent-escapes change, comment lines turn
// into URLs, line ends become CRLF), so the bytes would not round-trip.
class RawMimeData final : public QMimeData {
public:
    explicit RawMimeData(std::vector<ClipboardFormats::Target> targets) : m_targets(std::move(targets)) {}

    QStringList formats() const override
    {
        QStringList names;
        for (const auto& [name, bytes] : m_targets)
            names.append(name);
        return names;
    }

    bool hasFormat(const QString& format) const override { return find(format) != nullptr; }

protected:
    QVariant retrieveData(const QString& format, QMetaType) const override
    {
        const QByteArray* bytes = find(format);
        return bytes ? QVariant(*bytes) : QVariant();
    }

private:
    const QByteArray* find(const QString& format) const
    {
        for (const auto& [name, bytes] : m_targets)
            if (name == format)
                return &bytes;
        return nullptr;
    }

    std::vector<ClipboardFormats::Target> m_targets;
};

bool isGuiThread() { return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread(); }

std::vector<PasteboardItem> readItems(const QStringList& targets, const ClipboardFormats::Fetch& fetch)
{
    // A password is never fetched: capture sees an empty clipboard for this change.
    if (ClipboardFormats::isSecret(targets))
        return {};
    return ClipboardFormats::itemsFromTargets(targets, fetch);
}

// What other programs get from us while this process owns the selection. Read from
// Qt directly: a read through X11 on the GUI thread would wait for ourselves, as
// Qt answers other clients on this very thread.
std::vector<PasteboardItem> ownItems(const QClipboard& clipboard)
{
    const QMimeData* data = clipboard.mimeData();
    if (!data)
        return {};
    return readItems(data->formats(), [data](const QString& target) -> std::optional<QByteArray> {
        if (!data->hasFormat(target))
            return std::nullopt;
        return data->data(target);
    });
}

}  // namespace

// One lock for the count and the handlers: a foreign change's count is raised and
// handed to every handler before anyone can read it, so whoever sees a count (the
// store after its own write, a read checking it was not overtaken) sees a change
// whose handlers have run.
struct PasteboardX11::Changes {
    mutable std::mutex mutex;
    qint64 count = 0;
    std::map<quint64, std::function<void(qint64)>> handlers;
    quint64 nextHandler = 0;

    qint64 current() const
    {
        std::lock_guard lock(mutex);
        return count;
    }

    void ownWrite()
    {
        std::lock_guard lock(mutex);
        ++count;
    }

    void foreignChange()
    {
        std::lock_guard lock(mutex);
        ++count;
        for (const auto& [key, handler] : handlers)
            handler(count);
    }
};

namespace {

class ChangeWatch final : public Pasteboard::Watch {
public:
    ChangeWatch(std::shared_ptr<PasteboardX11::Changes> changes, quint64 key) : m_changes(std::move(changes)), m_key(key) {}
    ~ChangeWatch() override
    {
        std::lock_guard lock(m_changes->mutex);
        m_changes->handlers.erase(m_key);
    }

private:
    const std::shared_ptr<PasteboardX11::Changes> m_changes;
    const quint64 m_key;
};

}  // namespace

PasteboardX11::PasteboardX11() : m_changes(std::make_shared<Changes>())
{
    // Qt serves our writes from windows of its own connection: a new owner among
    // them is one of our writes, which write() counts itself.
    const Xcb::ClientIds ours = Xcb::clientIds(Xcb::qtConnection());
    m_watcher = std::make_unique<X11ClipboardWatcher>([ours](uint32_t owner) { return ours.contains(owner); },
                                                      [changes = m_changes] { changes->foreignChange(); });
}

PasteboardX11::~PasteboardX11() = default;

QString PasteboardX11::name() const { return generalName(); }

qint64 PasteboardX11::changeCount() const { return m_changes->current(); }

std::optional<std::vector<PasteboardItem>> PasteboardX11::items() const
{
    if (isGuiThread() && QGuiApplication::clipboard()->ownsClipboard())
        return ownItems(*QGuiApplication::clipboard());
    X11ClipboardReader reader{std::chrono::milliseconds(m_readTimeoutMs.load())};
    const std::optional<QStringList> targets = reader.targets();
    if (!targets)
        return std::nullopt;
    std::vector<PasteboardItem> items = readItems(*targets, [&reader](const QString& target) { return reader.data(target); });
    // A conversion that timed out leaves the items incomplete, and a new owner may
    // have answered part of them: drop the change (the new owner's gets its own read).
    if (reader.hasFailed() || reader.hasOwnerChanged())
        return std::nullopt;
    // The read may have reached an owner whose notice is still on its way to the
    // watcher: counted now, the read is not taken for the change before it. Should
    // the watcher not get there, the items are kept all the same.
    m_watcher->catchUp(std::chrono::milliseconds(m_readTimeoutMs.load()));
    return items;
}

tl::expected<void, Failure> PasteboardX11::write(const std::vector<PasteboardItem>& items)
{
    // QClipboard belongs to the GUI thread, which also serves the selection.
    if (!isGuiThread())
        return failed(Failure::refused(QStringLiteral("the clipboard is written on the GUI thread only")));
    // Qt takes the selection at the newest server time it has seen, and its notice
    // of another program's change may still wait for the GUI thread when ours has
    // counted it: the server would refuse a write made after that change as older.
    // The server's time now is the write's own.
    QX11Info::setAppTime(QX11Info::getTimestamp());
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* data = new RawMimeData(ClipboardFormats::targetsFromItems(items));
    clipboard->setMimeData(data, QClipboard::Clipboard);  // takes ownership of data
    m_changes->ownWrite();
    if (!clipboard->ownsClipboard() || clipboard->mimeData(QClipboard::Clipboard) != data)
        return failed(Failure::refused(QStringLiteral("the X server did not give us the clipboard")));
    return {};
}

std::unique_ptr<Pasteboard::Watch> PasteboardX11::watchChanges(std::function<void(qint64 changeCount)> handler)
{
    if (!m_watcher->isWatching())
        return nullptr;
    std::lock_guard lock(m_changes->mutex);
    const quint64 key = m_changes->nextHandler++;
    m_changes->handlers.emplace(key, std::move(handler));
    return std::make_unique<ChangeWatch>(m_changes, key);
}

void PasteboardX11::setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeoutMs = timeout.count(); }

}  // namespace tz
