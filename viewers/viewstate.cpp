/*
 * Defines the viewers' shared Find hand-over state and last view window.
 */
#include "viewers/viewstate.h"

#include <QWidget>

namespace Module1
{

QString gStr;
bool gDoFind = false;
QPointer<QWidget> gViewForm;

} // namespace Module1
