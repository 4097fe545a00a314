#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// What one control's text asks of the geometry table: the room the table gives it, the room
// its text needs in the desktop's font and in the font the table was drawn for.
struct ControlRoom {
    QSize have;
    QSize need;
    QSize needAtReference;
};

// The geometry table scaled as a whole for a desktop font other than the one it was drawn for,
// so that every text has its room and the layout keeps its proportions. Nothing here touches a
// widget.
class GridScale {
public:
    // The factor for the whole table: 1 at the reference font, where the table holds as drawn
    // (even where a text there has less than the style's margins), and where every text has
    // its room; else the smallest factor that gives each text its room, but no more than lets
    // the window of `window` fit into `available`.
    static double factorFor(const QList<ControlRoom>& rooms, QSize window, QSize available);

    // A rectangle of the table at `factor`: its edges scaled, so that neighbours stay neighbours.
    static QRect scaled(const QRect& rect, double factor);
    static QSize scaled(QSize size, double factor);
};
