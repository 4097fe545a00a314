#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A field text that is not a 16-bit decimal integer. Raised before any port call, so that the
// caller can tell a typing mistake from a port failure.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(std::string text);

    // The text that did not convert, as it was given.
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// An optionally signed decimal integer from -32768 to 32767, blanks allowed around it.
std::int16_t TextToInteger(std::string_view text);

// Decimal digits, a leading minus sign for a negative value, nothing else.
std::string IntegerToText(std::int16_t value);
