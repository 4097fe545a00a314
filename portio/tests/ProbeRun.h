#pragma once

#include <optional>
#include <string>
#include <vector>

// Runs portio_probe on the built port library in a child process whose environment holds only
// the given variables, and reads back what each call did.
class ProbeRun {
public:
    struct Call {
        std::string direction; // "out" or "in"
        int port = 0;
        int value = 0; // the value passed, or the value returned
        std::optional<std::string> fault;
    };

    // calls: "out:PORT:VALUE" or "in:PORT". Throws when the probe itself fails.
    static std::vector<Call> run(const std::vector<std::string>& environment,
                                 const std::vector<std::string>& calls);
};
