/*
 * Turns SIGTERM, SIGHUP and SIGINT into the received signal on the GUI thread through a self-pipe.
 * The handler writes one byte, and a socket notifier on the read end drains the pipe and emits.
 * The pipe ends live in a file-level array, which allows one instance per process.
 */
#include "QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tz {
namespace {

constexpr int handled[] = {SIGTERM, SIGHUP, SIGINT};

// The handler may only do async-signal-safe work: one byte into a pipe that the
// event loop watches.
int pipeFds[2] = {-1, -1};

void onSignal(int)
{
    // errno is restored so the interrupted code never sees the write's error.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent)
{
    // Non-blocking ends keep a full pipe from stalling the handler and let the drain loop stop
    // once empty. If the pipe fails, no handler is installed.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(pipeFds[0], bytes, sizeof bytes) > 0) {
        }
        emit received();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handled)
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    for (const int signal : handled)
        std::signal(signal, SIG_DFL);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

}  // namespace tz
