#pragma once

#include "Backend.h"
#include "SystemCalls.h"

#include <memory>
#include <span>
#include <string>

namespace portio {

// One way to the port, and the table of them all: how PORTIO_BACKEND names it, how messages
// name it, how its backend is made, and whether it serves the node PORTIO_DEVICE names.
struct Way {
    const char* setting;    // the value of PORTIO_BACKEND that chooses it
    const char* (*label)(); // how the list of attempts names it, in the user's language
    // Its backend, not yet opened. device: PORTIO_DEVICE, empty when unset.
    std::unique_ptr<Backend> (*create)(SystemCalls& system, const std::string& device);
    bool takesDevice; // PORTIO_DEVICE names the node it opens

    static const Way Ppdev;
    static const Way Direct;
    static const Way DevPort;
    static const Way Simulator;
    // Every way, in the order messages list the accepted settings.
    static std::span<const Way* const> all();
};

} // namespace portio
