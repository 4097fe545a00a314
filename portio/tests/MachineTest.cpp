// The built library on this machine, with no setting: auto must find no port and say why.

#include "PortDiscovery.h"
#include "ProbeRun.h"
#include "SystemCalls.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

TEST(PortioThisMachine, AutoFindsNoPortAndGivesTheWholeMessage)
{
    portio::SystemCalls system;
    std::string node;
    if (!portio::PortDiscovery(system).findParport(portio::PortBase, node) ||
        portio::PortDiscovery(system).reportsPort(portio::PortBase)) {
        GTEST_SKIP() << "this machine reports a parallel port at 0x378";
    }
    const auto calls = ProbeRun::run({}, {"out:890:0", "in:888", "in:889"});

    const std::string expected =
        "The parallel port could not be opened. Tried:\n"
        "- ppdev: There is no /dev/parport*: no parallel port is registered with the kernel "
        "(/proc/sys/dev/parport does not exist). Load the drivers with sudo modprobe ppdev (and "
        "sudo modprobe parport_pc for a port on the mainboard), or this machine has no parallel "
        "port at 0x378.\n"
        "- direct I/O: not tried: the system reports no parallel port at 0x378 (no PnP device "
        "PNP0400 or PNP0401 with io 0x378, and no 0378 in /proc/ioports). Without a port there, "
        "direct access would read numbers that mean nothing.\n"
        "- /dev/port: not tried: the system reports no parallel port at 0x378 (no PnP device "
        "PNP0400 or PNP0401 with io 0x378, and no 0378 in /proc/ioports). Without a port there, "
        "direct access would read numbers that mean nothing.\n"
        "To try the tool without hardware, start it with PORTIO_BACKEND=sim.";
    for (const ProbeRun::Call& call : calls) {
        EXPECT_EQ(call.fault, expected) << "as user " << ::geteuid();
    }
    EXPECT_EQ(calls[1].value, 255);
    EXPECT_EQ(calls[2].value, 255);
}

} // namespace
