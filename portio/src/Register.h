#pragma once

#include <cstdint>

namespace portio {

// The three registers of the port under test, by their offset from its base address.
enum class Register : std::uint8_t { Data = 0, Status = 1, Control = 2 };

// The base address of the port the program tests: data 888, status 889, control 890.
inline constexpr std::uint16_t PortBase = 0x378;

inline constexpr std::uint16_t addressOf(Register reg)
{
    return static_cast<std::uint16_t>(PortBase + static_cast<std::uint16_t>(reg));
}

// Control bit 5: set, the data lines are inputs (a bidirectional port's reverse direction).
inline constexpr std::uint8_t DirectionBit = 0x20;

} // namespace portio
