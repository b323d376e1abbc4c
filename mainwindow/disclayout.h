#pragma once
// DiscLayout: which host file layout an image is read and written in, from its disc size and its name.
//
// The interleaved ".adl" layout exists only for a disc of 2,560 sectors; the engine reads and writes
// any other disc in image order, whatever the extension. The rules below pick the loader and the
// saver so that a file written by one is always read back by the other in the same order.

#include <cstdint>
#include <filesystem>
#include <string>

namespace DiscLayout
{

enum class Layout { ADF, ADL, DAT };

// The layout a file is opened in. A name ending ".adl" (any case) chooses ADL only for a disc
// that fits the 640K layout; a larger disc in such a file stands in image order and reads as DAT.
Layout forOpen(int64_t discSectors, const std::string &fileName);
// The layout an image is saved in.
Layout forSave(int64_t discSectors, const std::string &fileName);

// The disc size in the first sector of a host file (bytes &FC to &FE); missing bytes count as 0.
int64_t discSizeOfFile(const std::filesystem::path &file);

// Whether a name's last four characters are the extension given (".ADL"), compared without case.
bool hasExtension(const std::string &fileName, const char *extension);

} // namespace DiscLayout
