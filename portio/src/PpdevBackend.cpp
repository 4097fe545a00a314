#include "PpdevBackend.h"

#include "FaultMessages.h"
#include "PortDiscovery.h"
#include "ShownValue.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/major.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utility>

namespace portio {

PpdevBackend::PpdevBackend(SystemCalls& system, std::string device)
    : m_system(system), m_node(std::move(device))
{
}

PpdevBackend::~PpdevBackend()
{
    if (m_fd >= 0) {
        m_system.ioctl(m_fd, PPRELEASE, nullptr);
        m_system.close(m_fd);
    }
}

Fault PpdevBackend::open()
{
    PortDiscovery discovery(m_system);
    const bool named = !m_node.empty();
    // The node as messages name it: quoted and escaped where the user named it.
    std::string shownNode;
    std::optional<long> base = PortBase;
    if (named) {
        shownNode = shownPath(m_node);
        // A node that is not the port at 0x378 says so in every message about it.
        base = discovery.baseOf(m_node);
        m_subject =
            base && *base != PortBase ? FaultMessages::nodeAtBase(shownNode, *base) : shownNode;
    } else {
        if (Fault fault = discovery.findParport(PortBase, m_node)) {
            return fault;
        }
        shownNode = m_node;
        m_subject = m_node;
    }
    // Before opening: a node of another driver (a serial port, a tape) could act on its open
    // alone, and one that is no device at all would only fail at the first ioctl.
    struct stat info {};
    if (m_system.stat(m_node, info) == 0 &&
        (!S_ISCHR(info.st_mode) || major(info.st_rdev) != PP_MAJOR)) {
        m_reach = Reach::Node;
        return FaultMessages::notPpdevNode(m_subject, named, info.st_mode, major(info.st_rdev));
    }
    const int fd = m_system.open(m_node, O_RDWR);
    if (fd < 0) {
        m_reach = -fd == ENOENT ? Reach::NoNode : Reach::Node;
        return FaultMessages::explain(named ? FaultMessages::Step::OpenNamedParport
                                            : FaultMessages::Step::OpenParport,
                                      m_subject, -fd);
    }
    m_reach = Reach::Node;
    // Exclusive: the lp driver must not print between the tester's writes, and a claim that
    // cannot be exclusive fails at once (ENXIO) instead of waiting for the other driver.
    int result = m_system.ioctl(fd, PPEXCL, nullptr);
    if (result >= 0) {
        result = m_system.ioctl(fd, PPCLAIM, nullptr);
    }
    if (result < 0) {
        m_system.close(fd);
        if (-result == ENXIO || -result == EBUSY) {
            return FaultMessages::claimRefused(m_subject, shownNode, discovery.usersOf(m_node));
        }
        return FaultMessages::explain(FaultMessages::Step::ClaimParport, m_subject, -result);
    }
    m_fd = fd;
    m_way = FaultMessages::wayPpdev(shownNode, base);
    return std::nullopt;
}

std::string PpdevBackend::way() const
{
    return m_way;
}

Fault PpdevBackend::gone(FaultMessages::Transfer transfer)
{
    if (!m_gone) {
        unsigned int modes = 0;
        m_gone = m_system.ioctl(m_fd, PPGETMODES, &modes) == -ENODEV;
    }
    if (m_gone) {
        return FaultMessages::parportTransferFailed(transfer, m_subject, ENODEV);
    }
    return std::nullopt;
}

Fault PpdevBackend::control(unsigned long request, void* argument, FaultMessages::Transfer transfer)
{
    const int result = m_system.ioctl(m_fd, request, argument);
    if (result < 0) {
        return FaultMessages::parportTransferFailed(transfer, m_subject, -result);
    }
    return std::nullopt;
}

Fault PpdevBackend::write(Register reg, std::uint8_t value)
{
    using Transfer = FaultMessages::Transfer;
    if (!m_gone) {
        if (Fault fault = writeRegister(reg, value)) {
            return fault;
        }
    }
    return gone(reg == Register::Data      ? Transfer::WriteData
                : reg == Register::Control ? Transfer::WriteControl
                                           : Transfer::WriteStatus);
}

Fault PpdevBackend::read(Register reg, std::uint8_t& value)
{
    using Transfer = FaultMessages::Transfer;
    if (!m_gone) {
        if (Fault fault = readRegister(reg, value)) {
            return fault;
        }
    }
    return gone(reg == Register::Data      ? Transfer::ReadData
                : reg == Register::Control ? Transfer::ReadControl
                                           : Transfer::ReadStatus);
}

Fault PpdevBackend::writeRegister(Register reg, std::uint8_t value)
{
    switch (reg) {
    case Register::Data:
        return control(PPWDATA, &value, FaultMessages::Transfer::WriteData);
    case Register::Status:
        return std::nullopt;
    case Register::Control: {
        // PPWCONTROL never switches the lines back to output, so the direction goes through
        // PPDATADIR both ways.
        std::uint8_t lines = value & ControlLineBits;
        if (Fault fault = control(PPWCONTROL, &lines, FaultMessages::Transfer::WriteControl)) {
            return fault;
        }
        int reverse = (value & DirectionBit) != 0 ? 1 : 0;
        if (Fault fault = control(PPDATADIR, &reverse, FaultMessages::Transfer::SetDataDirection)) {
            return fault;
        }
        m_reverse = reverse != 0;
        return std::nullopt;
    }
    }
    return std::nullopt;
}

Fault PpdevBackend::readRegister(Register reg, std::uint8_t& value)
{
    switch (reg) {
    case Register::Data:
        return control(PPRDATA, &value, FaultMessages::Transfer::ReadData);
    case Register::Status:
        return control(PPRSTATUS, &value, FaultMessages::Transfer::ReadStatus);
    case Register::Control: {
        std::uint8_t lines = 0;
        if (Fault fault = control(PPRCONTROL, &lines, FaultMessages::Transfer::ReadControl)) {
            return fault;
        }
        value =
            static_cast<std::uint8_t>((lines & ControlLineBits) | (m_reverse ? DirectionBit : 0));
        return std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace portio
