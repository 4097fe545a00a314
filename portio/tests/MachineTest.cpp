// The built library on this machine, with no setting: auto must find no port and say why.

#include "PortDiscovery.h"
#include "ProbeRun.h"
#include "SystemCalls.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// PORTIO_DEVICE naming a node of this machine that is no ppdev node: refused before it is
// opened, with what it is instead.
struct NotPpdev {
    const char* name;
    std::string node; // empty: made by the test, as the name says
    std::string what;
};

class PortioNamedNodeNotPpdev : public testing::TestWithParam<NotPpdev> {};

TEST_P(PortioNamedNodeNotPpdev, IsRefusedBeforeItIsOpened)
{
    namespace fs = std::filesystem;
    const NotPpdev& row = GetParam();
    const fs::path made = fs::temp_directory_path() / ("portio-node-" + std::to_string(::getpid()));
    fs::remove_all(made);
    std::string node = row.node;
    int socketFd = -1;
    if (node.empty()) {
        fs::create_directories(made);
        node = (made / row.name).string();
        const std::string kind = row.name;
        if (kind == "RegularFile") {
            std::ofstream(node) << "not a port\n";
        } else if (kind == "Fifo") {
            ASSERT_EQ(mkfifo(node.c_str(), 0600), 0);
        } else if (kind == "Directory") {
            fs::create_directory(node);
        } else if (kind == "Socket") {
            socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            node.copy(address.sun_path, sizeof address.sun_path - 1);
            ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        }
    }
    if (!fs::exists(node)) {
        GTEST_SKIP() << node << " is not on this machine";
    }
    const auto calls = ProbeRun::run({"PORTIO_BACKEND=ppdev", "PORTIO_DEVICE=" + node}, {"in:889"});
    if (socketFd >= 0) {
        ::close(socketFd);
    }
    fs::remove_all(made);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].fault, "The parallel port could not be opened. Tried:\n- ppdev: \"" + node +
                                  "\", named by PORTIO_DEVICE, is not a parallel-port (ppdev) "
                                  "device: it is " +
                                  row.what +
                                  ". ls /dev/parport* lists them.\nTo try the tool without "
                                  "hardware, start it with PORTIO_BACKEND=sim.");
}

INSTANTIATE_TEST_SUITE_P(Nodes, PortioNamedNodeNotPpdev,
                         testing::Values(NotPpdev{"DevNull", "/dev/null",
                                                  "a character device of another driver (major 1)"},
                                         NotPpdev{"DevTty", "/dev/tty",
                                                  "a character device of another driver (major 5)"},
                                         NotPpdev{"BlockDevice", "/dev/loop0", "a block device"},
                                         NotPpdev{"RegularFile", "", "a regular file"},
                                         NotPpdev{"Fifo", "", "a FIFO"},
                                         NotPpdev{"Directory", "", "a directory"},
                                         NotPpdev{"Socket", "", "a socket"}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
