/*
 * Reaches the registers with port instructions, once open() has had ioperm grant the three ports
 * from PortBase. Transfers have no result to test, so write() and read() return no fault and a
 * refusal can show only in open().
 */
#include "DirectBackend.h"

#include "FaultMessages.h"
#include "PortDiscovery.h"

#include <cerrno>

namespace portio {

Fault DirectBackend::open()
{
    // Comes first, so that a build without port instructions does not ask for ports.
    if (!PortInstructionsAvailable) {
        return FaultMessages::directUnavailable();
    }
    const int result = m_system.ioperm(PortBase, 3, 1);
    if (result < 0) {
        const std::string lockdown =
            -result == EPERM ? PortDiscovery(m_system).lockdownMode() : std::string();
        return FaultMessages::explain(FaultMessages::Step::GrantPorts, {}, -result, lockdown);
    }
    return std::nullopt;
}

std::string DirectBackend::way() const
{
    return FaultMessages::wayDirect();
}

Fault DirectBackend::write(Register reg, std::uint8_t value)
{
    m_system.outb(value, addressOf(reg));
    return std::nullopt;
}

Fault DirectBackend::read(Register reg, std::uint8_t& value)
{
    value = m_system.inb(addressOf(reg));
    return std::nullopt;
}

} // namespace portio
