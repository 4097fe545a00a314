#pragma once

#include "GridScale.h"

#include <QFont>
#include <QList>
#include <QSize>

class QWidget;

// What the texts of a window's controls need of the style, measured with the style's own sizes
// for each kind of control.
class TextRoom {
public:
    // The font the geometry table was drawn for: Qt's default where no platform theme sets one.
    static QFont referenceFont();

    // The size `control` needs to show its text whole in `font`, with the margins its style
    // asks for: a push button's, a radio button's, a line edit's (the widest text it can hold)
    // or a group box's title. Empty for a control of another kind.
    static QSize needed(const QWidget& control, const QFont& font);

    // The room the table gives to the text of `control`: its size, or for a group box the
    // band above its topmost child, where the title is drawn.
    static QSize given(const QWidget& control);

    // Every control under `window` with a text, in its own font and in the reference font.
    static QList<ControlRoom> roomsIn(const QWidget& window);
};
