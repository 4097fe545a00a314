#include "BackendChoice.h"

#include "FaultMessages.h"
#include "PortDiscovery.h"
#include "PpdevBackend.h"

#include <vector>

namespace portio {

namespace {

// The way's backend if it opened; otherwise null, with why noted among the attempts.
std::unique_ptr<Backend> attempt(const Way& way, const Settings& settings, SystemCalls& system,
                                 std::vector<FaultMessages::Attempt>& attempts)
{
    std::unique_ptr<Backend> backend = way.create(system, settings.device);
    if (Fault fault = backend->open()) {
        attempts.push_back({&way, *fault});
        return nullptr;
    }
    return backend;
}

// Why auto must not try a raw way after ppdev failed; empty when it may. The raw ways reach the
// registers whoever holds the port, so they are tried only where the kernel does not manage it.
std::string rawWaysBarred(const Settings& settings, SystemCalls& system, const PpdevBackend& ppdev)
{
    if (!settings.device.empty()) {
        return FaultMessages::deviceNamed(settings.device);
    }
    switch (ppdev.reach()) {
    case PpdevBackend::Reach::Node:
        return FaultMessages::kernelServesPort(ppdev.node());
    case PpdevBackend::Reach::NoNode: {
        const FaultMessages::PortUsers users = PortDiscovery(system).usersOf(ppdev.node());
        if (!users.devices.empty()) {
            return FaultMessages::portInUse(users);
        }
        break;
    }
    case PpdevBackend::Reach::NoPort:
        // The kernel's driver is there and lets go of this port: someone took it from the kernel.
        if (PortDiscovery(system).kernelState(PortBase).unbound()) {
            return FaultMessages::portUnbound();
        }
        break;
    }
    if (!PortDiscovery(system).reportsPort(PortBase)) {
        return FaultMessages::noPortReported();
    }
    return {};
}

std::unique_ptr<Backend> openAuto(const Settings& settings, SystemCalls& system,
                                  std::vector<FaultMessages::Attempt>& attempts)
{
    // ppdev's own type: how far its open got decides whether the raw ways may be tried.
    auto ppdev = std::make_unique<PpdevBackend>(system, settings.device);
    const Fault fault = ppdev->open();
    if (!fault) {
        return ppdev;
    }
    attempts.push_back({&Way::Ppdev, *fault});
    if (const std::string barred = rawWaysBarred(settings, system, *ppdev); !barred.empty()) {
        attempts.push_back({&Way::Direct, barred});
        attempts.push_back({&Way::DevPort, barred});
        return nullptr;
    }
    std::unique_ptr<Backend> backend = attempt(Way::Direct, settings, system, attempts);
    if (!backend) {
        backend = attempt(Way::DevPort, settings, system, attempts);
    }
    return backend;
}

} // namespace

std::unique_ptr<Backend> BackendChoice::open(const Settings& settings, SystemCalls& system,
                                             std::string& failure)
{
    std::vector<FaultMessages::Attempt> attempts;
    std::unique_ptr<Backend> backend = settings.backend != nullptr
                                           ? attempt(*settings.backend, settings, system, attempts)
                                           : openAuto(settings, system, attempts);
    if (!backend) {
        failure = FaultMessages::openFailure(attempts);
    }
    return backend;
}

} // namespace portio
