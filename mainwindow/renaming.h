#pragma once
// In-place naming in the directory tree and the file list: opening the name cell, the end of the
// edit (commit or Escape) and the commits that rename the entry.

#include <QString>

#include <functional>

class frmMain;
class QTreeWidget;
class QTreeWidgetItem;

namespace Renaming
{
// Opens the name cell (column 0) of item for editing: Module1::gOldString takes its text, then
// Module1::gDone becomes False. When the edit ends (Return or leaving the cell commits it; Escape
// or the row going away abandons it) the list's commit runs for a commit, Module1::gDone becomes
// True, and then `then` runs, unless the window is gone by then. Nothing waits in between: the
// caller returns to the event loop at once. While another edit is open nothing happens.
void editName(frmMain *window, QTreeWidget *view, QTreeWidgetItem *item, std::function<void()> then = {});
// An in-place edit is open.
bool editing();

// The commit of an edited tree cell: renames the directory in the parent its row names, or puts
// the old name back when the text is empty or the rename is refused.
void commitTreeEdit(frmMain &window, QTreeWidgetItem *item, int column);
// The commit of an edited file-list cell: renames the entry in the listed directory, and the tree
// row of a renamed directory follows.
void commitListEdit(frmMain &window, QTreeWidgetItem *item, int column);

// The typed text up to its first carriage return.
QString cutAtReturn(const QString &text);
} // namespace Renaming
