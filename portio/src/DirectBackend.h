#pragma once

#include "Backend.h"
#include "SystemCalls.h"

namespace portio {

// The port instructions, after ioperm grants ports 888 to 890 (x86; root or CAP_SYS_RAWIO).
// Only the granting thread may use them: the library is called from one thread.
class DirectBackend : public Backend {
public:
    explicit DirectBackend(SystemCalls& system) : m_system(system) {}

    Fault open() override;
    Fault write(Register reg, std::uint8_t value) override;
    Fault read(Register reg, std::uint8_t& value) override;
    std::string way() const override;

private:
    SystemCalls& m_system;
};

} // namespace portio
