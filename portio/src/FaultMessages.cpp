#include "FaultMessages.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <system_error>

namespace portio {

namespace {

const char* const NeedsRawIo = "It needs root or the CAP_SYS_RAWIO capability, and a kernel in "
                               "lockdown (Secure Boot) refuses it even to root. Use ppdev instead "
                               "(PORTIO_BACKEND=ppdev), which needs only group lp.";

std::string hex(long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// The longest part of a setting's value that a message shows, in characters.
constexpr std::size_t ShownCharacters = 40;

// Length of the UTF-8 sequence at text[at], and its code point; 0 when it is not one.
std::size_t utf8Sequence(const std::string& text, std::size_t at, char32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1FU;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0FU;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07U;
        least = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0U) != 0x80U) {
            return 0;
        }
        code = (code << 6) | (next & 0x3FU);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

// Characters that change how the text around them shows: C1 controls, zero-width and
// direction marks, line and paragraph separators, embeddings and overrides, the BOM.
bool invisible(char32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || (code >= 0x200B && code <= 0x200F) ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2069) ||
           code == 0xFEFF;
}

// A setting's value as messages show it: in double quotes, with every character that would
// not show as itself written as an escape (\t, \n, \xHH for a byte, \u{HHHH} for an invisible
// character), and cut after ShownCharacters characters with the whole length in bytes.
std::string shownValue(const std::string& value)
{
    std::string shown = "\"";
    std::size_t characters = 0;
    std::size_t at = 0;
    char escape[16];
    while (at < value.size() && characters < ShownCharacters) {
        const char c = value[at];
        const auto byte = static_cast<unsigned char>(c);
        char32_t code = 0;
        std::size_t length = 1;
        if (c == '"' || c == '\\') {
            shown += '\\';
            shown += c;
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else if (byte >= 0x80 && (length = utf8Sequence(value, at, code)) != 0) {
            if (invisible(code)) {
                std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(code));
                shown += escape;
            } else {
                shown.append(value, at, length);
            }
        } else {
            length = 1;
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
            shown += escape;
        }
        at += length;
        ++characters;
    }
    shown += '"';
    if (at < value.size()) {
        shown += "... (" + std::to_string(value.size()) + " bytes)";
    }
    return shown;
}

std::string openParport(const std::string& node, int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "Cannot open " + node +
               ": permission denied. Add the user to group lp (sudo adduser $USER lp), then log "
               "out and in again.";
    case ENOENT:
        return node + " does not exist: the ppdev driver is not loaded. Load it with sudo "
                      "modprobe ppdev.";
    case ENXIO:
    case ENODEV:
        return node + " has no port behind it. Load the drivers with sudo modprobe ppdev (and "
                      "sudo modprobe parport_pc for a port on the mainboard), or name the right "
                      "node with PORTIO_DEVICE.";
    default:
        return "Cannot open " + node + ": " + FaultMessages::systemError(error) + ".";
    }
}

std::string claimParport(const std::string& node, int error)
{
    return "Cannot claim " + node + ": " + FaultMessages::systemError(error) + ".";
}

bool listsLp(const FaultMessages::PortUsers& users)
{
    for (const std::string& device : users.devices) {
        if (device == "lp") {
            return true;
        }
    }
    return false;
}

// "lp on parport0", "ppdev0, ppdev1 on parport0".
std::string listed(const FaultMessages::PortUsers& users)
{
    std::string list;
    for (const std::string& device : users.devices) {
        list += (list.empty() ? "" : ", ") + device;
    }
    return list + " on " + users.port;
}

const char* const UnloadLp = "Unload it with sudo rmmod lp (blacklist it to keep it unloaded)";

} // namespace

