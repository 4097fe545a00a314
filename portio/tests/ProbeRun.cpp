#include "ProbeRun.h"

#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string unescaped(const std::string& text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            result += text[i + 1] == 'n' ? '\n' : text[i + 1];
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

std::vector<ProbeRun::Call> ProbeRun::run(const std::vector<std::string>& environment,
                                          const std::vector<std::string>& calls)
{
    std::vector<std::string> arguments{PORTIO_PROBE, PORTIO_LIBRARY};
    arguments.insert(arguments.end(), calls.begin(), calls.end());
    std::vector<std::string> variables = environment;
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(variables);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, PORTIO_PROBE, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start " PORTIO_PROBE);
    }
    std::string output;
    char buffer[4096];
    for (ssize_t count; (count = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(count));
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("portio_probe failed; it printed: " + output);
    }

    std::vector<Call> result;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Call call;
        std::string fault;
        fields >> call.direction >> call.port >> call.value >> std::ws;
        std::getline(fields, fault);
        if (fault != "-") {
            call.fault = unescaped(fault);
        }
        result.push_back(call);
    }
    if (result.size() != calls.size()) {
        throw std::runtime_error("portio_probe answered " + std::to_string(result.size()) + " of " +
                                 std::to_string(calls.size()) + " calls: " + output);
    }
    return result;
}
