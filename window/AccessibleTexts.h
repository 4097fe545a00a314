#pragma once

#include <QString>

// What a screen reader says for each control of the window, in the user's language: the
// captions on screen are the same in every language and some are only addresses ("&h378"),
// so each control has a plain name that says what it is, and a description of what it does.
// The fields' descriptions are their registers' facts (RegisterDescription), kept current
// with their text. Nothing here touches a widget.

enum class WindowControl {
    DataPanel,
    ReceiveOption,
    TransmitOption,
    DataField,
    WriteDataButton,
    ControlPanel,
    ControlField,
    WriteControlButton,
    StatusPanel,
    StatusField,
    ReadStatusButton,
    ExitButton,
};

QString AccessibleName(WindowControl control);

// Empty for the fields, whose description is their register's.
QString AccessibleDescription(WindowControl control);
