#include "TraceLog.h"

#include "FaultMessages.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace portio {

namespace {

bool isFifo(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// write(2) with SIGPIPE held back on this thread, so that a pipe or FIFO whose reader is gone
// gives EPIPE instead of ending the host program. The host's own disposition and mask stay as
// they are; a SIGPIPE this write raised is taken before the mask is restored, and one that was
// pending already is left for the host.
ssize_t writeWithoutPipeSignal(int fd, const char* data, std::size_t size)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool pendingBefore = sigismember(&pending, SIGPIPE) == 1;
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);

    ssize_t written = 0;
    do {
        written = ::write(fd, data, size);
    } while (written < 0 && errno == EINTR);
    const int error = errno;

    if (written < 0 && error == EPIPE && !pendingBefore) {
        const timespec now{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

} // namespace

std::unique_ptr<TraceLog> TraceLog::open(const std::string& path, Fault& fault)
{
    // Without O_NONBLOCK, opening a FIFO that nothing reads would wait for a reader for ever.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        const int error = errno;
        fault = error == ENXIO && isFifo(path) ? FaultMessages::traceFifoUnread(path)
                                               : FaultMessages::traceNotOpened(path, error);
        return nullptr;
    }
    // Once open, lines are written whole: a reader that is slow holds the call back a moment
    // rather than losing the line.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return std::unique_ptr<TraceLog>(new TraceLog(path, fd));
}

TraceLog::TraceLog(std::string path, int fd) : m_path(std::move(path)), m_fd(fd) {}

TraceLog::~TraceLog()
{
    ::close(m_fd);
}

Fault TraceLog::record(const char* direction, int port, int value)
{
    char line[48];
    const int length = std::snprintf(line, sizeof line, "%s %d %d\n", direction, port, value);
    const auto size = static_cast<std::size_t>(length);
    // One write of the whole line: with O_APPEND it lands whole even if others append too.
    const ssize_t written = writeWithoutPipeSignal(m_fd, line, size);
    if (written < 0) {
        return FaultMessages::traceNotWritten(m_path, errno);
    }
    if (static_cast<std::size_t>(written) != size) {
        return FaultMessages::traceNotWritten(m_path, ENOSPC);
    }
    return std::nullopt;
}

} // namespace portio
