#include "GridScale.h"

#include <algorithm>
#include <cmath>

namespace {

// The factor at which `room` grows to `need`, one pixel more for the rounding of the scaled
// edges; 1 when it is enough as it is.
double growth(int need, int room)
{
    if (room <= 0 || need <= room) {
        return 1.0;
    }
    return static_cast<double>(need + 1) / room;
}

int edge(int position, double factor)
{
    return static_cast<int>(std::lround(position * factor));
}

} // namespace

double GridScale::factorFor(const QList<ControlRoom>& rooms, QSize window, QSize available)
{
    // At the font the table was drawn for, the table holds as drawn.
    if (std::all_of(rooms.begin(), rooms.end(),
                    [](const ControlRoom& room) { return room.need == room.needAtReference; })) {
        return 1.0;
    }
    double factor = 1.0;
    for (const ControlRoom& room : rooms) {
        factor = std::max({factor, growth(room.need.width(), room.have.width()),
                           growth(room.need.height(), room.have.height())});
    }
    if (window.isEmpty() || available.isEmpty()) {
        return factor;
    }
    const double largest = std::min(static_cast<double>(available.width()) / window.width(),
                                    static_cast<double>(available.height()) / window.height());
    return std::max(1.0, std::min(factor, largest));
}

QRect GridScale::scaled(const QRect& rect, double factor)
{
    const int left = edge(rect.x(), factor);
    const int top = edge(rect.y(), factor);
    return {left, top, edge(rect.x() + rect.width(), factor) - left,
            edge(rect.y() + rect.height(), factor) - top};
}

QSize GridScale::scaled(QSize size, double factor)
{
    return {edge(size.width(), factor), edge(size.height(), factor)};
}
