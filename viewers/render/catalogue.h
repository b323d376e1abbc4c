#pragma once
// Catalogue listings (*CAT, *EX, *CATALL, *EXALL) of a directory of the open image, and
// the free space map listing. The *EXALL audit file writes the same header and *EXALL text.

#include "viewers/render/sink.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Render
{

// Window titles; the view sets its title to the listing's before the listing is written.
inline constexpr std::string_view kCatTitle = "*CAT";
inline constexpr std::string_view kExTitle = "*EX";
inline constexpr std::string_view kCatAllTitle = "*CATALL";
inline constexpr std::string_view kExAllTitle = "*EXALL";
inline constexpr std::string_view kMapTitle = "Free Disc Space Map";
// The name a free space map view records (its default file name).
inline constexpr std::string_view kMapName = "FreeSpace";
// The line written in place of a block that is not a directory.
inline constexpr std::string_view kNotDirectory = "This does not appear to be a Directory structure";

// The three header lines of a directory (title and sequence number, drive and boot option,
// directory and library) and a blank line.
void ShowHeader(Sink &sink, int32_t sector);
// Header and the entries in rows of four cells.
void ShowCat(Sink &sink, int32_t sector);
// Header and one line per entry with addresses, length and start sector.
void ShowEX(Sink &sink, int32_t sector);
// The directory and, depth first, every directory below it, each under a banner with its
// path. A directory met a second time (a damaged image whose directories loop) is not
// listed again. Returns the name the view records: the directory's own name.
std::string ShowCatAll(Sink &sink, int32_t sector, const std::string &path);
std::string ShowExAll(Sink &sink, int32_t sector, const std::string &path);
// The engine's free space list, one region a line, in sectors.
void ShowMap(Sink &sink);

} // namespace Render
