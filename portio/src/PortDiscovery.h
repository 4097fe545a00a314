#pragma once

#include "Backend.h"
#include "SystemCalls.h"

#include <cstdint>
#include <string>

namespace portio {

// What the system reports about parallel ports, from /proc and /sys.
class PortDiscovery {
public:
    explicit PortDiscovery(SystemCalls& system) : m_system(system) {}

    // The /dev/parportN whose /proc/sys/dev/parport/parportN/base-addr starts with base.
    Fault findParport(std::uint16_t base, std::string& node);

    // True where a PnP parallel port (PNP0400, PNP0401) lists io at base, or /proc/ioports has
    // a range starting there.
    bool reportsPort(std::uint16_t base);

private:
    bool pnpReports(std::uint16_t base);
    bool ioportsReports(std::uint16_t base);

    SystemCalls& m_system;
};

} // namespace portio
