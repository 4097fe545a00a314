#pragma once

#include "Backend.h"
#include "FaultMessages.h"
#include "SystemCalls.h"

namespace portio {

// /dev/port, whose file offset is the port number: one byte per transfer (root or
// CAP_SYS_RAWIO; refused under kernel lockdown).
class DevPortBackend : public Backend {
public:
    explicit DevPortBackend(SystemCalls& system) : m_system(system) {}
    ~DevPortBackend() override;
    DevPortBackend(const DevPortBackend&) = delete;
    DevPortBackend& operator=(const DevPortBackend&) = delete;

    Fault open() override;
    Fault write(Register reg, std::uint8_t value) override;
    Fault read(Register reg, std::uint8_t& value) override;
    std::string way() const override;

private:
    static Fault check(long count, FaultMessages::Direction direction, Register reg);

    SystemCalls& m_system;
    int m_fd = -1;
};

} // namespace portio
