#include "TraceLog.h"

#include "FaultMessages.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace portio {

std::unique_ptr<TraceLog> TraceLog::open(const std::string& path, Fault& fault)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        fault = FaultMessages::traceNotOpened(path, errno);
        return nullptr;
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
    ssize_t written = 0;
    do {
        written = ::write(m_fd, line, size);
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        return FaultMessages::traceNotWritten(m_path, errno);
    }
    if (static_cast<std::size_t>(written) != size) {
        return FaultMessages::traceNotWritten(m_path, ENOSPC);
    }
    return std::nullopt;
}

} // namespace portio
