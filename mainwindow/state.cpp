/*
 * Defines the user-interface share of Module1's globals, each starting at zero, false or empty.
 */
#include "mainwindow/state.h"

namespace Module1
{

int32_t mSelectedNode = 0;
int32_t gSelectedNode = 0;
int32_t mSelectedItem = 0;
int32_t gDropRow = 0;
QString gOldString;
bool gDone = false;
QString a_load;
QString a_exec;
bool a_read = false;
bool a_write = false;
bool a_locked = false;
bool a_change = false;
bool gCancel = false;
int32_t gX = 0;

} // namespace Module1
