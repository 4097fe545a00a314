#include "FieldText.h"

#include "TextConversion.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <portio/Register.h>
#include <span>

namespace {

// The context of these texts in the translations.
struct FieldText {
    Q_DECLARE_TR_FUNCTIONS(FieldText)
};

// A register's bits and where they come out on the DB-25 connector (IEEE 1284 compatibility
// mode; the kernel's PARPORT_STATUS_* and PARPORT_CONTROL_* bits). Signal names stay as the
// standard writes them; what a pinless bit does is translated.
struct BitLine {
    int high;
    int low;
    int pin;
    const char* signal;
    bool inverted = false;
};
constexpr std::array<BitLine, 8> DataLines{{
    {7, 7, 9, "D7"},
    {6, 6, 8, "D6"},
    {5, 5, 7, "D5"},
    {4, 4, 6, "D4"},
    {3, 3, 5, "D3"},
    {2, 2, 4, "D2"},
    {1, 1, 3, "D1"},
    {0, 0, 2, "D0"},
}};
constexpr std::array<BitLine, 6> StatusLines{{
    {7, 7, 11, "Busy", true},
    {6, 6, 10, "nAck"},
    {5, 5, 12, "PaperOut"},
    {4, 4, 13, "Select"},
    {3, 3, 15, "nError"},
    {2, 0, 0, QT_TRANSLATE_NOOP("FieldText", "not connected")},
}};
constexpr std::array<BitLine, 7> ControlLines{{
    {7, 6, 0, QT_TRANSLATE_NOOP("FieldText", "unused")},
    {portio::DirectionBitNumber, portio::DirectionBitNumber, 0,
     QT_TRANSLATE_NOOP("FieldText", "data direction (1 = input)")},
    {4, 4, 0, QT_TRANSLATE_NOOP("FieldText", "interrupt enable")},
    {3, 3, 17, "nSelectIn", true},
    {2, 2, 16, "nInit"},
    {1, 1, 14, "nAutoFeed", true},
    {0, 0, 1, "nStrobe", true},
}};

std::span<const BitLine> linesOf(PortRegister reg)
{
    switch (reg) {
    case PortRegister::Data:
        return DataLines;
    case PortRegister::Status:
        return StatusLines;
    case PortRegister::Control:
        return ControlLines;
    }
    return {};
}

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

QString signalOf(const PinRow& row)
{
    return row.inverted ? FieldText::tr("%1 (inverted)").arg(row.signal) : row.signal;
}

std::optional<QString> levelOf(const PinRow& row)
{
    if (!row.high) {
        return std::nullopt;
    }
    return *row.high ? FieldText::tr("high") : FieldText::tr("low");
}

// What is said under a register's table of pins, one line each.
QStringList notesOf(PortRegister reg)
{
    QStringList notes{FieldText::tr("Pins 18–25: ground.")};
    if (reg == PortRegister::Data) {
        notes << FieldText::tr(
                     "While receiving (control bit %1 set), the levels are read from outside.")
                     .arg(portio::DirectionBitNumber);
    }
    return notes;
}

} // namespace

QString FieldToolTip(const QString& text)
{
    const std::optional<std::int16_t> value = valueOf(text);
    if (!value) {
        return FieldText::tr("Not a whole number: nothing to show");
    }
    const auto word = static_cast<std::uint16_t>(*value);
    if (*value >= 0 && *value <= 255) {
        return FieldText::tr("%1 = %2 = binary %3").arg(*value).arg(hex(word, 2), grouped(word, 8));
    }
    // Outside one byte: the whole 16-bit value goes to the port, the register keeps 8 bits.
    const std::uint32_t low = word & 0xFFU;
    return FieldText::tr("%1 = %2 = binary %3\nThe register takes the low 8 bits: %4 = binary %5")
        .arg(*value)
        .arg(hex(word, 4), grouped(word, 16), hex(low, 2), grouped(low, 8));
}

