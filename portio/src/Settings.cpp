#include "Settings.h"

#include "FaultMessages.h"

#include <array>
#include <utility>

namespace portio {

namespace {

constexpr std::array<std::pair<const char*, Settings::Choice>, 5> Choices{{
    {"auto", Settings::Choice::Auto},
    {"ppdev", Settings::Choice::Ppdev},
    {"direct", Settings::Choice::Direct},
    {"devport", Settings::Choice::DevPort},
    {"sim", Settings::Choice::Sim},
}};

std::string valueOf(const Settings::Lookup& lookup, const char* name)
{
    const char* value = lookup(name);
    return value != nullptr ? value : "";
}

} // namespace

const char* Settings::nameOf(Choice choice)
{
    for (const auto& [name, value] : Choices) {
        if (value == choice) {
            return name;
        }
    }
    return "?";
}

Fault Settings::read(const Lookup& lookup, Settings& settings)
{
    settings = Settings{};
    const std::string backend = valueOf(lookup, "PORTIO_BACKEND");
    if (!backend.empty()) {
        bool known = false;
        for (const auto& [name, value] : Choices) {
            if (backend == name) {
                settings.backend = value;
                known = true;
            }
        }
        if (!known) {
            return FaultMessages::unknownBackend(backend);
        }
    }
    settings.device = valueOf(lookup, "PORTIO_DEVICE");
    settings.trace = valueOf(lookup, "PORTIO_TRACE");
    // A named node is a particular port: serving 0x378 or the model instead would test
    // something other than what the user asked for.
    if (!settings.device.empty() && settings.backend != Choice::Auto &&
        settings.backend != Choice::Ppdev) {
        return FaultMessages::deviceWithoutPpdev(settings.device, backend);
    }
    return std::nullopt;
}

} // namespace portio
