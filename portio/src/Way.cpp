#include "Way.h"

#include "DevPortBackend.h"
#include "DirectBackend.h"
#include "PpdevBackend.h"
#include "SimulatedBackend.h"
#include "Translation.h"

#include <array>

namespace portio {

constinit const Way Way::Ppdev{
    "ppdev",
    [] { return "ppdev"; },
    [](SystemCalls& system, const std::string& device) -> std::unique_ptr<Backend> {
        return std::make_unique<PpdevBackend>(system, device);
    },
    true,
};

constinit const Way Way::Direct{
    "direct",
    [] { return translated("direct I/O"); },
    [](SystemCalls& system, const std::string&) -> std::unique_ptr<Backend> {
        return std::make_unique<DirectBackend>(system);
    },
    false,
};

constinit const Way Way::DevPort{
    "devport",
    [] { return "/dev/port"; },
    [](SystemCalls& system, const std::string&) -> std::unique_ptr<Backend> {
        return std::make_unique<DevPortBackend>(system);
    },
    false,
};

constinit const Way Way::Simulator{
    "sim",
    [] { return translated("simulator"); },
    [](SystemCalls&, const std::string&) -> std::unique_ptr<Backend> {
        return std::make_unique<SimulatedBackend>();
    },
    false,
};

std::span<const Way* const> Way::all()
{
    static constexpr std::array Ways{&Ppdev, &Direct, &DevPort, &Simulator};
    return Ways;
}

} // namespace portio
