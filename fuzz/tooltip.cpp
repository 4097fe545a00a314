// The fields' tooltips for any text: the value in decimal, hexadecimal and binary where the
// text converts, computed here with printf and bit by bit, and the status bits' levels.
#include "AcceptedForm.h"
#include "FieldText.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

[[noreturn]] void wrong(const QString& text, const QString& tip, const char* what)
{
    std::fprintf(stderr, "\"%s\" gave \"%s\": %s\n", text.toUtf8().constData(),
                 tip.toUtf8().constData(), what);
    std::abort();
}

// The low `width` bits, most significant first, a blank after every fourth.
std::string binary(unsigned bits, int width)
{
    std::string out;
    for (int bit = width - 1; bit >= 0; --bit) {
        out += ((bits >> bit) & 1U) != 0 ? '1' : '0';
        if (bit != 0 && bit % 4 == 0) {
            out += ' ';
        }
    }
    return out;
}

std::string expectedTip(int value)
{
    char line[160];
    const unsigned word = static_cast<std::uint16_t>(value);
    if (value >= 0 && value <= 255) {
        std::snprintf(line, sizeof line, "%d = 0x%02X = binary %s", value, word,
                      binary(word, 8).c_str());
        return line;
    }
    std::snprintf(line, sizeof line,
                  "%d = 0x%04X = binary %s\nThe register takes the low 8 bits: 0x%02X = binary %s",
                  value, word, binary(word, 16).c_str(), word & 0xFFU,
                  binary(word & 0xFFU, 8).c_str());
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<int> value = accepted_form::valueOf(text.toStdString());

    const QString tip = FieldToolTip(text);
    const QString wanted =
        value ? QString::fromStdString(expectedTip(*value)) : "Not a whole number: nothing to show";
    if (tip != wanted) {
        wrong(text, tip, "not the field's tooltip");
    }

    // The same first lines, then one line per status input, bits 7 to 3, each with its level
    // where there is a value.
    const QString status = StatusFieldToolTip(text);
    const QStringList lines = status.split('\n');
    const qsizetype first = tip.split('\n').size();
    if (!status.startsWith(tip + '\n') || lines.size() != first + 5) {
        wrong(text, status, "not the field's tooltip and five status lines");
    }
    for (int bit = 7; bit >= 3; --bit) {
        const QString& line = lines[first + 7 - bit];
        if (!line.startsWith(QString("bit %1 ").arg(bit))) {
            wrong(text, status, "status lines not in order from bit 7");
        }
        const unsigned level = value ? (static_cast<std::uint16_t>(*value) >> bit) & 1U : 2U;
        if (value ? !line.endsWith(QString(": %1").arg(level)) : line.contains(':')) {
            wrong(text, status, "a status bit's level is wrong");
        }
    }
    return 0;
}
