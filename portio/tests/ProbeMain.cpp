// portio_probe LIBRARY CALL...: loads the port library and makes the calls, each "out:PORT:VALUE"
// or "in:PORT", in a process of its own, so that the library reads the environment afresh.
// Prints one line per call: "out PORT VALUE FAULT" or "in PORT RESULT FAULT", where FAULT is
// "-" or the library's fault text with backslashes and newlines escaped.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

using Out32 = void (*)(std::int16_t, std::int16_t);
using Inp32 = std::int16_t (*)(std::int16_t);
using PortIoFault = const char* (*)();

std::string escaped(const char* text)
{
    if (text == nullptr) {
        return "-";
    }
    std::string result;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\\') {
            result += "\\\\";
        } else if (*c == '\n') {
            result += "\\n";
        } else {
            result += *c;
        }
    }
    return result;
}

std::int16_t number(const std::string& text)
{
    return static_cast<std::int16_t>(std::stoi(text));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: portio_probe LIBRARY CALL...\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "portio_probe: %s\n", dlerror());
        return 2;
    }
    const auto out32 = reinterpret_cast<Out32>(dlsym(library, "Out32"));
    const auto inp32 = reinterpret_cast<Inp32>(dlsym(library, "Inp32"));
    const auto fault = reinterpret_cast<PortIoFault>(dlsym(library, "PortIoFault"));
    if (out32 == nullptr || inp32 == nullptr || fault == nullptr) {
        std::fprintf(stderr, "portio_probe: an entry is missing\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string call = argv[i];
        const std::size_t first = call.find(':');
        const std::size_t second = call.find(':', first + 1);
        if (call.compare(0, first, "out") == 0 && second != std::string::npos) {
            const std::int16_t port = number(call.substr(first + 1, second - first - 1));
            const std::int16_t value = number(call.substr(second + 1));
            out32(port, value);
            std::printf("out %d %d %s\n", port, value, escaped(fault()).c_str());
        } else if (call.compare(0, first, "in") == 0 && first != std::string::npos) {
            const std::int16_t port = number(call.substr(first + 1));
            const std::int16_t value = inp32(port);
            std::printf("in %d %d %s\n", port, value, escaped(fault()).c_str());
        } else {
            std::fprintf(stderr, "portio_probe: cannot read the call %s\n", argv[i]);
            return 2;
        }
    }
    return 0;
}
