#pragma once
// Builds disc images for tests from a few lines of text, through the engine's own edits.
//
//   TestSupport::buildImage(R"(
//       $.GAMES/                        a directory (R, W and D, like New Directory)
//       $.GAMES.ELITE 1900 801F 1200    a file: load, exec and length in hex
//       $.LIB/ LWR                      a locked directory
//       $.LIB.TOOLS FF0E00 FF8023 0 LR  an empty file with the attributes L and R
//   )");
//
// One entry a line: a path from "$" with "." between names; a trailing "/" makes a directory.
// Optional attribute letters (any of E, L, W, R; D comes from the "/") follow and replace the
// defaults: W and R for a file, R and W for a directory (as New Directory makes it).
// Anything after the letters is ignored, and so are blank lines and lines starting with "#".
// Directories missing from a path are made first. A file's contents are pattern(path, length).
// A line that cannot be built (no space, directory full, name present) fails the current test.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport
{
// Replaces the open image by a blank disc of the given size, adds the lines' entries and
// leaves the image marked unchanged, as if it had been loaded. False if a line failed.
bool buildImage(const std::string &lines, int64_t sectors = 2560);
// Adds the lines' entries to the open image. False if a line failed.
bool addEntries(const std::string &lines);

// The contents that the builder gives the file at path: a pattern that differs by path.
std::vector<uint8_t> pattern(const std::string &path, int64_t length);

// Where an entry stands, found by its path (names compared without regard to case).
struct EntryPlace {
    int32_t dirSector; // the directory holding it
    int32_t slot;
    int64_t offset; // image offset of its 26 bytes
};
std::optional<EntryPlace> findEntry(const std::string &path);
// The start sector of the directory at path ("$" is the root), or -1.
int32_t directorySector(const std::string &path);
// Every file of the disc by path, with the bytes its entry covers (its length).
std::map<std::string, std::vector<uint8_t>> allFiles();
// Builder lines for a fragmentable 640K disc: `holes` one-sector files $.Hn.Fm, then the
// directory $.X and its `xFiles` one-sector files $.X.Fn, each file followed by a kept
// one-sector file $.Kn.Fm, so that deleting any H or X file leaves a hole that touches no
// other, and compaction after any hole moves $.X.
std::string fragmentedLines(int holes, int xFiles);
// Deletes the files $.Hn.Fm that fragmentedLines made (a test failure if one cannot go).
void punchHoles(int holes);
// Builder lines for a full 64 MB hard disc (build it with kBigHardDiscSectors), as the benchmarks
// use it: 40 groups $.Gn in the root, 40 directories $.Gn.Dm in each, and a directory S below 360
// of those, 2,000 directories in all; 6 files in each group, 11 in each Dm, 6 in each S, 20,000
// files of 1 to 5,000 bytes. Adds the numbers of directories and files made to the two counts.
std::string bigHardDiscLines(int &directories, int &files);
inline constexpr int64_t kBigHardDiscSectors = 2048 * 4 * 33;
} // namespace TestSupport
