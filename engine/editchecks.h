#pragma once
// Checks that every edit of a directory makes before it writes anything.

#include <cstdint>

namespace Edits
{
inline constexpr const char *kDamagedDirectoryMessage = "Cannot Change a Damaged Directory";
// True, after a message, when the block at dirSector is not a directory (no "Hugo" marker,
// or not wholly inside the image): writing an entry there would damage whatever it holds.
[[nodiscard]] bool refuseDamagedDirectory(int64_t dirSector);
} // namespace Edits
