#include "AccessibleTexts.h"

#include <QCoreApplication>

namespace {

// The context of these texts in the translations.
struct AccessibleTexts {
    Q_DECLARE_TR_FUNCTIONS(AccessibleTexts)
};

} // namespace

QString AccessibleName(WindowControl control)
{
    switch (control) {
    case WindowControl::DataPanel:
        return AccessibleTexts::tr("Data register 0x378");
    case WindowControl::ReceiveOption:
        return AccessibleTexts::tr("Receive");
    case WindowControl::TransmitOption:
        return AccessibleTexts::tr("Transmit");
    case WindowControl::DataField:
        return AccessibleTexts::tr("Data register 0x378, value");
    case WindowControl::WriteDataButton:
        return AccessibleTexts::tr("Write the data register and read it back");
    case WindowControl::ControlPanel:
        return AccessibleTexts::tr("Control register 0x37A");
    case WindowControl::ControlField:
        return AccessibleTexts::tr("Control register 0x37A, value");
    case WindowControl::WriteControlButton:
        return AccessibleTexts::tr("Write the control register");
    case WindowControl::StatusPanel:
        return AccessibleTexts::tr("Status register 0x379");
    case WindowControl::StatusField:
        return AccessibleTexts::tr("Status register 0x379, value read");
    case WindowControl::ReadStatusButton:
        return AccessibleTexts::tr("Read the status register");
    case WindowControl::ExitButton:
        return AccessibleTexts::tr("Exit");
    }
    return {};
}

QString AccessibleDescription(WindowControl control)
{
    switch (control) {
    case WindowControl::DataPanel:
        return AccessibleTexts::tr("Writes the data register, reads it back and sets the "
                                   "direction of the data lines.");
    case WindowControl::ReceiveOption:
        return AccessibleTexts::tr("Writes 32 to the control register: the data lines become "
                                   "inputs.");
    case WindowControl::TransmitOption:
        return AccessibleTexts::tr("Writes 0 to the control register: the port drives the data "
                                   "lines.");
    case WindowControl::WriteDataButton:
        return AccessibleTexts::tr("Writes the number in the field to the data register and "
                                   "puts what the register reads back in the field.");
    case WindowControl::ControlPanel:
        return AccessibleTexts::tr("Writes the control register.");
    case WindowControl::WriteControlButton:
        return AccessibleTexts::tr("Writes the number in the field to the control register. "
                                   "Nothing is read back.");
    case WindowControl::StatusPanel:
        return AccessibleTexts::tr("Reads the status register.");
    case WindowControl::ReadStatusButton:
        return AccessibleTexts::tr("Reads the status register and puts the value in the field.");
    case WindowControl::ExitButton:
        return AccessibleTexts::tr("Closes the window and ends the program. Nothing is written "
                                   "to the port.");
    case WindowControl::DataField:
    case WindowControl::ControlField:
    case WindowControl::StatusField:
        break;
    }
    return {};
}
