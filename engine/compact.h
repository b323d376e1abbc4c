#pragma once
// Module6: compaction, which gathers every file and directory into one run from sector 7 up
// so that all free space becomes one region at the end of the disc.

#include "engine/outcome.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Module6
{
// One file or directory of the disc, as the compaction list holds it.
struct FileData {
    std::string FileName;   // the entry's name ("$" for the root); read only when a message names it
    int32_t FileType = 0;   // 0 a directory, 1 a file
    int32_t DirSector = 0;  // the directory that holds the entry (its sector at this moment)
    int32_t FileSector = 0; // start sector
    int32_t NumSector = 0;  // length in sectors: 5 for a directory
    int32_t Slot = -1;      // the entry's slot in its directory (-1 for the root)
    int32_t ParentRow = -1; // the row of the directory that holds the entry (-1 for the root)
};

// The rows of the last compaction, in walk order: each directory, then its entries.
extern std::vector<FileData> FileList;
extern int32_t FileCnt;

// Compacts the disc, or refuses a damaged one with a message and changes nothing.
void Compact();
// Appends rows for the directory at dirSector and everything below it. Refused when the
// walk found damage (a directory reached twice); problem then says where.
Engine::Outcome BuildFileList(int32_t dirSector, std::string *problem = nullptr);
} // namespace Module6

namespace Compaction
{
// A release that leaves this many regions or more compacts the disc.
inline constexpr int kThreshold = 80;

// Empty when the tree can be compacted; otherwise what is wrong with it, for a message.
// Checks every entry lies inside the disc, no two overlap and no directory is reached twice.
std::string damage();

// A sector number held across an edit that may compact the disc: compaction moves the
// value along with the file or directory that starts there.
class TrackedSector
{
public:
    explicit TrackedSector(int32_t sector);
    ~TrackedSector();
    TrackedSector(const TrackedSector &) = delete;
    TrackedSector &operator=(const TrackedSector &) = delete;
    int32_t value() const { return m_sector; }
    void set(int32_t sector) { m_sector = sector; }

private:
    friend void relocateTracked(const std::vector<std::pair<int32_t, int32_t>> &moves);
    int32_t m_sector;
};

// Holds back the compaction that releases ask for until the outermost Deferral ends, so a
// multi-step edit finishes on the entries it started with and then compacts once. A release
// that fills the map compacts at once all the same; TrackedSector keeps the edit on course.
class Deferral
{
public:
    Deferral();
    ~Deferral();
    Deferral(const Deferral &) = delete;
    Deferral &operator=(const Deferral &) = delete;
};

// Called by every release after the map was written back.
void regionsReleased();

// Moves each tracked sector that starts a moved file or directory: moves are (old, new)
// pairs sorted by old sector.
void relocateTracked(const std::vector<std::pair<int32_t, int32_t>> &moves);
} // namespace Compaction
