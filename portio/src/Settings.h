#pragma once

#include "Backend.h"

#include <functional>
#include <string>

namespace portio {

// The library's own settings, from the environment: PORTIO_BACKEND, PORTIO_DEVICE and
// PORTIO_TRACE. An empty value counts as unset.
class Settings {
public:
    enum class Choice { Auto, Ppdev, Direct, DevPort, Sim };
    using Lookup = std::function<const char*(const char* name)>;

    // Empty when the environment makes sense; otherwise what is wrong with it.
    static Fault read(const Lookup& lookup, Settings& settings);

    static const char* nameOf(Choice choice);

    Choice backend = Choice::Auto;
    std::string device; // the ppdev node to use instead of the one at 888
    std::string trace;  // the file that logs each port call
};

} // namespace portio