QList<PinRow> PinRows(PortRegister reg, const QString& text)
{
    const std::optional<std::int16_t> value = valueOf(text);
    const auto byte = static_cast<std::uint8_t>(value.value_or(0));
    QList<PinRow> rows;
    for (const BitLine& line : linesOf(reg)) {
        PinRow row;
        row.bits = line.high == line.low ? QString::number(line.high)
                                         : QString("%1–%2").arg(line.high).arg(line.low);
        row.pin = line.pin;
        row.signal = QCoreApplication::translate("FieldText", line.signal);
        row.inverted = line.inverted;
        if (value) {
            for (int bit = line.high; bit >= line.low; --bit) {
                row.value += (byte >> bit & 1U) != 0 ? '1' : '0';
            }
            if (line.pin != 0) {
                row.high = (row.value == "1") != line.inverted;
            }
        }
        rows << row;
    }
    return rows;
}

QString RegisterToolTip(PortRegister reg, const QString& text, const QString& way)
{
    QString tip = "<p style=\"white-space:pre\">" + FieldToolTip(text).replace('\n', "<br>") +
                  "</p><table cellspacing=\"0\" cellpadding=\"1\"><tr><th align=\"left\">" +
                  FieldText::tr("Bit") + "</th><th align=\"left\">&nbsp;&nbsp;" +
                  FieldText::tr("Value") + "</th><th align=\"left\">&nbsp;&nbsp;" +
                  FieldText::tr("Pin") + "</th><th align=\"left\">&nbsp;&nbsp;" +
                  FieldText::tr("Signal") + "</th><th align=\"left\">&nbsp;&nbsp;" +
                  FieldText::tr("Level at the pin") + "</th></tr>";
    for (const PinRow& row : PinRows(reg, text)) {
        tip += "<tr><td>" + row.bits + "</td><td>&nbsp;&nbsp;" + row.value +
               "</td><td>&nbsp;&nbsp;" + (row.pin != 0 ? QString::number(row.pin) : "–") +
               "</td><td>&nbsp;&nbsp;" + signalOf(row) + "</td><td>&nbsp;&nbsp;" +
               levelOf(row).value_or("–") + "</td></tr>";
    }
    tip += "</table><p style=\"white-space:pre\">" + notesOf(reg).join("<br>") + "</p>";
    if (!way.isEmpty()) {
        tip += "<p style=\"white-space:pre\">" + way.toHtmlEscaped() + "</p>";
    }
    return tip;
}

QString RegisterDescription(PortRegister reg, const QString& text, const QString& way)
{
    QStringList sentences{FieldToolTip(text).replace('\n', ". ")};
    for (const PinRow& row : PinRows(reg, text)) {
        QStringList parts;
        if (!row.value.isEmpty()) {
            parts << row.value;
        }
        parts << (row.pin != 0 ? FieldText::tr("pin %1").arg(row.pin) : FieldText::tr("no pin"));
        parts << signalOf(row);
        if (const std::optional<QString> level = levelOf(row)) {
            parts << *level;
        }
        const QString bit =
            row.bits.size() == 1 ? FieldText::tr("Bit %1: %2") : FieldText::tr("Bits %1: %2");
        sentences << bit.arg(row.bits, parts.join(", "));
    }
    sentences << notesOf(reg);
    if (!way.isEmpty()) {
        sentences << way;
    }
    for (QString& sentence : sentences) {
        if (!sentence.endsWith('.')) {
            sentence += '.';
        }
    }
    return sentences.join(' ');
}

QString ShownCaption(const QString& caption)
{
    QString shown = caption;
    return shown.replace("&&", "&");
}

QString ConversionFailureMessage(const QString& panel, const QString& text)
{
    return FieldText::tr(
               "Nothing was sent to register %1: \"%2\" is not a whole number.\n"
               "Type a whole number from -32768 to 32767; the field holds 3 characters, so from "
               "-99 to 999.")
        .arg(panel, text);
}
