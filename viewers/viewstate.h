#pragma once
// Module1 (viewers' share): the Find dialog's hand-over and the most recent view window,
// shared by the view windows and the serial console.

#include <QPointer>
#include <QString>

class QWidget;

namespace Module1
{

// The Find dialog's search text: the last text confirmed in any Find dialog.
extern QString gStr;
// The last Find dialog was closed with OK.
extern bool gDoFind;
// The view window opened last. Only recorded: every build writes to its own window.
extern QPointer<QWidget> gViewForm;

} // namespace Module1
