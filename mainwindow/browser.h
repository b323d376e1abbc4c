#pragma once
// Browser: finding a directory by its path from the root and back, for commands that must find the
// listed directory again after its sector may have changed (compaction moves directories).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace Browser
{

// Directories nested deeper than this are shown without their sub-directories.
inline constexpr int kMaxTreeDepth = 256;

// The entry names from the root down to the directory at sector ({} for the root), found by a walk of
// the catalogue that visits each directory once; none when the walk does not reach it.
std::optional<std::vector<std::string>> directoryPath(int32_t sector);
// The sector of the directory reached from the root through those names (compared without case), or
// -1 when one of them is missing or is not a directory.
int32_t directoryAtPath(const std::vector<std::string> &names);

// The row number of item among the rows of view, counted from the top (-1 when it is not there).
// Collapsing a row drops the rows beneath it, so every row in the tree is a shown row.
int32_t rowOf(QTreeWidget *view, const QTreeWidgetItem *item);

} // namespace Browser
