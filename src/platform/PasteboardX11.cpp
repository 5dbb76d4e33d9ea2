#include "PasteboardX11.h"

#include "ClipboardFormats.h"
#include "X11ClipboardReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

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

PasteboardX11::PasteboardX11()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::changed, this, [this, clipboard](QClipboard::Mode mode) {
        // Qt reports our own writes here too, while we own the selection; write() counts those.
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) {
            ++m_changeCount;
            emit changed();
        }
    });
}

PasteboardX11::~PasteboardX11() = default;

QString PasteboardX11::name() const { return generalName(); }

qint64 PasteboardX11::changeCount() const { return m_changeCount.load(); }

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
    return items;
}

tl::expected<void, Failure> PasteboardX11::write(const std::vector<PasteboardItem>& items)
{
    // QClipboard belongs to the GUI thread, which also serves the selection.
    if (!isGuiThread())
        return failed(Failure::refused(QStringLiteral("the clipboard is written on the GUI thread only")));
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto* data = new RawMimeData(ClipboardFormats::targetsFromItems(items));
    clipboard->setMimeData(data, QClipboard::Clipboard);  // takes ownership of data
    ++m_changeCount;
    if (!clipboard->ownsClipboard() || clipboard->mimeData(QClipboard::Clipboard) != data)
        return failed(Failure::refused(QStringLiteral("the X server did not give us the clipboard")));
    return {};
}

bool PasteboardX11::notifyChanges(QObject* context, std::function<void()> handler)
{
    connect(this, &PasteboardX11::changed, context, std::move(handler));
    return true;
}

void PasteboardX11::setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeoutMs = timeout.count(); }

}  // namespace tz
