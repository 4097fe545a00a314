#include "Settings.h"

#include "FaultMessages.h"

#include <vector>

namespace portio {

namespace {

std::string valueOf(const Settings::Lookup& lookup, const char* name)
{
    const char* value = lookup(name);
    return value != nullptr ? value : "";
}

} // namespace

Fault Settings::read(const Lookup& lookup, Settings& settings)
{
    settings = Settings{};
    const std::string backend = valueOf(lookup, "PORTIO_BACKEND");
    if (!backend.empty() && backend != AutoSetting) {
        std::vector<std::string> accepted{AutoSetting};
        for (const Way* way : Way::all()) {
            if (backend == way->setting) {
                settings.backend = way;
            }
            accepted.emplace_back(way->setting);
        }
        if (settings.backend == nullptr) {
            return FaultMessages::unknownBackend(backend, accepted);
        }
    }
    settings.device = valueOf(lookup, "PORTIO_DEVICE");
    settings.trace = valueOf(lookup, "PORTIO_TRACE");
    // A named node is a particular port: serving 0x378 or the model instead would test
    // something other than what the user asked for.
    if (!settings.device.empty() && settings.backend != nullptr && !settings.backend->takesDevice) {
        return FaultMessages::deviceWithoutPpdev(settings.device, backend);
    }
    return std::nullopt;
}

} // namespace portio
