/* The port-I/O library's interface: one byte-wide register of the parallel port per call.
 *
 * The library serves the three registers at 888 (data), 889 (status) and 890 (control) and
 * refuses every other address. Values are 16-bit signed integers; the low 8 bits of a written
 * value reach the register and a read gives 0 to 255. */
#ifndef PORTIO_PORTIO_H
#define PORTIO_PORTIO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the low 8 bits of value to the register at address. */
void Out32(int16_t address, int16_t value);

/* Reads the register at address. Gives 255 when the register was not reached. */
int16_t Inp32(int16_t address);

/* Null when the most recent Out32 or Inp32 call reached its register; otherwise why it did
 * not, and what to do about it. Valid until the next call. */
const char* PortIoFault(void);

#ifdef __cplusplus
}
#endif

#endif
