#include "PortTester.h"

#include "PortAccess.h"
#include "TextConversion.h"

void PortTester::ApplyTransmit()
{
    m_port.Out32(PortAccess::ControlRegister, PortAccess::TransmitMode);
}

void PortTester::ApplyReceive()
{
    m_port.Out32(PortAccess::ControlRegister, PortAccess::ReceiveMode);
}

std::string PortTester::WriteDataReadBack(std::string_view text)
{
    const std::int16_t value = TextToInteger(text);
    m_port.Out32(PortAccess::DataRegister, value);
    return IntegerToText(m_port.Inp32(PortAccess::DataRegister));
}

void PortTester::WriteControl(std::string_view text)
{
    m_port.Out32(PortAccess::ControlRegister, TextToInteger(text));
}

std::string PortTester::ReadStatus()
{
    return IntegerToText(m_port.Inp32(PortAccess::StatusRegister));
}
