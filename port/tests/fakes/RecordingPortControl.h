#pragma once

// Test-side controls of the recording port library, reached through the loader on the copy
// that PortAccess loaded (dlopen of the same path gives the same library).
#include <cstdint>
#include <dlfcn.h>
#include <stdexcept>
#include <string>

namespace recording {

// The recording library if something in this process has loaded it, else null.
inline void* loaded()
{
    return dlopen(LPT_RECORDING_PORT, RTLD_NOW | RTLD_NOLOAD);
}

template <typename Function> Function* entry(const char* name)
{
    void* handle = dlopen(LPT_RECORDING_PORT, RTLD_NOW);
    if (handle == nullptr) {
        throw std::runtime_error(std::string("cannot load the recording library: ") + dlerror());
    }
    void* symbol = dlsym(handle, name);
    dlclose(handle); // the library stays loaded while anything else holds it
    if (symbol == nullptr) {
        throw std::runtime_error(std::string("recording library lacks ") + name);
    }
    return reinterpret_cast<Function*>(symbol);
}

inline std::string log()
{
    return entry<const char*()>("RecordingLog")();
}

inline void reset()
{
    entry<void()>("RecordingReset")();
}

inline void setInput(std::int16_t address, std::int16_t value)
{
    entry<void(std::int16_t, std::int16_t)>("RecordingSetInput")(address, value);
}

inline void failAfter(int calls, const char* message)
{
    entry<void(int, const char*)>("RecordingFailAfter")(calls, message);
}

} // namespace recording
