#include "DevPortBackend.h"

#include "FaultMessages.h"
#include "Translation.h"

#include <fcntl.h>
#include <string>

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
        return FaultMessages::explain(FaultMessages::Step::OpenDevPort, {}, -fd);
    }
    m_fd = fd;
    return std::nullopt;
}

Fault DevPortBackend::check(long count, const char* what, Register reg)
{
    if (count == 1) {
        return std::nullopt;
    }
    const std::string subject = formatted(translated(what), addressOf(reg));
    return FaultMessages::explain(FaultMessages::Step::DevPortTransfer, subject,
                                  count < 0 ? static_cast<int>(-count) : 0);
}

Fault DevPortBackend::write(Register reg, std::uint8_t value)
{
    return check(m_system.pwrite(m_fd, &value, 1, addressOf(reg)),
                 N_("Writing port %d through /dev/port"), reg);
}

Fault DevPortBackend::read(Register reg, std::uint8_t& value)
{
    return check(m_system.pread(m_fd, &value, 1, addressOf(reg)),
                 N_("Reading port %d through /dev/port"), reg);
}

} // namespace portio
