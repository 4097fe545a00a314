#include "ScreenPlace.h"

#include <algorithm>

namespace {

// The start of a span of `length` at `start`, moved into [low, high) the least way; at `low`
// where it is longer than that.
int inside(int start, int length, int low, int high)
{
    return std::max(low, std::min(start, high - length));
}

} // namespace

QPoint ScreenPlace::firstPlace(QPoint stored, QSize size, QMargins frame, const QRect& available)
{
    const QRect outer = QRect(stored, size).marginsAdded(frame);
    const int left =
        inside(outer.x(), outer.width(), available.x(), available.x() + available.width());
    const int top =
        inside(outer.y(), outer.height(), available.y(), available.y() + available.height());
    return {left + frame.left(), top + frame.top()};
}
