#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace portio {

struct Way;

// Every text the library reports: what failed, why, and what to do. The one place where an
// errno becomes advice.
class FaultMessages {
public:
    // What was being done when a system call failed.
    enum class Step {
        ListParports,     // subject: /proc/sys/dev/parport; not for ENOENT
        ReadBaseAddress,  // subject: .../parportN/base-addr
        OpenParport,      // subject: the ppdev node at 888
        OpenNamedParport, // subject: the ppdev node named by PORTIO_DEVICE
        ClaimParport,     // subject: the ppdev node; not for a port someone holds
        ParportTransfer,  // subject: e.g. "reading data from /dev/parport0"
        GrantPorts,       // subject: unused
        OpenDevPort,      // subject: unused
        DevPortTransfer,  // subject: e.g. "reading port 888 through /dev/port"
    };

    // error is an errno value; 0 means a transfer that moved no byte. lockdown: the mode the
    // kernel is locked down in, for GrantPorts and OpenDevPort; empty when it is not.
    static std::string explain(Step step, const std::string& subject, int error,
                               const std::string& lockdown = {});

    // One move of a byte between the program and a register.
    enum class Transfer {
        WriteData,
        WriteControl,
        SetDataDirection, // the direction half of a control write
        ReadData,
        ReadStatus,
        ReadControl,
        WriteStatus, // reaches no register, but still needs the port
    };
    // A ppdev ioctl failed. subject: the node as messages name it; error is an errno value.
    static std::string parportTransferFailed(Transfer transfer, const std::string& subject,
                                             int error);
    // A byte to or from address did not move through /dev/port; error is an errno value, 0
    // when no byte moved.
    enum class Direction { Write, Read };
    static std::string devPortTransferFailed(Direction direction, int address, int error);

    struct RegisteredPort {
        std::string name;
        long base = 0;
    };
    // What the kernel shows of its parallel-port drivers and of the port at 0x378.
    struct KernelState {
        bool parportLoaded = false;   // /sys/module/parport
        bool parportPcLoaded = false; // /sys/module/parport_pc
        std::string pnpDevice;        // the PnP parallel port at 0x378, e.g. "00:00"; or empty
        bool pnpBound = false;        // it is bound to a driver
        // The driver is loaded and the port's PnP device is bound to none: taken from the kernel.
        bool unbound() const { return parportPcLoaded && !pnpDevice.empty() && !pnpBound; }
    };
    // evidence: e.g. "(/proc/sys/dev/parport lists none)"; the advice follows the state.
    static std::string noParportRegistered(const std::string& evidence, const KernelState& state);
    // Why auto tries no raw way on a port whose driver is loaded but lets go of it.
    static std::string portUnbound();
    static std::string noParportAt(std::uint16_t base, const std::vector<RegisteredPort>& ports);
    static std::string unreadableBaseAddress(const std::string& path, const std::string& text);
    static std::string directUnavailable();
    static std::string noPortReported();
    static std::string deviceNamed(const std::string& device);

    // Who the kernel has on a port.
    struct PortUsers {
        std::string port;                 // e.g. "parport0"; empty when not known
        std::vector<std::string> devices; // registered on it, e.g. "lp" or "ppdev0"
        bool lpLoaded = false;            // the lp printer driver is loaded
    };
    // The claim was refused because someone holds the port (ENXIO, EBUSY). subject: the node as
    // messages name it; node: the node as the command that finds its holder names it.
    static std::string claimRefused(const std::string& subject, const std::string& node,
                                    const PortUsers& users);
    // Why auto tries no raw way where the kernel serves the port through node.
    static std::string kernelServesPort(const std::string& node);
    // Why auto tries no raw way on a port the kernel lists users on, though ppdev is absent.
    static std::string portInUse(const PortUsers& users);
    // A node named by PORTIO_DEVICE whose port is not at 0x378, as messages name it.
    static std::string nodeAtBase(const std::string& node, long base);
    // subject: the node as messages name it; named: by PORTIO_DEVICE; mode and major: what
    // stat found there.
    static std::string notPpdevNode(const std::string& subject, bool named, unsigned mode,
                                    unsigned major);

    struct Attempt {
        const Way* way = nullptr;
        std::string outcome;
    };
    // The one message of a port that could not be opened, ending with the simulator hint.
    static std::string openFailure(const std::vector<Attempt>& attempts);

    // The way to the port in use, one line for the window: the way, and where it reaches.
    static std::string wayPpdev(const std::string& node, std::optional<long> base);
    static std::string wayDirect();
    static std::string wayDevPort();
    static std::string waySimulated();

    static std::string refusedAddress(int address);
    // accepted: the values PORTIO_BACKEND may have, in the order the message lists them.
    static std::string unknownBackend(const std::string& value,
                                      const std::vector<std::string>& accepted);
    static std::string deviceWithoutPpdev(const std::string& device, const std::string& backend);
    static std::string traceNotOpened(const std::string& path, int error);
    static std::string traceFifoUnread(const std::string& path);
    static std::string traceNotWritten(const std::string& path, int error);

    static std::string systemError(int error);
};

} // namespace portio
