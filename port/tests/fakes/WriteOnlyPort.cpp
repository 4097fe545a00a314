// A port library that offers Out32 and nothing else: writes go through, any read cannot bind.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) void Out32(int16_t address, int16_t value)
{
    (void)address;
    (void)value;
}
