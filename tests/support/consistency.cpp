/*
 * Checks the open image against itself and reports each disagreement as one line of text.
 * consistencyProblems first makes sure the disc size fits the image. checkMap then reads the free
 * space map in sectors 0 and 1 and compares it with Module1's free space list, and checkTree walks
 * the directory tree from the root. Both append a Run for every free region and every entry they
 * accept into one shared vector. checkRuns, which must come last, sorts those runs to find
 * overlaps and sectors that no run covers.
 */
#include "tests/support/consistency.h"

#include "engine/catalogue.h"
#include "engine/freespace.h"
#include "engine/image.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

namespace
{

// A stretch of sectors that is either free or owned by one entry, with the text that names it in
// problems.
struct Run {
    int64_t start;
    int64_t length;
    std::string what;
};

// Six upper-case hex digits with leading zeros, so 0x1A2 gives "0001A2"; a larger value prints in
// full.
std::string hex(int64_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06llX", static_cast<unsigned long long>(value));
    return text;
}

// Drops everything from the first NUL on, so a zero-padded name compares and prints as its visible
// characters; a name with no NUL is kept whole.
std::string cutName(std::string name)
{
    return name.substr(0, name.find('\0'));
}

void checkMap(int64_t disc, std::vector<std::string> &problems, std::vector<Run> &runs)
{
    // The end pointer counts bytes of 3-byte entries: each region has a 3-byte start in sector 0
    // and a 3-byte length at the same place in sector 1, so end / 3 is the region count.
    const int end = Module1::GetByte(FreeSpace::kEndPointer, 0xFF);
    if (end % 3 != 0 || end > 3 * FreeSpace::kMapRegions)
        problems.push_back("map end pointer " + std::to_string(end) + " is not a multiple of 3 up to 246");
    // The last byte of each map sector must equal Module3::CalcCRC of that sector.
    if (Module1::GetByte(0x0FF, 0xFF) != Module3::CalcCRC(0x000))
        problems.push_back("check byte of sector 0 is wrong");
    if (Module1::GetByte(0x1FF, 0xFF) != Module3::CalcCRC(0x100))
        problems.push_back("check byte of sector 1 is wrong");
    if (Module1::FreeSpaceNum != end / 3)
        problems.push_back("free space list holds " + std::to_string(Module1::FreeSpaceNum) +
                           " regions, the map " + std::to_string(end / 3));
    // Starts at 7 because sectors 0 to 6 hold the map and the root directory, the same run that
    // checkRuns adds.
    int64_t previousEnd = 7;
    // Loops only over regions that both the list and the map claim, so a count mismatch, already
    // reported, never reads past either.
    for (int i = 0; i < std::min(Module1::FreeSpaceNum, end / 3); ++i) {
        const int64_t start = Module1::readLE(3 * i, 3);
        const int64_t length = Module1::readLE(0x100 + 3 * i, 3);
        const std::string what =
            "free region " + std::to_string(i) + " (" + hex(start) + ", " + hex(length) + ")";
        if (start != Module1::FreeSpaceMap[i] || length != Module1::FreeSpaceLen[i])
            problems.push_back(what + " differs from the free space list");
        if (length <= 0)
            problems.push_back(what + " is empty");
        if (start < 7 || start + length > disc)
            problems.push_back(what + " lies outside the disc's data sectors");
        // Regions must ascend; a region that starts exactly where the one before ends is accepted,
        // e.g. (000007, 3) followed by (00000A, 2).
        if (start < previousEnd && i > 0)
            problems.push_back(what + " is out of order or overlaps the region before it");
        previousEnd = start + length;
        // Each region is recorded even when faulty, so checkRuns can still report overlaps with
        // it.
        runs.push_back({start, length, what});
    }
}

void checkTree(int64_t disc, std::vector<std::string> &problems, std::vector<Run> &runs)
{
    // A stack of directories still to visit, each with its dotted path from $, so the walk goes
    // depth first.
    struct Pending {
        int64_t sector;
        std::string path;
    };
    std::vector<Pending> pending{{Catalogue::kRootSector, "$"}};
    // The root is marked visited from the start, so an entry that leads back to the root is
    // reported as reached before.
    std::unordered_set<int64_t> visited{Catalogue::kRootSector};
    while (!pending.empty()) {
        const Pending dir = pending.back();
        pending.pop_back();
        const auto sector = static_cast<int32_t>(dir.sector);
        const int64_t block = Catalogue::dirOffset(sector);
        // Without a marker the rest of the block is not read, and none of its entries are checked
        // or recorded.
        if (!Catalogue::markerTest(sector)) {
            problems.push_back(dir.path + " has no directory marker");
            continue;
        }
        bool copy = true;
        for (int i = 0; i < 4; ++i)
            copy = copy && Module1::GetByte(block + Catalogue::kMarkerCopy + i, 0xFF) == "Hugo"[i];
        if (!copy)
            problems.push_back(dir.path + " has a damaged second marker");
        if (Module1::GetByte(block, 0xFF) != Module1::GetByte(block + Catalogue::kSequenceCopy, 0xFF))
            problems.push_back(dir.path + " has different sequence numbers at its start and end");
        std::string previous;
        // Entries end at the first unused slot; later slots are never read.
        for (int slot = 0; slot < Catalogue::kSlots && !Catalogue::unusedSlot(sector, slot); ++slot) {
            const std::string name = Module2::GetName(sector, slot);
            const std::string path = dir.path + "." + cutName(name);
            // Compares the raw names, not the cut ones.
            if (slot > 0 && Catalogue::compareNames(previous, name) >= 0)
                problems.push_back(path + " is out of name order or repeats a name");
            previous = name;
            const int64_t e = Catalogue::entryOffset(sector, slot);
            const int64_t start = Catalogue::childSector(e);
            const bool isDirectory = Catalogue::hasAttribute(e, Catalogue::kDirectory);
            // A directory occupies kDirSectors; a file occupies sectorsFor of its 4-byte length.
            const int64_t length = isDirectory
                                       ? Catalogue::kDirSectors
                                       : Catalogue::sectorsFor(Module1::readLE(e + Catalogue::kLength, 4));
            // An entry outside the data sectors is neither recorded nor descended into.
            if (start < 7 || start + length > disc) {
                problems.push_back(path + " lies outside the disc's data sectors");
                continue;
            }
            runs.push_back({start, length, path});
            if (!isDirectory)
                continue;
            // The insert fails on a second visit, whether from a cycle or a shared directory, and
            // that directory is not walked again.
            if (!visited.insert(start).second) {
                problems.push_back(path + " leads to a directory reached before");
                continue;
            }
            const int64_t child = Catalogue::dirOffset(start);
            // Parent and own name are checked only when the child has a marker; otherwise the
            // child is still pushed and reported when it is popped.
            if (Catalogue::markerTest(start)) {
                if (Module1::readLE(child + Catalogue::kParent, 3) != static_cast<uint32_t>(sector))
                    problems.push_back(path + " has parent pointer " +
                                       hex(Module1::readLE(child + Catalogue::kParent, 3)) + " instead of " +
                                       hex(sector));
                if (Module2::GetDirName(static_cast<int32_t>(start)) != cutName(name))
                    problems.push_back(path + " calls itself " +
                                       Module2::GetDirName(static_cast<int32_t>(start)));
            }
            pending.push_back({start, path});
        }
    }
}

void checkRuns(int64_t disc, std::vector<std::string> &problems, std::vector<Run> &runs)
{
    // The run for sectors 0 to 6 is added here so those sectors count as owned.
    runs.push_back({0, 7, "the map and the root directory"});
    // Sorting by start lets one pass find overlaps between neighbours and the gaps between runs.
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.start < b.start; });
    // Sectors that no run reaches are lost: neither free nor owned by an entry.
    int64_t reached = 0;
    int64_t unowned = 0;
    int64_t firstUnowned = -1;
    // Adds the sectors between the furthest point reached and start to the count, remembering
    // where the first such gap began.
    const auto gapTo = [&](int64_t start) {
        if (start <= reached)
            return;
        unowned += start - reached;
        if (firstUnowned < 0)
            firstUnowned = reached;
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        if (i > 0 && runs[i - 1].start + runs[i - 1].length > runs[i].start)
            problems.push_back(runs[i - 1].what + " overlaps " + runs[i].what);
        gapTo(runs[i].start);
        // Uses max so that a short run inside a long one does not pull reached back. Example: runs
        // (0,7), (7,3) and (0C,5) on a 20-sector disc leave gaps at 0A–0B and 11–13, giving 5
        // unowned sectors, the first "00000A".
        reached = std::max(reached, runs[i].start + runs[i].length);
    }
    // The tail from the last run to the end of the disc counts too.
    gapTo(disc);
    if (unowned > 0)
        problems.push_back(std::to_string(unowned) +
                           " sector(s) neither free nor owned by an entry, the first " + hex(firstUnowned));
}

} // namespace

namespace TestSupport
{

std::vector<std::string> consistencyProblems()
{
    std::vector<std::string> problems;
    const int64_t disc = FreeSpace::discSectors();
    const int64_t imageSectors = static_cast<int64_t>(Module1::DiscImg.size()) / Module1::kSectorSize;
    // Returns early because every later check reads sectors up to disc.
    if (disc < 7 || disc > imageSectors) {
        problems.push_back("disc size " + std::to_string(disc) + " does not fit the image of " +
                           std::to_string(imageSectors) + " sectors");
        return problems;
    }
    std::vector<Run> runs;
    checkMap(disc, problems, runs);
    checkTree(disc, problems, runs);
    checkRuns(disc, problems, runs);
    return problems;
}

::testing::AssertionResult discIsConsistent()
{
    const std::vector<std::string> problems = consistencyProblems();
    if (problems.empty())
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult result = ::testing::AssertionFailure();
    result << "the disc image is inconsistent:";
    for (const std::string &p : problems)
        result << "\n  " << p;
    return result;
}

} // namespace TestSupport
