/*
 * Turns failures and findings about the parallel port into translated sentences that say what went
 * wrong and, where there is a remedy, what to do. Callers pass an errno, a step or a picture of
 * the kernel's state; the functions choose a text by it and fill in names and numbers with
 * formatted(). Transfer failures take two stages: a phrase for the operation is built first and
 * then goes to explain() as its subject. Texts for ways that were tried or skipped come together
 * in openFailure(), whose order matters because some refer to what stands above them. Nothing is
 * kept between calls.
 */
#include "FaultMessages.h"

#include "ShownValue.h"
#include "Translation.h"
#include "Way.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <system_error>

namespace portio {

namespace {

// The advice when no lockdown mode is known: it names lack of privilege and lockdown as possible
// causes. It consists of whole sentences, because explain() sets it after a sentence of its own.
const char* needsRawIo()
{
    return translated("It needs root or the CAP_SYS_RAWIO capability, and a kernel in lockdown "
                      "(Secure Boot) refuses it even to root. Use ppdev instead "
                      "(PORTIO_BACKEND=ppdev), which needs only group lp.");
}

// The kernel refused a raw way because it is locked down in mode.
std::string lockedDown(const std::string& mode)
{
    // Expects a mode that is not empty, since the text quotes it; explain() takes needsRawIo()
    // when there is none.
    return formatted(translated("This kernel is locked down (%s, as /sys/kernel/security/lockdown "
                                "shows; Secure Boot turns that on), and then it refuses direct "
                                "port access even to root. Use ppdev instead "
                                "(PORTIO_BACKEND=ppdev), which needs only group lp."),
                     mode.c_str());
}

// Writes lower-case digits after 0x, without padding: 888 gives 0x378.
std::string hex(long value)
{
    // Holds 0x, up to 13 digits and the terminator. snprintf gets the size and stays within it.
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// Serves both OpenParport and OpenNamedParport. For a named node explain() answers ENOENT itself,
// so the ENOENT case here is for a node the user did not name.
std::string openParport(const std::string& node, int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return formatted(translated("Cannot open %s: permission denied. Add the user to group lp "
                                    "(sudo adduser $USER lp), then log out and in again."),
                         node.c_str());
    case ENOENT:
        return formatted(translated("%s does not exist: the ppdev driver is not loaded. Load it "
                                    "with sudo modprobe ppdev."),
                         node.c_str());
    // Unlike ENOENT, these errors mean that the node exists but leads to no port, so the advice
    // adds the hardware driver and the choice of another node.
    case ENXIO:
    case ENODEV:
        return formatted(translated("%s has no port behind it. Load the drivers with sudo "
                                    "modprobe ppdev (and sudo modprobe parport_pc for a port on "
                                    "the mainboard), or name the right node with PORTIO_DEVICE."),
                         node.c_str());
    default:
        return formatted(translated("Cannot open %s: %s."), node.c_str(),
                         FaultMessages::systemError(error).c_str());
    }
}

std::string claimParport(const std::string& node, int error)
{
    return formatted(translated("Cannot claim %s: %s."), node.c_str(),
                     FaultMessages::systemError(error).c_str());
}

// Compares whole names: "lp" matches, "ppdev0" does not, and an empty list gives false.
// claimRefused() and portInUse() ask this first, because unloading a driver helps only when that
// driver is the holder.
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
        // The right side is built before anything is appended, so list is still empty for the
        // first device and it gets no comma: "ppdev0", then "ppdev0, ppdev1".
        list += (list.empty() ? "" : ", ") + device;
    }
    return formatted(translated("%s on %s"), list.c_str(), users.port.c_str());
}

} // namespace

