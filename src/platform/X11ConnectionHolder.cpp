/*
 * Finds which other local process holds a connection to the same X server as the descriptor
 * `ownConnection`. Kernel socket diagnostics list every connected Unix socket with its bound name
 * and its peer inode. From our own socket, the server's accepted end gives the listening name, and
 * the peers of all sockets with that name are the client ends. Each process under /proc other than
 * this one, `goneProcess` and `connectedProcesses` is then searched for a descriptor on one of
 * those ends, nearest pid after `goneProcess` first. Any step that finds nothing yields none.
 */
#include "X11ConnectionHolder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace tz::X11ConnectionHolder {
namespace {

// Holds one entry per socket inode in the diagnostics dump. `peer` is the inode at the other end,
// or zero when none was reported.
struct UnixSocket {
    QByteArray name;  // the bound address; accepted sockets carry their listener's
    uint32_t peer = 0;
};

// Every connected Unix socket of this network namespace by inode, from the
// kernel's socket diagnostics (what `ss -x` reads); empty when refused.
QHash<uint32_t, UnixSocket> connectedSockets()
{
    QHash<uint32_t, UnixSocket> sockets;
    const int link = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (link < 0)
        return sockets;
    struct {
        nlmsghdr header;
        unix_diag_req request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    query.request.sdiag_family = AF_UNIX;
    // The state filter is a bitmask indexed by socket state, so only connected sockets are listed;
    // listeners and unconnected sockets are left out.
    query.request.udiag_states = 1u << 1;  // established
    query.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_PEER;
    if (::send(link, &query, sizeof query, 0) != ssize_t(sizeof query)) {
        ::close(link);
        return sockets;
    }
    // Replies are parsed in place as netlink headers, so the buffer keeps their alignment. A dump
    // may take several recv() calls before NLMSG_DONE arrives.
    alignas(nlmsghdr) std::array<char, 32768> buffer;
    for (bool done = false; !done;) {
        ssize_t length = ::recv(link, buffer.data(), buffer.size(), 0);
        if (length <= 0)
            break;
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(header, length);
             header = NLMSG_NEXT(header, length)) {
            // An error reply ends the dump as well, keeping whatever was gathered so far.
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            auto* message = static_cast<unix_diag_msg*>(NLMSG_DATA(header));
            // operator[] makes the entry even when no attributes follow, so every reported inode
            // is listed.
            UnixSocket& socket = sockets[message->udiag_ino];
            // `room` starts as the bytes after the fixed message, and RTA_NEXT subtracts each
            // attribute it passes.
            int room = int(header->nlmsg_len - NLMSG_LENGTH(sizeof *message));
            for (auto* attribute = reinterpret_cast<rtattr*>(message + 1);
                 RTA_OK(attribute, room); attribute = RTA_NEXT(attribute, room)) {
                const char* data = static_cast<const char*>(RTA_DATA(attribute));
                // The server listens at a path and at the same name in the abstract
                // namespace (a leading NUL): clients of either are its clients.
                if (attribute->rta_type == UNIX_DIAG_NAME)
                    socket.name = QByteArray(data, qsizetype(RTA_PAYLOAD(attribute))).replace('\0', "");
                else if (attribute->rta_type == UNIX_DIAG_PEER && RTA_PAYLOAD(attribute) >= sizeof(uint32_t))
                    socket.peer = *reinterpret_cast<const uint32_t*>(data);
            }
        }
    }
    ::close(link);
    return sockets;
}

// The client ends of every local connection to the X server that `own` is connected to.
QSet<uint32_t> clientEnds(int own, const QHash<uint32_t, UnixSocket>& sockets)
{
    struct stat info {};
    // A descriptor that is not a socket, or a socket missing from the dump, names no server.
    if (::fstat(own, &info) != 0 || !S_ISSOCK(info.st_mode))
        return {};
    const auto ours = sockets.constFind(uint32_t(info.st_ino));
    if (ours == sockets.cend())
        return {};
    // Our socket's peer is the server's accepted end, which carries the listening name. A peer
    // with no name gives nothing to match.
    const auto server = sockets.constFind(ours->peer);
    if (server == sockets.cend() || server->name.isEmpty())
        return {};
    QSet<uint32_t> ends;
    // Accepted sockets all share the listener's name, so their peers are every client end, our own
    // included.
    for (auto it = sockets.cbegin(); it != sockets.cend(); ++it)
        if (it->name == server->name && it->peer != 0)
            ends.insert(it->peer);
    return ends;
}

bool holdsOneOf(const QString& process, const QSet<uint32_t>& inodes)
{
    // An fd directory that cannot be listed yields no entries, so that process counts as holding
    // none.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(process));
    for (const QString& fd : descriptors.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        // "socket:[12345]"
        const QString target = QFile::symLinkTarget(descriptors.filePath(fd));
        const qsizetype open = target.indexOf(QLatin1String("socket:["));
        if (open < 0)
            continue;
        bool number = false;
        // Eight characters skip "socket:[", and chopped(1) drops the closing bracket. A target
        // that does not parse as a number is skipped.
        const uint32_t inode = target.mid(open + 8).chopped(1).toUInt(&number);
        if (number && inodes.contains(inode))
            return true;
    }
    return false;
}

uint32_t pidLimit()
{
    QFile file(QStringLiteral("/proc/sys/kernel/pid_max"));
    const uint32_t limit = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toUInt() : 0;
    // A zero or unreadable value falls back to a fixed limit, so the wrap-around distance below
    // stays defined.
    return limit > 0 ? limit : 4194304;
}

}  // namespace

std::optional<uint32_t> find(int ownConnection, uint32_t goneProcess, const std::vector<uint32_t>& connectedProcesses)
{
    const QSet<uint32_t> ends = clientEnds(ownConnection, connectedSockets());
    // Without client ends, nothing under /proc is scanned.
    if (ends.isEmpty())
        return std::nullopt;
    const uint32_t self = uint32_t(::getpid());
    const uint32_t limit = pidLimit();
    std::vector<std::pair<uint32_t, uint32_t>> candidates;  // distance, process
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const uint32_t pid = name.toUInt(&number);
        if (!number || pid == self || pid == goneProcess
            || std::find(connectedProcesses.begin(), connectedProcesses.end(), pid) != connectedProcesses.end())
            continue;
        // A fork is numbered after its parent, wrapping at the system's limit.
        candidates.emplace_back(pid > goneProcess ? pid - goneProcess : pid + limit - goneProcess, pid);
    }
    // Sorting by distance tries pids counting up from goneProcess first. With limit 4194304 and
    // goneProcess 4194300, pid 4194302 gets distance 2 and pid 5 gets 5 + 4194304 − 4194300 = 9,
    // so 4194302 is searched before 5.
    std::sort(candidates.begin(), candidates.end());
    // The first process found holding any client end is returned, and the later candidates are not
    // read.
    for (const auto& [distance, pid] : candidates)
        if (holdsOneOf(QString::number(pid), ends))
            return pid;
    return std::nullopt;
}

}  // namespace tz::X11ConnectionHolder
