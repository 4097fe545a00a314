#pragma once

// The form of field text that the conversion accepts, written a second time and in another
// way than TextToInteger (a pattern, then the digits compared as text), so that the sweep and
// the fuzzer can hold each against the other.
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace accepted_form {

// The value of text if it is blanks (space, tab), an optional sign, ASCII digits and blanks,
// from -32768 to 32767; otherwise nothing.
inline std::optional<int> valueOf(std::string_view text)
{
    static const std::regex form("[ \t]*([+-]?)([0-9]+)[ \t]*");
    std::match_results<std::string_view::const_iterator> parts;
    if (!std::regex_match(text.begin(), text.end(), parts, form)) {
        return std::nullopt;
    }
    const bool negative = parts[1].str() == "-";
    std::string digits = parts[2].str();
    digits.erase(0, digits.find_first_not_of('0'));
    if (digits.empty()) {
        return 0;
    }
    const std::string limit = negative ? "32768" : "32767";
    if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) {
        return std::nullopt;
    }
    const int magnitude = std::stoi(digits);
    return negative ? -magnitude : magnitude;
}

} // namespace accepted_form
