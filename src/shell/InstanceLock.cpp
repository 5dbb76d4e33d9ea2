/*
 * Keeps one instance per data folder with an flock on a lock file and a Unix socket. The
 * constructor hashes the data folder into the socket path, then tries the lock. The holder writes
 * its host, display and process id into the lock file and listens; a later start reads those lines
 * to decide whether to connect and ask for the window or to build a refusal message. serve answers
 * each connection with one byte and emits showRequested. The destructor removes the socket and
 * empties the lock file before closing it.
 */
#include "InstanceLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tz {
namespace {

// How long askToShow waits for the running instance's answer before treating it as unreachable.
constexpr int answerWaitMs = 2000;

QString runtimeFolder()
{
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset or relative XDG_RUNTIME_DIR is not used; Qt's runtime location takes its place.
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

std::optional<sockaddr_un> socketAddress(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // sun_path must hold the name and a terminating zero, which the zeroed address provides; a
    // longer name gives nullopt and no socket.
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

}  // namespace

InstanceLock::InstanceLock(const QString& dataFolder, const QString& display)
    : m_dataFolder(QDir::cleanPath(dataFolder)), m_display(display),
      m_lockPath(m_dataFolder + QStringLiteral("/Tezmorin.lock"))
{
    // One socket per data folder, named after it.
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(m_dataFolder), QCryptographicHash::Sha256).toHex().left(16);
    // The folder's SHA-256 in 16 hex digits goes into the name, so the same folder always maps to
    // the same socket.
    m_socketPath = runtimeFolder() + QStringLiteral("/tezmorin-") + QString::fromLatin1(digest) + QStringLiteral(".socket");
    // Tried in order: take the lock, else reach its holder, else refuse.
    if (tryLock()) {
        m_outcome = Outcome::Acquired;
        listen();
    } else if (askToShow()) {
        m_outcome = Outcome::Shown;
    } else {
        m_outcome = Outcome::Refused;
        // message is filled only for Refused.
        m_message = holderText();
    }
}

InstanceLock::~InstanceLock()
{
    if (m_serverFd >= 0) {
        ::close(m_serverFd);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    if (m_lockFd >= 0) {
        // Emptied so a later start finds no holder lines until a new holder writes its own.
        [[maybe_unused]] const int cleared = ::ftruncate(m_lockFd, 0);  // no longer running anywhere
        ::close(m_lockFd);  // releases the lock
    }
}

bool InstanceLock::tryLock()
{
    // O_NOFOLLOW refuses a symlink at the lock path; O_CLOEXEC keeps child processes from
    // inheriting the descriptor and with it the lock.
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB fails at once while another process holds the lock instead of waiting for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    // Where this instance runs, for the message of a second start.
    const QByteArray holder = (QSysInfo::machineHostName() + QLatin1Char('\n') + m_display + QLatin1Char('\n')
                               + QString::number(::getpid()) + QLatin1Char('\n')).toUtf8();
    // Truncating first leaves no tail of a longer earlier holder text behind the new lines.
    if (::ftruncate(fd, 0) == 0)
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, holder.constData(), size_t(holder.size()), 0);
    // The lock counts as taken even when the holder text could not be written.
    return true;
}

void InstanceLock::listen()
{
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    // Without a usable address the instance runs with no socket, and later starts on this display
    // cannot reach it.
    if (!address)
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    // A socket left by an instance that crashed; we hold the lock, so it is stale.
    ::unlink(address->sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    m_serverFd = fd;
    // The notifier is a child of this object and goes with it.
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InstanceLock::serve);
}

// Any connection is a request to show the window; the answer byte tells the
// asking process that it was heard.
void InstanceLock::serve()
{
    for (;;) {
        // The non-blocking accept drains every pending connection, then fails once none is left
        // and ends the loop.
        const int client = ::accept4(m_serverFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            break;
        // MSG_NOSIGNAL keeps a peer that already hung up from raising SIGPIPE here.
        [[maybe_unused]] const ssize_t sent = ::send(client, "1", 1, MSG_NOSIGNAL);
        ::close(client);
        // One signal per connection, so several starts waiting together emit several times.
        emit showRequested();
    }
}

QString InstanceLock::holderText() const
{
    QFile file(m_lockPath);
    QStringList holder;
    if (file.open(QIODevice::ReadOnly))
        holder = QString::fromUtf8(file.read(4096)).split(QLatin1Char('\n'));
    const QString where = QStringLiteral("Tezmorin is already running with the data folder “%1”").arg(m_dataFolder);
    // Fewer than three lines or an empty host, as in an emptied lock file, gives the short
    // message.
    if (holder.size() < 3 || holder[0].isEmpty())
        return where + QLatin1Char('.');
    return where + QStringLiteral(" on display %1 of %2 (process %3).")
                       .arg(holder[1].isEmpty() ? QStringLiteral("(none)") : holder[1], holder[0], holder[2]);
}

// Only an instance on this machine and display can show a window the user sees.
bool InstanceLock::askToShow() const
{
    QFile file(m_lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList holder = QString::fromUtf8(file.read(4096)).split(QLatin1Char('\n'));
    // A holder on another host or display cannot show a window here, so no connection is tried.
    if (holder.size() < 3 || holder[0] != QSysInfo::machineHostName() || holder[1] != m_display)
        return false;
    const std::optional<sockaddr_un> address = socketAddress(m_socketPath);
    if (!address)
        return false;
    // A blocking socket, so connect has finished or failed before the poll.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool heard = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
        pollfd readable{fd, POLLIN, 0};
        char answer = 0;
        // Heard only when a byte arrives within answerWaitMs and is '1'; a silent or closed peer
        // gives false, which leads to Refused.
        heard = ::poll(&readable, 1, answerWaitMs) == 1 && ::recv(fd, &answer, 1, 0) == 1 && answer == '1';
    }
    ::close(fd);
    return heard;
}

}  // namespace tz
