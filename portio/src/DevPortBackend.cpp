/*
 * Moves single bytes to and from the port registers by positioned reads and writes on /dev/port,
 * with the register's address as the file offset. open() must succeed first; after it, write() and
 * read() pass their byte count to check(), which turns anything but 1 into a message.
 */
#include "DevPortBackend.h"

#include "FaultMessages.h"
#include "PortDiscovery.h"

#include <cerrno>
#include <fcntl.h>

namespace portio {

DevPortBackend::~DevPortBackend()
{
    if (m_fd >= 0) {
        m_system.close(m_fd);
    }
}

Fault DevPortBackend::open()
{
    const int fd = m_system.open("/dev/port", O_RDWR);
    if (fd < 0) {
        // A failed call returns its errno negated, hence -fd. The lockdown mode is looked up only
        // for the errors whose advice uses it.
        const std::string lockdown =
            -fd == EPERM || -fd == EACCES ? PortDiscovery(m_system).lockdownMode() : std::string();
        return FaultMessages::explain(FaultMessages::Step::OpenDevPort, {}, -fd, lockdown);
    }
    m_fd = fd;
    return std::nullopt;
}

std::string DevPortBackend::way() const
{
    return FaultMessages::wayDevPort();
}

Fault DevPortBackend::check(long count, FaultMessages::Direction direction, Register reg)
{
    if (count == 1) {
        return std::nullopt;
    }
    // A count of 0 stays error 0, reported as no byte moved.
    return FaultMessages::devPortTransferFailed(direction, addressOf(reg),
                                                count < 0 ? static_cast<int>(-count) : 0);
}

Fault DevPortBackend::write(Register reg, std::uint8_t value)
{
    return check(m_system.pwrite(m_fd, &value, 1, addressOf(reg)), FaultMessages::Direction::Write,
                 reg);
}

Fault DevPortBackend::read(Register reg, std::uint8_t& value)
{
    return check(m_system.pread(m_fd, &value, 1, addressOf(reg)), FaultMessages::Direction::Read,
                 reg);
}

} // namespace portio