// Takes a positive errno, so a caller holding a negated result must turn the sign first. The
// wording comes from the standard library and does not pass through translated().
std::string FaultMessages::systemError(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

// Chooses by step first and then by errno, because the same errno calls for different advice at
// different steps. Errors without a remedy of their own end in the system's text.
std::string FaultMessages::explain(Step step, const std::string& subject, int error,
                                   const std::string& lockdown)
{
    // Worked out ahead of the switch because GrantPorts and OpenDevPort share it. With lockdown
    // "integrity" the text names that mode as the cause; with an empty one it gives the general
    // advice.
    const std::string rawIoRefused = lockdown.empty() ? needsRawIo() : lockedDown(lockdown);
    switch (step) {
    case Step::ListParports:
        return formatted(translated("Cannot list %s: %s."), subject.c_str(),
                         systemError(error).c_str());
    case Step::ReadBaseAddress:
        return formatted(translated("Cannot read %s: %s."), subject.c_str(),
                         systemError(error).c_str());
    case Step::OpenParport:
        return openParport(subject, error);
    case Step::OpenNamedParport:
        // A missing node that the user named may simply be misspelt, so the name is questioned
        // before the driver. Other errors do not depend on who chose the node and go to the shared
        // helper.
        if (error == ENOENT) {
            return formatted(translated("%s, named by PORTIO_DEVICE, does not exist. Check the "
                                        "name against ls /dev/parport*; if there is none, load "
                                        "ppdev with sudo modprobe ppdev."),
                             subject.c_str());
        }
        return openParport(subject, error);
    case Step::ClaimParport:
        return claimParport(subject, error);
    case Step::ParportTransfer:
        // By the time of a transfer the node has been opened, so these errors mean that the port
        // has vanished since. In openParport() the same values mean that no port was there to
        // begin with.
        if (error == ENODEV || error == ENXIO) {
            return formatted(translated("%s failed: the port has gone away (was the card "
                                        "removed?). Start the tool again once it is back."),
                             subject.c_str());
        }
        return formatted(translated("%s failed: %s."), subject.c_str(), systemError(error).c_str());
    case Step::GrantPorts:
        if (error == EPERM) {
            return formatted(translated("The kernel refused direct access to ports 888 to 890 "
                                        "(ioperm: operation not permitted). %s"),
                             rawIoRefused.c_str());
        }
        // Kept apart from EPERM because more privilege would not help: the kernel lacks the call
        // itself.
        if (error == ENOSYS) {
            return translated("This kernel offers no direct port access (ioperm is not "
                              "implemented). Use ppdev instead.");
        }
        return formatted(translated("The kernel refused direct access to ports 888 to 890 "
                                    "(ioperm): %s."),
                         systemError(error).c_str());
    case Step::OpenDevPort:
        if (error == EPERM || error == EACCES) {
            return formatted(translated("Cannot open /dev/port: permission denied. %s"),
                             rawIoRefused.c_str());
        }
        if (error == ENOENT) {
            return translated("/dev/port does not exist: this kernel is built without it. Use "
                              "ppdev instead.");
        }
        return formatted(translated("Cannot open /dev/port: %s."), systemError(error).c_str());
    case Step::DevPortTransfer:
        // 0 is not an errno but the mark for a transfer that moved no byte. It needs its own text,
        // since systemError(0) would describe success.
        if (error == 0) {
            return formatted(translated("%s moved no byte: the kernel gives no access to this "
                                        "port."),
                             subject.c_str());
        }
        if (error == EPERM || error == EACCES) {
            // Takes the general advice directly, as devPortTransferFailed() passes no lockdown
            // mode.
            return formatted(translated("%s was refused. %s"), subject.c_str(), needsRawIo());
        }
        return formatted(translated("%s failed: %s."), subject.c_str(), systemError(error).c_str());
    }
    // Each Step listed in the switch returns from its case, so this line serves only a value
    // without one. A new Step lands here, with plain text and no advice, until it gets a case.
    return formatted(translated("%s: %s."), subject.c_str(), systemError(error).c_str());
}

// Builds the subject from a whole phrase per transfer, so that a translation can order its words
// freely. WriteData on /dev/parport0 becomes "Writing data to /dev/parport0", to which explain()
// adds the failure and its cause.
std::string FaultMessages::parportTransferFailed(Transfer transfer, const std::string& subject,
                                                 int error)
{
    // Each Transfer must set this in the switch, because it is used as a format string below. A
    // new value needs its case, with one %s for the node.
    const char* what = nullptr;
    switch (transfer) {
    case Transfer::WriteData:
        what = translated("Writing data to %s");
        break;
    case Transfer::WriteControl:
        what = translated("Writing control to %s");
        break;
    case Transfer::SetDataDirection:
        what = translated("Setting the data direction of %s");
        break;
    case Transfer::ReadData:
        what = translated("Reading data from %s");
        break;
    case Transfer::ReadStatus:
        what = translated("Reading status from %s");
        break;
    case Transfer::ReadControl:
        what = translated("Reading control from %s");
        break;
    case Transfer::WriteStatus:
        what = translated("Writing status to %s");
        break;
    }
    return explain(Step::ParportTransfer, formatted(what, subject.c_str()), error);
}

// Names the port in decimal and passes error on unchanged, so that explain() can still tell 0 from
// an errno. A read of 888 with error 0 gives "Reading port 888 through /dev/port moved no byte",
// followed by the reason.
std::string FaultMessages::devPortTransferFailed(Direction direction, int address, int error)
{
    const std::string subject =
        direction == Direction::Write
            ? formatted(translated("Writing port %d through /dev/port"), address)
            : formatted(translated("Reading port %d through /dev/port"), address);
    return explain(Step::DevPortTransfer, subject, error);
}

// Checks the drivers from the bottom layer up and returns at the first thing that is not in order.
// The order matters, as each later text takes the earlier conditions as met: the second, for
// example, says that parport is loaded.
std::string FaultMessages::noParportRegistered(const std::string& evidence,
                                               const KernelState& state)
{
    if (!state.parportLoaded) {
        return formatted(translated("There is no /dev/parport*: no parallel port is registered "
                                    "with the kernel %s, and its parallel-port drivers are not "
                                    "loaded. Load them with sudo modprobe parport_pc and sudo "
                                    "modprobe ppdev, or this machine has no parallel port at "
                                    "0x378."),
                         evidence.c_str());
    }
    if (!state.parportPcLoaded) {
        return formatted(translated("There is no /dev/parport*: no parallel port is registered "
                                    "with the kernel %s. Its parport module is loaded, but not "
                                    "parport_pc, the driver of ports on the mainboard and of "
                                    "most PCI cards: load it with sudo modprobe parport_pc (and "
                                    "sudo modprobe ppdev)."),
                         evidence.c_str());
    }
    // For pnpDevice "00:00" with pnpBound false this holds. The device name then goes in twice,
    // once in the finding and once in the command that binds it again.
    if (state.unbound()) {
        const char* device = state.pnpDevice.c_str();
        return formatted(translated("There is no /dev/parport*: no parallel port is registered "
                                    "with the kernel %s. Its driver parport_pc is loaded but does "
                                    "not serve the port at 0x378: the port's PnP device %s is "
                                    "bound to no driver. Give it back with echo -n %s | sudo tee "
                                    "/sys/bus/pnp/drivers/parport_pc/bind, or reload the driver "
                                    "with sudo modprobe -r parport_pc && sudo modprobe "
                                    "parport_pc."),
                         evidence.c_str(), device, device);
    }
    // What remains is both drivers loaded and either no PnP device known at 0x378 or one that is
    // bound. Rebinding is therefore not the main advice; the BIOS setup and other addresses come
    // first.
    return formatted(translated("There is no /dev/parport*: no parallel port is registered with "
                                "the kernel %s, although its driver parport_pc is loaded: the "
                                "driver found no port. Check that the port is enabled in the "
                                "BIOS setup, and try another mode for it there (SPP, or ECP and "
                                "EPP). For a port at another address, load the driver with that "
                                "address, e.g. sudo modprobe -r parport_pc && sudo modprobe "
                                "parport_pc io=0x3bc; a port taken from the driver is given back "
                                "under /sys/bus/pnp/drivers/parport_pc/bind."),
                     evidence.c_str());
}

// The words "as said above" need the text of noParportRegistered() earlier in the same report,
// because the commands for giving the port back stand there and not here.
std::string FaultMessages::portUnbound()
{
    return translated("not tried: the parallel-port driver parport_pc is loaded but does not "
                      "serve the port at 0x378, so someone took the port from the kernel, maybe "
                      "on purpose. Give it back as said above, or set PORTIO_BACKEND=direct to "
                      "go round the kernel all the same.");
}

// Shows each port in both notations, since users meet both: a port named parport0 with base 888
// reads "parport0 at 0x378 (888)". The wanted address is shown the same way.
std::string FaultMessages::noParportAt(std::uint16_t base, const std::vector<RegisteredPort>& ports)
{
    std::string list;
    for (const RegisteredPort& port : ports) {
        list +=
            (list.empty() ? "" : ", ") + formatted(translated("%s at %s (%ld)"), port.name.c_str(),
                                                   hex(port.base).c_str(), port.base);
    }
    // An empty list would leave a hole in the sentence, so fixed words take its place.
    return formatted(translated("No parallel port of the kernel is at %s (%d); it has %s. To "
                                "test another port, name its node with "
                                "PORTIO_DEVICE=/dev/parportN."),
                     hex(base).c_str(), base,
                     list.empty() ? translated("none at all") : list.c_str());
}

std::string FaultMessages::unreadableBaseAddress(const std::string& path, const std::string& text)
{
    return formatted(translated("Cannot make sense of %s (\"%s\"): it should start with the "
                                "port's base address in decimal."),
                     path.c_str(), text.c_str());
}

// Depends on the build alone and not on errno or privilege, so DirectBackend::open() can return it
// before making a system call.
std::string FaultMessages::directUnavailable()
{
    return translated("Direct port access exists only on x86 PCs, and this build is for another "
                      "processor. Use ppdev instead.");
}

// Starts in lower case, like the other "not tried" texts, because it is worded to follow a way's
// label and a colon in openFailure().
std::string FaultMessages::noPortReported()
{
    return translated("not tried: the system reports no parallel port at 0x378 (no PnP device "
                      "PNP0400 or PNP0401 with io 0x378, and no 0378 in /proc/ioports). Without a "
                      "port there, direct access would read numbers that mean nothing.");
}

// Takes the setting as the user gave it, so it goes through shownPath() here. Functions with a
// subject parameter put that in unchanged and expect it ready for display.
std::string FaultMessages::deviceNamed(const std::string& device)
{
    return formatted(translated("not tried: PORTIO_DEVICE=%s names a ppdev node, so only ppdev "
                                "serves it."),
                     shownPath(device).c_str());
}

// Goes from the surest knowledge to the least: lp registered on the port, another device
// registered, lp merely loaded, nothing known. The order decides mixed cases: with "lp" and
// "ppdev0" both listed, the advice is to unload lp.
std::string FaultMessages::claimRefused(const std::string& subject, const std::string& node,
                                        const PortUsers& users)
{
    // Uses node and not subject, because subject may carry a remark such as the one nodeAtBase()
    // adds, which would spoil the command. fuser finds processes, not kernel drivers, so the lp
    // case below does without it.
    const std::string fuser = "sudo fuser -v " + node;
    if (listsLp(users)) {
        return formatted(translated("Cannot claim %s for this program alone: the lp printer "
                                    "driver holds the port (the kernel lists %s). Unload it with "
                                    "sudo rmmod lp (blacklist it to keep it unloaded), then start "
                                    "again."),
                         subject.c_str(), listed(users).c_str());
    }
    // lp is ruled out by now, so the devices listed belong to someone else and fuser is the way to
    // find them.
    if (!users.devices.empty()) {
        return formatted(translated("Cannot claim %s: another program has the port (the kernel "
                                    "lists %s). Find it with %s, close it, then start again."),
                         subject.c_str(), listed(users).c_str(), fuser.c_str());
    }
    // The kernel lists no device here, so a loaded lp is only a suspect. The text therefore offers
    // both remedies instead of naming lp as the holder.
    if (users.lpLoaded) {
        return formatted(translated("Cannot claim %s: another program or driver holds the port, "
                                    "and the kernel does not say which. The lp printer driver is "
                                    "loaded: unload it with sudo rmmod lp, or find the program "
                                    "with %s; then start again."),
                         subject.c_str(), fuser.c_str());
    }
    return formatted(translated("Cannot claim %s: another program has the port. Find it with %s, "
                                "close it, then start again."),
                     subject.c_str(), fuser.c_str());
}

// Sends the reader to "the ppdev problem above", so the failed ppdev attempt must come before this
// one in the list given to openFailure().
std::string FaultMessages::kernelServesPort(const std::string& node)
{
    return formatted(translated("not tried: the kernel serves this port through %s, and going "
                                "round its claim could disturb whoever holds the port. Solve the "
                                "ppdev problem above."),
                     node.c_str());
}

// Needs at least one device in users, or the sentence would name nobody. Unlike claimRefused() it
// also says to load ppdev, because it is meant for a port that has users while ppdev is absent.
std::string FaultMessages::portInUse(const PortUsers& users)
{
    if (listsLp(users)) {
        return formatted(translated("not tried: the lp printer driver holds the port (the kernel "
                                    "lists %s), and going round it could spoil its printing. "
                                    "Unload it with sudo rmmod lp (blacklist it to keep it "
                                    "unloaded), and load ppdev with sudo modprobe ppdev."),
                         listed(users).c_str());
    }
    return formatted(translated("not tried: the kernel lists %s as using the port, and going "
                                "round it could disturb that user. Free the port, and load ppdev "
                                "with sudo modprobe ppdev."),
                     listed(users).c_str());
}

// The result is meant as the subject of other messages. Base 632 on /dev/parport1 gives
// "/dev/parport1 (its port is at 0x278, not 0x378)"; the second address is fixed text, so call
// this only for a base other than 888.
std::string FaultMessages::nodeAtBase(const std::string& node, long base)
{
    return formatted(translated("%s (its port is at %s, not 0x378)"), node.c_str(),
                     hex(base).c_str());
}

// Writes a heading, one "- label: outcome" line per attempt in the order given, and the simulator
// hint. The order must be that of the attempts, since outcomes may point to lines above. An empty
// list leaves just the heading and the hint.
std::string FaultMessages::openFailure(const std::vector<Attempt>& attempts)
{
    std::string text = translated("The parallel port could not be opened. Tried:");
    for (const Attempt& attempt : attempts) {
        // way is null in a fresh Attempt and is followed here without a test, so whoever fills the
        // list must set it, and the Way must still exist at this point.
        text += "\n- " + std::string(attempt.way->label()) + ": " + attempt.outcome;
    }
    text += "\n";
    text += translated("To try the tool without hardware, start it with PORTIO_BACKEND=sim.");
    return text;
}

// An unknown base leaves the address out instead of showing a made-up one. With 888 the line ends
// in "/dev/parport0 (0x378)", without a base in "/dev/parport0".
std::string FaultMessages::wayPpdev(const std::string& node, std::optional<long> base)
{
    if (!base) {
        return formatted(translated("Port: ppdev, %s"), node.c_str());
    }
    return formatted(translated("Port: ppdev, %s (%s)"), node.c_str(), hex(*base).c_str());
}

// The address is spelled out in the text, here and in wayDevPort(), and is not taken from
// PortBase. A change of the port range has to be carried into these strings by hand.
std::string FaultMessages::wayDirect()
{
    return translated("Port: direct I/O at 0x378 (bypasses the kernel's drivers)");
}

std::string FaultMessages::wayDevPort()
{
    return translated("Port: /dev/port at 0x378 (bypasses the kernel's drivers)");
}

std::string FaultMessages::waySimulated()
{
    return translated("Port: simulated — no hardware");
}

// Takes an int, so a negative number or one too large for a port is shown as it was asked for. The
// text states that nothing was read or written, so the address must be checked before any
// transfer.
std::string FaultMessages::refusedAddress(int address)
{
    return formatted(translated("Port address %d is not served: this library reaches only 888 "
                                "(data), 889 (status) and 890 (control). Nothing was read or "
                                "written."),
                     address);
}

std::string FaultMessages::unknownBackend(const std::string& value,
                                          const std::vector<std::string>& accepted)
{
    // "a, b or c".
    std::string list;
    // Grows the list from the left. For ppdev, direct and sim it is "ppdev", then "ppdev, direct",
    // then "ppdev, direct or sim". With no values it stays empty.
    for (std::size_t i = 0; i < accepted.size(); ++i) {
        // Tested before the case for the last value, so that a single value stands alone without
        // an "or".
        if (i == 0) {
            list = accepted[i];
        } else if (i + 1 < accepted.size()) {
            list += ", " + accepted[i];
        } else {
            // Wraps the list so far as the first part of the phrase, which lets a translation
            // change the joining word. formatted() finishes its result before list is replaced.
            list = formatted(translated("%s or %s"), list.c_str(), accepted[i].c_str());
        }
    }
    return formatted(translated("PORTIO_BACKEND=%s is not known. Use %s, or leave it unset for "
                                "auto."),
                     shownValue(value).c_str(), list.c_str());
}

// Reports two settings that contradict each other and offers both ways out. Each goes through the
// display helper for its kind, a path or a plain value.
std::string FaultMessages::deviceWithoutPpdev(const std::string& device, const std::string& backend)
{
    return formatted(translated("PORTIO_DEVICE=%s names a ppdev node, but PORTIO_BACKEND=%s does "
                                "not use one. Unset PORTIO_DEVICE, or use PORTIO_BACKEND=ppdev."),
                     shownPath(device).c_str(), shownValue(backend).c_str());
}

// Works in two steps: the file type becomes a noun phrase, which then goes into one of two
// sentences. It does not test whether the node belongs to ppdev; the caller must have settled
// that.
std::string FaultMessages::notPpdevNode(const std::string& subject, bool named, unsigned mode,
                                        unsigned major)
{
    std::string what;
    // The mask drops the permission bits and leaves the file type: mode 0100644 becomes S_IFREG,
    // so the phrase is "a regular file".
    switch (mode & S_IFMT) {
    case S_IFCHR:
        // major matters in this case alone, where it helps to identify the driver that owns the
        // node.
        what = formatted(translated("a character device of another driver (major %u)"), major);
        break;
    case S_IFBLK:
        what = translated("a block device");
        break;
    case S_IFREG:
        what = translated("a regular file");
        break;
    case S_IFDIR:
        what = translated("a directory");
        break;
    case S_IFIFO:
        what = translated("a FIFO");
        break;
    case S_IFSOCK:
        what = translated("a socket");
        break;
    default:
        // Keeps the sentence whole for a file type without a case above.
        what = translated("not a device");
        break;
    }
    // For a node the user chose, the message names the setting to correct.
    if (named) {
        return formatted(translated("%s, named by PORTIO_DEVICE, is not a parallel-port (ppdev) "
                                    "device: it is %s. ls /dev/parport* lists them."),
                         subject.c_str(), what.c_str());
    }
    return formatted(translated("%s is not a parallel-port (ppdev) device: it is %s. ls "
                                "/dev/parport* lists them."),
                     subject.c_str(), what.c_str());
}

std::string FaultMessages::traceNotOpened(const std::string& path, int error)
{
    return formatted(translated("Cannot open the trace file %s named by PORTIO_TRACE: %s. Name a "
                                "file that can be written, or unset PORTIO_TRACE."),
                     shownPath(path).c_str(), systemError(error).c_str());
}

// Separate from traceNotOpened() because the remedy differs: a FIFO opened for writing without
// blocking fails with ENXIO while it has no reader, and the system's text for that would not tell
// the user to start one.
std::string FaultMessages::traceFifoUnread(const std::string& path)
{
    return formatted(translated("The trace file %s named by PORTIO_TRACE is a FIFO that nothing "
                                "reads. Start the program that reads it first, or name a regular "
                                "file."),
                     shownPath(path).c_str());
}

// Says that the port call was carried out, so use it only after the transfer has succeeded. The
// caller then knows that the trace lacks a line and that the byte need not be sent again.
std::string FaultMessages::traceNotWritten(const std::string& path, int error)
{
    // EPIPE means that the reading end has been closed, which the text says in plain words with
    // the system's wording in brackets. Other errors show the system's wording alone.
    const std::string why = error == EPIPE ? formatted(translated("nothing reads it any more (%s)"),
                                                       systemError(error).c_str())
                                           : systemError(error);
    return formatted(translated("The port call was carried out, but its line could not be added "
                                "to the trace file %s: %s."),
                     shownPath(path).c_str(), why.c_str());
}

} // namespace portio
