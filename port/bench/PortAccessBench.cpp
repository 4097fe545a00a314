// The cost of a port call through PortAccess against calling the library's entries directly,
// on the simulated port, and the cost of a first call that loads and binds.
#include "PortAccess.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <string>

namespace {

const char* const Library = LPT_PORT_LIBRARY;

struct Entries {
    decltype(&::Out32) out32;
    decltype(&::Inp32) inp32;
    decltype(&::PortIoFault) fault;
};

Entries directEntries()
{
    void* handle = dlopen(Library, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw std::runtime_error(dlerror());
    }
    return {reinterpret_cast<decltype(&::Out32)>(dlsym(handle, "Out32")),
            reinterpret_cast<decltype(&::Inp32)>(dlsym(handle, "Inp32")),
            reinterpret_cast<decltype(&::PortIoFault)>(dlsym(handle, "PortIoFault"))};
}

// What PortAccess does for a write, written out by hand: the entry, then the fault check.
void DirectWrite(benchmark::State& state)
{
    const Entries entries = directEntries();
    std::int16_t value = 0;
    for (auto _ : state) {
        entries.out32(PortAccess::DataRegister, value++);
        benchmark::DoNotOptimize(entries.fault());
    }
}

void BoundWrite(benchmark::State& state)
{
    PortAccess port(Library);
    port.Out32(PortAccess::ControlRegister, PortAccess::TransmitMode);
    std::int16_t value = 0;
    for (auto _ : state) {
        port.Out32(PortAccess::DataRegister, value++);
    }
}

void DirectRead(benchmark::State& state)
{
    const Entries entries = directEntries();
    for (auto _ : state) {
        benchmark::DoNotOptimize(entries.inp32(PortAccess::DataRegister));
        benchmark::DoNotOptimize(entries.fault());
    }
}

void BoundRead(benchmark::State& state)
{
    PortAccess port(Library);
    port.Inp32(PortAccess::DataRegister);
    for (auto _ : state) {
        benchmark::DoNotOptimize(port.Inp32(PortAccess::DataRegister));
    }
}

// A first call on a library this process has loaded already: the binding of Out32 and the
// fault report, then the call.
void FirstCallBinding(benchmark::State& state)
{
    for (auto _ : state) {
        PortAccess port(Library);
        port.Out32(PortAccess::ControlRegister, PortAccess::TransmitMode);
    }
}

// A program's real first call: the library is read from disk, mapped and bound. Each round
// loads a copy of its own, since a loaded library stays loaded.
void FirstCallLoading(benchmark::State& state)
{
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("lpt-test-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path copy = directory / ("lib" + std::to_string(round++) + ".so");
        std::filesystem::copy_file(Library, copy);
        state.ResumeTiming();
        PortAccess port(copy);
        port.Out32(PortAccess::ControlRegister, PortAccess::TransmitMode);
    }
    std::filesystem::remove_all(directory);
}

BENCHMARK(DirectWrite);
BENCHMARK(BoundWrite);
BENCHMARK(DirectRead);
BENCHMARK(BoundRead);
BENCHMARK(FirstCallBinding);
BENCHMARK(FirstCallLoading)->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    // The simulated port: the figures are those of the call path, not of a bus cycle.
    setenv("PORTIO_BACKEND", "sim", 1);
    unsetenv("PORTIO_TRACE");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
