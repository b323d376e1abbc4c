#pragma once
// Browser: the catalogue browser's helpers that other windows share.

#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;

namespace Browser
{

// The row number of item among the rows of view, counted from the top (-1 when it is not there).
// Collapsing a row drops the rows beneath it, so every row in the tree is a shown row.
int32_t rowOf(QTreeWidget *view, const QTreeWidgetItem *item);

} // namespace Browser
