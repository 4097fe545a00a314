// TextToInteger against the accepted form written another way: the same texts accepted, the
// same values, a refusal that keeps the text, and every value written back as it reads.
#include "AcceptedForm.h"
#include "TextConversion.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

[[noreturn]] void wrong(const std::string& text, const char* what)
{
    std::fprintf(stderr, "\"%s\": %s\n", text.c_str(), what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int> expected = accepted_form::valueOf(text);
    try {
        const std::int16_t value = TextToInteger(text);
        if (!expected) {
            wrong(text, "accepted, but not of the accepted form");
        }
        if (value != *expected) {
            wrong(text, "converted to another value");
        }
        if (TextToInteger(IntegerToText(value)) != value) {
            wrong(text, "the value does not read back from its own text");
        }
    } catch (const ConversionError& error) {
        if (expected) {
            wrong(text, "refused, but of the accepted form");
        }
        if (error.text() != text) {
            wrong(text, "the refusal does not keep the text");
        }
    }
    return 0;
}
