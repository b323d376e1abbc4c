#include "appshell/dialoglook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <algorithm>

namespace DialogLook
{

namespace
{
// Title bars are drawn by the window system in a font of its own, often bold and a little larger
// than the application's: the text is measured in the application's bold font with a margin, and
// the icon and close box are given room beside it.
constexpr double kTitleFontAllowance = 1.15;
constexpr int kTitleBarButtons = 96;
} // namespace

int titleWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(title);
    return static_cast<int>(text * kTitleFontAllowance) + kTitleBarButtons;
}

void fixSize(QWidget &window, int width, int height, bool closeBox)
{
    Qt::WindowFlags flags =
        (window.windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint;
    window.setWindowFlags(flags);
    window.setFixedSize(std::max(width, titleWidth(window.windowTitle())), height);
}

} // namespace DialogLook
