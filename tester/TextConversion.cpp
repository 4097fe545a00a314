#include "TextConversion.h"

#include <charconv>
#include <limits>
#include <utility>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

ConversionError::ConversionError(std::string text)
    : std::runtime_error("\"" + text + "\" is not a whole decimal number from -32768 to 32767"),
      m_text(std::move(text))
{
}

std::int16_t TextToInteger(std::string_view text)
{
    std::string_view digits = trimmed(text);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // from_chars takes ASCII digits only, so the sign is handled here and nothing but
    // digits may follow it.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') {
        throw ConversionError(std::string(text));
    }
    long magnitude = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        throw ConversionError(std::string(text));
    }
    const long value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        throw ConversionError(std::string(text));
    }
    return static_cast<std::int16_t>(value);
}

std::string IntegerToText(std::int16_t value)
{
    return std::to_string(value);
}
