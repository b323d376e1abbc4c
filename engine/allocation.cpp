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

std::vector<Region> listAfterRelease(int64_t start, int64_t sectors)
{
    std::vector<Region> list = currentList();
    const int64_t from = std::max(start, kFirstDataSector);
    const int64_t to = std::min(start + sectors, dataEnd());
    if (from >= to)
        return list;
    auto at = std::find_if(list.begin(), list.end(), [from](const Region &r) { return from < r.start; });
    list.insert(at, Region{from, to - from});
    // Join neighbours that touch; on a damaged disc a run may also overlap a free region,
    // which is joined the same way rather than listed twice.
    for (size_t i = 0; i + 1 < list.size();) {
        Region &a = list[i];
        const Region &b = list[i + 1];
        if (a.start <= b.start && a.start + a.length >= b.start) {
            a.length = std::max(a.start + a.length, b.start + b.length) - a.start;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            i = 0;
        } else {
            ++i;
        }
    }
    return list;
}

void releaseRun(int64_t start, int64_t sectors)
{
    const std::vector<Region> list = listAfterRelease(start, sectors);
    const int num = static_cast<int>(std::min<size_t>(list.size(), Module1::kFreeSpaceSlots));
    for (int i = 0; i < num; ++i) {
        Module1::FreeSpaceMap[i] = static_cast<int32_t>(list[static_cast<size_t>(i)].start);
        Module1::FreeSpaceLen[i] = static_cast<int32_t>(list[static_cast<size_t>(i)].length);
    }
    Module1::FreeSpaceNum = num;
    Module2::writeFreeSpaceMap();
    Compaction::regionsReleased();
}

} // namespace Allocation
