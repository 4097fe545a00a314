#include "BackendChoice.h"

#include "DevPortBackend.h"
#include "DirectBackend.h"
#include "FaultMessages.h"
#include "PortDiscovery.h"
#include "PpdevBackend.h"
#include "SimulatedBackend.h"
#include "Translation.h"

#include <vector>

namespace portio {

namespace {

const char* const PpdevLabel = "ppdev";
// Translated where the attempts are listed.
const char* const DirectLabel = N_("direct I/O");
const char* const DevPortLabel = "/dev/port";

// The backend if it opened; otherwise null, with why noted among the attempts.
std::unique_ptr<Backend> attempt(std::unique_ptr<Backend> backend, const char* label,
                                 std::vector<FaultMessages::Attempt>& attempts)
{
    if (Fault fault = backend->open()) {
        attempts.push_back({label, *fault});
        return nullptr;
    }
    return backend;
}

} // namespace

std::unique_ptr<Backend> BackendChoice::open(const Settings& settings, SystemCalls& system,
                                             std::string& failure)
{
    std::vector<FaultMessages::Attempt> attempts;
    std::unique_ptr<Backend> backend;
    switch (settings.backend) {
    case Settings::Choice::Sim:
        backend = attempt(std::make_unique<SimulatedBackend>(), N_("simulator"), attempts);
        break;
    case Settings::Choice::Ppdev:
        backend =
            attempt(std::make_unique<PpdevBackend>(system, settings.device), PpdevLabel, attempts);
        break;
    case Settings::Choice::Direct:
        backend = attempt(std::make_unique<DirectBackend>(system), DirectLabel, attempts);
        break;
    case Settings::Choice::DevPort:
        backend = attempt(std::make_unique<DevPortBackend>(system), DevPortLabel, attempts);
        break;
    case Settings::Choice::Auto:
        backend =
            attempt(std::make_unique<PpdevBackend>(system, settings.device), PpdevLabel, attempts);
        if (backend) {
            break;
        }
        if (!settings.device.empty()) {
            attempts.push_back({DirectLabel, FaultMessages::deviceNamed(settings.device)});
            attempts.push_back({DevPortLabel, FaultMessages::deviceNamed(settings.device)});
            break;
        }
        if (!PortDiscovery(system).reportsPort(PortBase)) {
            attempts.push_back({DirectLabel, FaultMessages::noPortReported()});
            attempts.push_back({DevPortLabel, FaultMessages::noPortReported()});
            break;
        }
        backend = attempt(std::make_unique<DirectBackend>(system), DirectLabel, attempts);
        if (!backend) {
            backend = attempt(std::make_unique<DevPortBackend>(system), DevPortLabel, attempts);
        }
        break;
    }
    if (!backend) {
        failure = FaultMessages::openFailure(attempts);
    }
    return backend;
}

} // namespace portio