std::string FaultMessages::systemError(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

std::string FaultMessages::explain(Step step, const std::string& subject, int error)
{
    switch (step) {
    case Step::ListParports:
        if (error == ENOENT) {
            return noParportRegistered("(" + subject + " does not exist)");
        }
        return "Cannot list " + subject + ": " + systemError(error) + ".";
    case Step::ReadBaseAddress:
        return "Cannot read " + subject + ": " + systemError(error) + ".";
    case Step::OpenParport:
        return openParport(subject, error);
    case Step::OpenNamedParport:
        if (error == ENOENT) {
            return subject + ", named by PORTIO_DEVICE, does not exist. Check the name against "
                             "ls /dev/parport*; if there is none, load ppdev with sudo modprobe "
                             "ppdev.";
        }
        return openParport(subject, error);
    case Step::ClaimParport:
        return claimParport(subject, error);
    case Step::ParportTransfer:
        if (error == ENODEV || error == ENXIO) {
            return subject + " failed: the port has gone away (was the card removed?). Start "
                             "the tool again once it is back.";
        }
        return subject + " failed: " + systemError(error) + ".";
    case Step::GrantPorts:
        if (error == EPERM) {
            return std::string("The kernel refused direct access to ports 888 to 890 (ioperm: "
                               "operation not permitted). ") +
                   NeedsRawIo;
        }
        if (error == ENOSYS) {
            return "This kernel offers no direct port access (ioperm is not implemented). Use "
                   "ppdev instead.";
        }
        return "The kernel refused direct access to ports 888 to 890 (ioperm): " +
               systemError(error) + ".";
    case Step::OpenDevPort:
        if (error == EPERM || error == EACCES) {
            return std::string("Cannot open /dev/port: permission denied. ") + NeedsRawIo;
        }
        if (error == ENOENT) {
            return "/dev/port does not exist: this kernel is built without it. Use ppdev "
                   "instead.";
        }
        return "Cannot open /dev/port: " + systemError(error) + ".";
    case Step::DevPortTransfer:
        if (error == 0) {
            return subject + " moved no byte: the kernel gives no access to this port.";
        }
        if (error == EPERM || error == EACCES) {
            return subject + " was refused. " + NeedsRawIo;
        }
        return subject + " failed: " + systemError(error) + ".";
    }
    return subject + ": " + systemError(error) + ".";
}

std::string FaultMessages::noParportRegistered(const std::string& evidence)
{
    return "There is no /dev/parport*: no parallel port is registered with the kernel " + evidence +
           ". Load the drivers with sudo modprobe ppdev (and sudo modprobe parport_pc for a port "
           "on the mainboard), or this machine has no parallel port at 0x378.";
}

std::string FaultMessages::noParportAt(std::uint16_t base, const std::vector<RegisteredPort>& ports)
{
    std::string list;
    for (const RegisteredPort& port : ports) {
        list += (list.empty() ? "" : ", ") + port.name + " at " + hex(port.base) + " (" +
                std::to_string(port.base) + ")";
    }
    return "No parallel port of the kernel is at " + hex(base) + " (" + std::to_string(base) +
           "); it has " + (list.empty() ? std::string("none at all") : list) +
           ". To test another port, name its node with PORTIO_DEVICE=/dev/parportN.";
}

std::string FaultMessages::unreadableBaseAddress(const std::string& path, const std::string& text)
{
    return "Cannot make sense of " + path + " (\"" + text +
           "\"): it should start with the port's base address in decimal.";
}

std::string FaultMessages::directUnavailable()
{
    return "Direct port access exists only on x86 PCs, and this build is for another processor. "
           "Use ppdev instead.";
}

std::string FaultMessages::noPortReported()
{
    return "not tried: the system reports no parallel port at 0x378 (no PnP device PNP0400 or "
           "PNP0401 with io 0x378, and no 0378 in /proc/ioports). Without a port there, direct "
           "access would read numbers that mean nothing.";
}

std::string FaultMessages::deviceNamed(const std::string& device)
{
    return "not tried: PORTIO_DEVICE=" + device + " names a ppdev node, so only ppdev serves it.";
}

std::string FaultMessages::claimRefused(const std::string& subject, const std::string& node,
                                        const PortUsers& users)
{
    const std::string fuser = "sudo fuser -v " + node;
    if (listsLp(users)) {
        return "Cannot claim " + subject +
               " for this program alone: the lp printer driver holds the port (the kernel lists " +
               listed(users) + "). " + UnloadLp + ", then start again.";
    }
    if (!users.devices.empty()) {
        return "Cannot claim " + subject + ": another program has the port (the kernel lists " +
               listed(users) + "). Find it with " + fuser + ", close it, then start again.";
    }
    if (users.lpLoaded) {
        return "Cannot claim " + subject +
               ": another program or driver holds the port, and the kernel does not say which. "
               "The lp printer driver is loaded: unload it with sudo rmmod lp, or find the "
               "program with " +
               fuser + "; then start again.";
    }
    return "Cannot claim " + subject + ": another program has the port. Find it with " + fuser +
           ", close it, then start again.";
}

std::string FaultMessages::kernelServesPort(const std::string& node)
{
    return "not tried: the kernel serves this port through " + node +
           ", and going round its claim could disturb whoever holds the port. Solve the ppdev "
           "problem above.";
}

std::string FaultMessages::portInUse(const PortUsers& users)
{
    if (listsLp(users)) {
        return "not tried: the lp printer driver holds the port (the kernel lists " +
               listed(users) + "), and going round it could spoil its printing. " + UnloadLp +
               ", and load ppdev with sudo modprobe ppdev.";
    }
    return "not tried: the kernel lists " + listed(users) +
           " as using the port, and going round it could disturb that user. Free the port, and "
           "load ppdev with sudo modprobe ppdev.";
}

std::string FaultMessages::nodeAtBase(const std::string& node, long base)
{
    return node + " (its port is at " + hex(base) + ", not 0x378)";
}

std::string FaultMessages::openFailure(const std::vector<Attempt>& attempts)
{
    std::string text = "The parallel port could not be opened. Tried:";
    for (const Attempt& attempt : attempts) {
        text += "\n- " + attempt.backend + ": " + attempt.outcome;
    }
    text += "\nTo try the tool without hardware, start it with PORTIO_BACKEND=sim.";
    return text;
}

std::string FaultMessages::refusedAddress(int address)
{
    return "Port address " + std::to_string(address) +
           " is not served: this library reaches only 888 (data), 889 (status) and 890 "
           "(control). Nothing was read or written.";
}

std::string FaultMessages::unknownBackend(const std::string& value)
{
    return "PORTIO_BACKEND=" + shownValue(value) +
           " is not known. Use auto, ppdev, direct, devport or sim, or leave it unset for auto.";
}

std::string FaultMessages::deviceWithoutPpdev(const std::string& device, const std::string& backend)
{
    return "PORTIO_DEVICE=" + device + " names a ppdev node, but PORTIO_BACKEND=" + backend +
           " does not use one. Unset PORTIO_DEVICE, or use PORTIO_BACKEND=ppdev.";
}

std::string FaultMessages::notPpdevNode(const std::string& subject, bool named, unsigned mode,
                                        unsigned major)
{
    std::string what;
    switch (mode & S_IFMT) {
    case S_IFCHR:
        what = "a character device of another driver (major " + std::to_string(major) + ")";
        break;
    case S_IFBLK:
        what = "a block device";
        break;
    case S_IFREG:
        what = "a regular file";
        break;
    case S_IFDIR:
        what = "a directory";
        break;
    case S_IFIFO:
        what = "a FIFO";
        break;
    case S_IFSOCK:
        what = "a socket";
        break;
    default:
        what = "not a device";
        break;
    }
    return subject + (named ? ", named by PORTIO_DEVICE," : "") +
           " is not a parallel-port (ppdev) device: it is " + what +
           ". ls /dev/parport* lists them.";
}

std::string FaultMessages::traceNotOpened(const std::string& path, int error)
{
    return "Cannot open the trace file " + path + " named by PORTIO_TRACE: " + systemError(error) +
           ". Name a file that can be written, or unset PORTIO_TRACE.";
}

std::string FaultMessages::traceFifoUnread(const std::string& path)
{
    return "The trace file " + path +
           " named by PORTIO_TRACE is a FIFO that nothing reads. Start the program that reads "
           "it first, or name a regular file.";
}

std::string FaultMessages::traceNotWritten(const std::string& path, int error)
{
    const std::string why = error == EPIPE
                                ? "nothing reads it any more (" + systemError(error) + ")"
                                : systemError(error);
    return "The port call was carried out, but its line could not be added to the trace file " +
           path + ": " + why + ".";
}

} // namespace portio
