#include "engine/allocation.h"

#include "engine/catalogue.h"
#include "engine/compact.h"
#include "engine/freespace.h"
#include "engine/image.h"

#include <algorithm>

namespace
{

// The last sector + 1 that an entry may use: the disc size, or less if the image is shorter.
int64_t dataEnd()
{
    return std::min(FreeSpace::discSectors(),
                    static_cast<int64_t>(Module1::DiscImg.size()) / Module1::kSectorSize);
}

int batchDepth = 0;
// The runs given back while a ReleaseBatch holds them, in the order they came.
std::vector<Allocation::Region> heldRuns;

// Makes list the free space list, writes the map and compacts the disc when 80 or more regions are
// left. A list longer than the map's 82 regions is never written: the released runs have already
// left the catalogue, so compaction builds the map from the catalogue alone. (A release that would
// overflow the map on a disc that compaction refuses is refused before anything is written.)
void setList(const std::vector<Allocation::Region> &list)
{
    if (list.size() > static_cast<size_t>(FreeSpace::kMapRegions)) {
        Module6::Compact();
        return;
    }
    const int num = static_cast<int>(list.size());
    for (int i = 0; i < num; ++i) {
        Module1::FreeSpaceMap[i] = static_cast<int32_t>(list[static_cast<size_t>(i)].start);
        Module1::FreeSpaceLen[i] = static_cast<int32_t>(list[static_cast<size_t>(i)].length);
    }
    Module1::FreeSpaceNum = num;
    Module2::writeFreeSpaceMap();
    Compaction::regionsReleased();
}

void removeRegion(int region)
{
    for (int i = region; i < Module1::FreeSpaceNum - 1; ++i) {
        Module1::FreeSpaceMap[i] = Module1::FreeSpaceMap[i + 1];
        Module1::FreeSpaceLen[i] = Module1::FreeSpaceLen[i + 1];
    }
    --Module1::FreeSpaceNum;
}

} // namespace

namespace Allocation
{

std::vector<Region> currentList()
{
    std::vector<Region> list;
    for (int i = 0; i < Module1::FreeSpaceNum; ++i)
        list.push_back({Module1::FreeSpaceMap[i], Module1::FreeSpaceLen[i]});
    return list;
}

int chooseRegion(int64_t size)
{
    for (int i = 0; i < Module1::FreeSpaceNum; ++i) {
        if (int64_t{Module1::FreeSpaceLen[i]} * Module1::kSectorSize >= size)
            return i;
    }
    return -1;
}

int chooseRegionOrRefuse(int64_t size)
{
    const int region = chooseRegion(size);
    if (region < 0)
        Module1::showMessage(kNoSpaceMessage);
    return region;
}

int64_t clearRun(int region, int64_t size)
{
    const int64_t start = Module1::FreeSpaceMap[region];
    const int64_t offset = start * Module1::kSectorSize;
    const int64_t bytes = Catalogue::sectorsFor(size) * Module1::kSectorSize;
    if (Module1::inImage(offset, bytes))
        std::fill_n(Module1::DiscImg.begin() + offset, bytes, 0);
    return start;
}

void takeFromRegion(int region, int64_t size)
{
    const int64_t n = Catalogue::sectorsFor(size);
    if (n < Module1::FreeSpaceLen[region]) {
        Module1::FreeSpaceMap[region] += static_cast<int32_t>(n);
        Module1::FreeSpaceLen[region] -= static_cast<int32_t>(n);
    } else {
        removeRegion(region);
    }
    Module2::writeFreeSpaceMap();
}

std::vector<Region> listAfterReleases(std::vector<Region> runs)
{
    std::vector<Region> all = currentList();
    const int64_t end = dataEnd();
    for (const Region &run : runs) {
        const int64_t from = std::max(run.start, kFirstDataSector);
        const int64_t to = std::min(run.start + run.length, end);
        if (from < to)
            all.push_back({from, to - from});
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Region &a, const Region &b) { return a.start < b.start; });
    // Join neighbours that touch; on a damaged disc a run may also overlap a free region,
    // which is joined the same way rather than listed twice.
    std::vector<Region> list;
    for (const Region &r : all) {
        if (!list.empty() && list.back().start + list.back().length >= r.start)
            list.back().length =
                std::max(list.back().start + list.back().length, r.start + r.length) - list.back().start;
        else
            list.push_back(r);
    }
    return list;
}

std::vector<Region> listAfterRelease(int64_t start, int64_t sectors)
{
    return listAfterReleases({{start, sectors}});
}

void releaseRun(int64_t start, int64_t sectors)
{
    if (batchDepth > 0) {
        heldRuns.push_back({start, sectors});
        return;
    }
    setList(listAfterRelease(start, sectors));
}

bool releasesHeld()
{
    return batchDepth > 0;
}

ReleaseBatch::ReleaseBatch()
{
    ++batchDepth;
}

ReleaseBatch::~ReleaseBatch()
{
    if (--batchDepth > 0 || heldRuns.empty())
        return;
    std::vector<Region> runs;
    runs.swap(heldRuns);
    setList(listAfterReleases(std::move(runs)));
}

} // namespace Allocation
