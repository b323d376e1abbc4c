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
// the icon and each button are given room beside it.
constexpr double kTitleFontAllowance = 1.15;
constexpr int kTitleBarIcon = 48;
constexpr int kTitleBarButton = 48;

int buttonCount(TitleButtons buttons)
{
    switch (buttons) {
    case TitleButtons::None:
        return 0;
    case TitleButtons::Close:
        return 1;
    case TitleButtons::CloseAndMinimise:
        return 2;
    }
    return 0;
}
} // namespace

int titleWidth(const QString &title, TitleButtons buttons)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const int text = QFontMetrics(font).horizontalAdvance(title);
    return static_cast<int>(text * kTitleFontAllowance) + kTitleBarIcon +
           kTitleBarButton * buttonCount(buttons);
}

void setTitleButtons(QWidget &window, TitleButtons buttons)
{
    // Without the customise hint the window system adds its own default buttons, maximise among them.
    Qt::WindowFlags flags =
        (window.windowFlags() & Qt::WindowType_Mask) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (buttons != TitleButtons::None)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (buttons == TitleButtons::CloseAndMinimise)
        flags |= Qt::WindowMinimizeButtonHint;
    window.setWindowFlags(flags);
}

void fixSize(QWidget &window, int width, int height, TitleButtons buttons)
{
    setTitleButtons(window, buttons);
    window.setFixedSize(std::max(width, titleWidth(window.windowTitle(), buttons)), height);
}

} // namespace DialogLook
