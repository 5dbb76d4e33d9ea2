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
// chunk of an incremental (INCR) transfer restarts the timeout. The whole read has
// a budget too: it fails as soon as the clipboard changes owner again (its result
// would be dropped anyway), when its bytes pass `byteLimit`, or past `timeLimit`,
// so that an owner that trickles or floods cannot hold up the next change.
class X11ClipboardReader {
public:
    // A 500 MB transfer from an owner that sends promptly fits well inside.
    static constexpr std::chrono::milliseconds defaultTimeLimit{60000};
    static constexpr qint64 defaultByteLimit = qint64(1) << 30;
    // The most room made at once for the size an incremental transfer announces.
    static constexpr qint64 announcedRoomLimit = qint64(64) << 20;

    explicit X11ClipboardReader(std::chrono::milliseconds timeout, std::chrono::milliseconds timeLimit = defaultTimeLimit,
                                qint64 byteLimit = defaultByteLimit);
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    // The targets the owner offers; an empty list when nobody owns the clipboard
    // or the owner does not list them. None when there is no display or the read failed.
    std::optional<QStringList> targets();
    // The bytes of `target`; none when the owner refuses it or the read has failed.
    std::optional<QByteArray> data(const QString& target);
    // True once a conversion timed out, the budget ran out, the clipboard changed
    // or the connection broke: the read is void.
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
    bool watchOwner();
    // `event` is an xcb_generic_event_t.
    bool ownerChanged(const void* event) const;
    bool spend(qint64 bytes);
    std::chrono::steady_clock::time_point nextDeadline() const;
    uint32_t atom(const QString& name);
    std::optional<QByteArray> convert(uint32_t target);
    std::optional<QByteArray> readIncremental(qint64 size);
    std::optional<Property> takeProperty();
    std::optional<uint32_t> takeProperty(QByteArray& into);
    QStringList atomNames(const QByteArray& atoms);

    const std::chrono::milliseconds m_timeout;
    const std::chrono::steady_clock::time_point m_deadline;
    const qint64 m_byteLimit;
    qint64 m_bytes = 0;
    uint8_t m_xfixesEvent = 0;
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
