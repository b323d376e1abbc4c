/*
 * Places windows on the screens that exist now and saves their places as Integer preferences.
 * keepOnScreen holds the placement rule and works on plain rectangles, so it needs no real
 * screens; onScreen passes it the screens' available areas. restore and restorePosition read the
 * keys through XMLPreferences, fall back to a default centred on screen 0, and pass the result
 * through onScreen. store clamps the place before writing it; storePosition writes the position as
 * it is.
 */
#include "appshell/windowplace.h"

#include "appshell/preferences.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlace
{

namespace
{
QString key(const QString &prefix, const char *edge)
{
    return prefix + QLatin1String(edge);
}

} // namespace

QRect onScreen(const QRect &wanted)
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    return keepOnScreen(wanted, screens);
}

QRect keepOnScreen(const QRect &wanted, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return wanted;
    // Starting at area 0 on the first screen means a window that overlaps no screen lands on the
    // first one; only a strictly larger overlap replaces the current best, so ties go to the
    // earlier screen.
    const QRect *best = &screens.first();
    long long bestArea = 0;
    for (const QRect &screen : screens) {
        if (screen.contains(wanted))
            return wanted;
        const QRect overlap = screen.intersected(wanted);
        // The product is 64-bit so large rectangles cannot overflow int.
        const long long area = overlap.isEmpty() ? 0 : 1LL * overlap.width() * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    const QRect &screen = *best;
    // The size is clamped first, so the position range below is never empty. With a 1920×1080
    // screen at 0,0 and wanted (1800,100,400,300), left is held to at most 1520, which gives
    // (1520,100,400,300).
    const int width = std::clamp(wanted.width(), 1, screen.width());
    const int height = std::clamp(wanted.height(), 1, screen.height());
    const int left = std::clamp(wanted.left(), screen.left(), screen.left() + screen.width() - width);
    const int top = std::clamp(wanted.top(), screen.top(), screen.top() + screen.height() - height);
    return QRect(left, top, width, height);
}

void restore(QWidget &window, const QString &prefix, QSize defaultSize)
{
    using XMLPreferences::GetPrefInteger;
    const QPoint centred = XMLPreferences::centredOnScreen0(defaultSize);
    // Read in this order, so any message about a key comes in the order of the keys.
    const int left = GetPrefInteger(key(prefix, "Left"), centred.x());
    const int top = GetPrefInteger(key(prefix, "Top"), centred.y());
    const int width = GetPrefInteger(key(prefix, "Width"), defaultSize.width());
    const int height = GetPrefInteger(key(prefix, "Height"), defaultSize.height());
    // A place saved on a screen that is no longer attached is moved onto one that is there now.
    window.setGeometry(onScreen(QRect(left, top, width, height)));
}

void store(const QWidget &window, const QString &prefix)
{
    store(window.geometry(), prefix);
}

void store(const QRect &place, const QString &prefix)
{
    // Clamping before writing means a window dragged partly off screen opens wholly on screen next
    // time.
    const QRect kept = onScreen(place);
    XMLPreferences::SetPrefInteger(key(prefix, "Left"), kept.x());
    XMLPreferences::SetPrefInteger(key(prefix, "Top"), kept.y());
    XMLPreferences::SetPrefInteger(key(prefix, "Width"), kept.width());
    XMLPreferences::SetPrefInteger(key(prefix, "Height"), kept.height());
}

void restorePosition(QWidget &window, const QString &prefix)
{
    using XMLPreferences::GetPrefInteger;
    const QPoint centred = XMLPreferences::centredOnScreen0(window.size());
    const int left = GetPrefInteger(key(prefix, "Left"), centred.x());
    const int top = GetPrefInteger(key(prefix, "Top"), centred.y());
    // The window keeps its current size; only the stored position is read.
    window.setGeometry(onScreen(QRect(QPoint(left, top), window.size())));
}

void storePosition(const QWidget &window, const QString &prefix)
{
    // Unlike store, the position is written without clamping; restorePosition clamps it when
    // reading.
    XMLPreferences::SetPrefInteger(key(prefix, "Left"), window.geometry().x());
    XMLPreferences::SetPrefInteger(key(prefix, "Top"), window.geometry().y());
}

} // namespace WindowPlace
