#pragma once
// Module1 (user-interface side): selection, hand-over and cancel state shared by the windows.
// The engine's share of Module1 (the image, its state, the free space list, gRebuildTree) is in engine/,
// the serial link's (receive ring, port state, TXAbort, trace file) in seriallink/linkstate.h,
// the viewers' (Find hand-over, most recent view) in viewers/viewstate.h.

#include <QPointer>
#include <QString>

#include <cstdint>

class QWidget;

namespace Module1
{

// Sector of the directory shown in the file list.
extern int32_t mSelectedNode;
// The tree row that shows that directory; -1 while a collapsed parent hides it. Rows above it move as
// the tree opens and closes: frmMain::selectedDirectoryItem finds the row afresh and sets this.
extern int32_t gSelectedNode;
// The focused row of the file list; -1 for none.
extern int32_t mSelectedItem;
// The tree row last found under the pointer; -1 past the last row or after the button was released.
extern int32_t gDropRow;
// A name before in-place editing began.
extern QString gOldString;
// The in-place edit has ended.
extern bool gDone;
// Address dialog hand-over: load and execution addresses as 8 hex digits.
extern QString a_load;
extern QString a_exec;
// Attribute dialog hand-over.
extern bool a_read;
extern bool a_write;
extern bool a_locked;
// The address or attribute dialog was confirmed.
extern bool a_change;
// The progress window's Cancel was pressed.
extern bool gCancel;
// Where the splitter bar was pressed, measured inside the bar.
extern int32_t gX;

} // namespace Module1
