#include "FieldText.h"

#include "TextConversion.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace {

// The status register's input lines, most significant first; bits 2 to 0 are not connected.
struct StatusBit {
    int bit;
    const char* name;
};
constexpr std::array<StatusBit, 5> StatusBits{{
    {7, "Busy, inverted by the port"},
    {6, "Ack"},
    {5, "Paper out"},
    {4, "Select"},
    {3, "Error"},
}};

std::optional<std::int16_t> valueOf(const QString& text)
{
    try {
        return TextToInteger(text.toStdString());
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// Binary in groups of four, most significant first.
QString grouped(std::uint32_t bits, int width)
{
    QString out;
    for (int bit = width - 1; bit >= 0; --bit) {
        out += (bits >> bit & 1U) != 0 ? '1' : '0';
        if (bit > 0 && bit % 4 == 0) {
            out += ' ';
        }
    }
    return out;
}

QString hex(std::uint32_t bits, int digits)
{
    return "0x" + QString::number(bits, 16).toUpper().rightJustified(digits, '0');
}

} // namespace

QString FieldToolTip(const QString& text)
{
    const std::optional<std::int16_t> value = valueOf(text);
    if (!value) {
        return "Not a whole number: nothing to show";
    }
    const auto word = static_cast<std::uint16_t>(*value);
    if (*value >= 0 && *value <= 255) {
        return QString("%1 = %2 = binary %3").arg(*value).arg(hex(word, 2), grouped(word, 8));
    }
    // Outside one byte: the whole 16-bit value goes to the port, the register keeps 8 bits.
    const std::uint32_t low = word & 0xFFU;
    return QString("%1 = %2 = binary %3\nThe register takes the low 8 bits: %4 = binary %5")
        .arg(*value)
        .arg(hex(word, 4), grouped(word, 16), hex(low, 2), grouped(low, 8));
}

QString StatusFieldToolTip(const QString& text)
{
    const std::optional<std::int16_t> value = valueOf(text);
    QStringList lines{FieldToolTip(text)};
    for (const StatusBit& status : StatusBits) {
        QString line = QString("bit %1 %2").arg(status.bit).arg(status.name);
        if (value) {
            line += QString(": %1").arg(*value >> status.bit & 1);
        }
        lines << line;
    }
    return lines.join('\n');
}

QString ShownCaption(const QString& caption)
{
    QString shown = caption;
    return shown.replace("&&", "&");
}

QString ConversionFailureMessage(const QString& panel, const QString& text)
{
    return QString("Nothing was sent to register %1: \"%2\" is not a whole number.\n"
                   "Type a whole number from -32768 to 32767; the field holds 3 characters, "
                   "so from -99 to 999.")
        .arg(panel, text);
}
