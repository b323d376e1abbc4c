#pragma once
// The three host file layouts of an image: ".adf" and ".dat" (sectors in order) and
// ".adl" (the two sides of a 640K disc interleaved track by track).
//
// Loaders and savers return true when they refused or failed (after their message)
// and false when they acted. A loader checks the whole file before it replaces the
// open image, so a refused file leaves the image as it was.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Module2
{
bool LoadDisc_ADF(const std::filesystem::path &file);
bool LoadDisc_ADL(const std::filesystem::path &file);
bool LoadDisc_DAT(const std::filesystem::path &file);
bool SaveDisc_ADF(const std::filesystem::path &file);
bool SaveDisc_ADL(const std::filesystem::path &file);
bool SaveDisc_DAT(const std::filesystem::path &file);
} // namespace Module2

namespace ImageFile
{
// The disc size that the interleaved layout is defined for.
inline constexpr int64_t kAdlSectors = 2560;
inline constexpr int64_t kAdfSectors = 1280;
// Logical track stored at file track f of an ".adl" file, and back.
int64_t adlLogicalTrack(int64_t fileTrack);
int64_t adlFileTrack(int64_t logicalTrack);
// The ".adl" file bytes of an image block of 2,560 sectors, and the reverse.
std::vector<uint8_t> interleave(const std::vector<uint8_t> &image);
// Writes bytes to a temporary file beside target and renames it over target.
// On failure nothing of target changes and error says why.
bool writeFileAtomically(const std::filesystem::path &target, const uint8_t *data, size_t size,
                         std::string &error);
// The number of sectors a saver writes without padding: everything up to the
// start of the free region that reaches the end of the disc.
int64_t usedSectors(int64_t discSectors);
} // namespace ImageFile
