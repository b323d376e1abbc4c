#pragma once
// Placement: keeping a remembered window place on a screen that is there now.

#include <QList>
#include <QRect>

namespace Placement
{
// The place to use for a window that wants `wanted`, given the screens' available areas: unchanged
// when it lies wholly on one of them; otherwise moved (and, when larger, shrunk) onto the screen it
// overlaps most, or onto the first screen when it overlaps none.
QRect keepOnScreen(const QRect &wanted, const QList<QRect> &screens);
} // namespace Placement
