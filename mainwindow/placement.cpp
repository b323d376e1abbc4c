/*
 * Fits a remembered window rectangle onto the screens available now. A rectangle wholly inside any
 * screen comes back unchanged. Otherwise the screen it overlaps most is chosen, and its size and
 * corner are clamped onto that screen.
 */
#include "mainwindow/placement.h"

#include <algorithm>

namespace Placement
{

QRect keepOnScreen(const QRect &wanted, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return wanted;
    const QRect *best = &screens.first();
    // Starting at zero means a screen that does not overlap never replaces the first, so with no
    // overlap at all the first screen is used.
    long long bestArea = 0;
    for (const QRect &screen : screens) {
        if (screen.contains(wanted))
            return wanted;
        const QRect overlap = screen.intersected(wanted);
        // The 64-bit product keeps the area of a very large overlap from overflowing int.
        const long long area = overlap.isEmpty() ? 0 : 1LL * overlap.width() * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    const QRect &screen = *best;
    const int width = std::clamp(wanted.width(), 1, screen.width());
    const int height = std::clamp(wanted.height(), 1, screen.height());
    // The corner is clamped after the size. For example, on a screen from 0 with width 1920, a
    // 400-wide window at left 1800 keeps its width and moves to left 1520.
    const int left = std::clamp(wanted.left(), screen.left(), screen.left() + screen.width() - width);
    const int top = std::clamp(wanted.top(), screen.top(), screen.top() + screen.height() - height);
    return QRect(left, top, width, height);
}

} // namespace Placement
