#pragma once
// DialogLook: how a fixed-size dialog looks on every desktop: a title and, where it has one, a close
// box, never a minimise or maximise button; and wide enough for the window system to show its whole
// title.

#include <QString>

class QWidget;

namespace DialogLook
{
// The least width at which the window system shows the title unelided beside its buttons.
int titleWidth(const QString &title);
// Fixes the window at the size given, widened to titleWidth when its title needs more, with the
// title bar hints of a fixed dialog; the window's type (dialog or window) is kept. Call it after the
// title is set.
void fixSize(QWidget &window, int width, int height, bool closeBox = true);
} // namespace DialogLook
