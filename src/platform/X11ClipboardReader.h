#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace tz {

// Reads the X11 CLIPBOARD selection over a connection of its own (to $DISPLAY),
// so any thread may read while Qt's connection serves the GUI thread. One reader
// serves one read: make it, ask for the targets, then for their bytes.
// A conversion that gets no answer within the timeout fails the whole read; each
// chunk of an incremental (INCR) transfer restarts the timeout.
class X11ClipboardReader {
public:
    explicit X11ClipboardReader(std::chrono::milliseconds timeout);
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // The targets the owner offers; an empty list when nobody owns the clipboard
    // or the owner does not list them. None when there is no display or the read failed.
    std::optional<QStringList> targets();
    // The bytes of `target`; none when the owner refuses it or the read has failed.
    std::optional<QByteArray> data(const QString& target);
    // True once a conversion timed out or the connection broke: the read is void.
    bool hasFailed() const { return m_failed; }
    // True when the clipboard's owner is not the one that listed the targets: a
    // newer copy may have answered some conversions. Asks the server; true on failure.
    bool hasOwnerChanged();

private:
    struct Property {
        uint32_t type = 0;
        QByteArray bytes;
    };

    bool connect();
    uint32_t atom(const QString& name);
    std::optional<QByteArray> convert(uint32_t target);
    std::optional<QByteArray> readIncremental();
    std::optional<Property> takeProperty();
    QStringList atomNames(const QByteArray& atoms);

    const std::chrono::milliseconds m_timeout;
    xcb_connection_t* m_connection = nullptr;
    uint32_t m_window = 0;
    uint32_t m_clipboard = 0;
    uint32_t m_property = 0;
    uint32_t m_incr = 0;
    uint32_t m_owner = 0;
    QHash<QString, uint32_t> m_atoms;
    bool m_failed = false;
};

}  // namespace tz
