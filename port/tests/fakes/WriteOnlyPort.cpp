// A port library that offers Out32 and no Inp32: writes go through, a read cannot bind.
// WriteOnlyLog lets a test see the writes that reached it.
#include <cstdint>
#include <string>

#define WRITE_ONLY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::string g_log;
}

WRITE_ONLY_EXPORT void Out32(int16_t address, int16_t value)
{
    g_log += "out " + std::to_string(address) + " " + std::to_string(value) + "\n";
}

WRITE_ONLY_EXPORT const char* WriteOnlyLog(void)
{
    return g_log.c_str();
}
