#pragma once
// WindowPlace: where a window opens and what it remembers of its place, kept as Integer preferences
// named by the window's prefix and Left, Top, Width and Height ("ViewLeft", ...).
//
// Both ways use the window's client area (Qt's geometry()), never its frame: a frame position read
// back and then set as a client position moves the window by its title bar at every open and close.

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace WindowPlace
{
// The place to use for a window that wants `wanted`, given the screens' available areas: unchanged
// when it lies wholly on one of them; otherwise moved (and, when larger, shrunk) onto the screen it
// overlaps most, or onto the first screen when it overlaps none.
QRect keepOnScreen(const QRect &wanted, const QList<QRect> &screens);

// keepOnScreen over the screens that are there now.
QRect onScreen(const QRect &wanted);

// Places the window as its four keys say, on a screen that is there now; a missing key takes the
// default: defaultSize, centred on screen 0.
void restore(QWidget &window, const QString &prefix, QSize defaultSize);
// Stores the window's place and size under its four keys, kept within the screen's free area, so
// that no window opens larger than the screen. Writing the file is the caller's step.
void store(const QWidget &window, const QString &prefix);
// The same for a place of the caller's (a window's place without what it added for one showing).
void store(const QRect &place, const QString &prefix);

// The same for a window that keeps only its position (prefix and Left, Top) and its own size.
void restorePosition(QWidget &window, const QString &prefix);
void storePosition(const QWidget &window, const QString &prefix);
} // namespace WindowPlace
