#pragma once
// DialogLook: how the program's windows look on every desktop: the buttons beside each window's title
// and, for a fixed-size window, room for the window system to show its whole title.

#include <QString>

class QWidget;

namespace DialogLook
{
// The buttons a window's title bar offers. None offers a maximise button: a fixed-size window cannot
// be resized, and the resizable ones are sized by dragging alone.
enum class TitleButtons { None, Close, CloseAndMinimise };

// The least width at which the window system shows the title unelided beside these buttons.
int titleWidth(const QString &title, TitleButtons buttons);
// Gives the window a title bar with these buttons and no others; the window's type (dialog or window)
// is kept.
void setTitleButtons(QWidget &window, TitleButtons buttons);
// Fixes the window at the size given, widened to titleWidth when its title needs more, with these
// title bar buttons. Call it after the title is set.
void fixSize(QWidget &window, int width, int height, TitleButtons buttons);
} // namespace DialogLook
