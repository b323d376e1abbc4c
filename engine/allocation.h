#pragma once
// Taking contiguous runs of sectors from the free space list (first fit) and giving them back.
//
// An edit that takes space calls the three phases in order: chooseRegion before it tests
// its directory, clearRun while it writes its data, takeFromRegion at its end. An edit
// that gives space back calls releaseRun once its catalogue entry is gone. Each phase
// that changes the list writes the map back at once.

#include <cstdint>
#include <vector>

namespace Allocation
{
inline constexpr const char *kNoSpaceMessage = "Not Enough Free Contiguous Space on Disc";
// The first sector after the map and the root directory: nothing below it is ever free.
inline constexpr int64_t kFirstDataSector = 7;

struct Region {
    int64_t start;
    int64_t length;
};

// Phase 1: the first region that holds size bytes, or -1.
int chooseRegion(int64_t size);
// Phase 1 with its refusal: -1 after the "Not Enough Free Contiguous Space on Disc" message.
[[nodiscard]] int chooseRegionOrRefuse(int64_t size);
// Phase 2: zeroes the sectors that size bytes take at the region's start; returns that start sector.
int64_t clearRun(int region, int64_t size);
// Phase 3: the region gives up the sectors that size bytes take, from its start; writes the map back.
void takeFromRegion(int region, int64_t size);

// The free space list after giving back the runs: put in start order among the regions,
// touching or overlapping neighbours joined. Each run is first cut to the disc's data sectors,
// so a damaged entry never frees the map, the root or sectors past the end.
std::vector<Region> listAfterReleases(std::vector<Region> runs);
// The same for the one run start .. start + sectors - 1.
std::vector<Region> listAfterRelease(int64_t start, int64_t sectors);
// Gives the run back, writes the map, and compacts the disc when 80 or more regions are left;
// while a ReleaseBatch lives the run is only held.
void releaseRun(int64_t start, int64_t sectors);

// Holds the releases made while it lives and gives them all back when the outermost batch ends,
// in one merge: sorted, joined with the list and written to the map once, so an edit of many
// releases costs one merge and at most one compaction (when 80 or more regions are left, or at
// once when the map cannot hold them all). Releases held may overflow the map, so a batch is only
// for a disc that compaction accepts, or for releases too few to overflow it.
class ReleaseBatch
{
public:
    ReleaseBatch();
    ~ReleaseBatch();
    ReleaseBatch(const ReleaseBatch &) = delete;
    ReleaseBatch &operator=(const ReleaseBatch &) = delete;
};
// True while a ReleaseBatch holds the releases back: the map does not show them yet.
bool releasesHeld();

// The free space list as it stands.
std::vector<Region> currentList();
} // namespace Allocation
