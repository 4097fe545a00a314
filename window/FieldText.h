#pragma once

#include <QString>

// Texts the window shows about its fields. Nothing here touches a widget or a port.

// A field's tooltip: its value in hexadecimal and binary, or why there is none.
QString FieldToolTip(const QString& text);

// The status field's tooltip: as FieldToolTip, followed by the status bits and their levels.
QString StatusFieldToolTip(const QString& text);

// A stored caption as it is shown: a doubled ampersand stands for one ampersand.
QString ShownCaption(const QString& caption);

// What the user is told when the text of the field of the panel `panel` does not convert.
QString ConversionFailureMessage(const QString& panel, const QString& text);
