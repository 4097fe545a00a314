#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window goes on its screen. Nothing here touches a widget.
class ScreenPlace {
public:
    // The place of a window's client area of `size`: `stored` where the whole frame (the
    // client with the window manager's `frame` around it) fits into `available`; else moved
    // the least way that brings the frame inside, its top-left corner first where the frame
    // is larger than the area.
    static QPoint firstPlace(QPoint stored, QSize size, QMargins frame, const QRect& available);
};
