#include "engine/delete.h"

#include "engine/allocation.h"
#include "engine/catalogue.h"
#include "engine/compact.h"
#include "engine/editchecks.h"
#include "engine/freespace.h"
#include "engine/image.h"
#include "engine/walk.h"

#include <deque>
#include <optional>

namespace
{

// The name of the first entry below dirSector that a recursive deletion must not follow:
// a directory block without the marker (its "entries" would be garbage), or one that leads
// back to a directory already met. Empty when the whole tree below is sound; entries then
// counts the entries below it.
std::string damagedBelow(int32_t parentSector, int32_t dirSector, const std::string &name, int64_t &entries)
{
    std::string damaged;
    Catalogue::Walk check;
    check.top = dirSector;
    check.maxDepth = Catalogue::kNoDepthLimit;
    check.seen = {Catalogue::kRootSector};
    if (parentSector >= 0)
        check.seen.insert(parentSector);
    check.entry = [&](const Catalogue::Entry &, const Catalogue::Place &) {
        ++entries;
        return Catalogue::Step::Go;
    };
    check.skip = [&](const Catalogue::Place &place, Catalogue::Skip) {
        damaged = place.trail.empty() ? name : place.trail.back().name();
        return Catalogue::Step::Stop;
    };
    Catalogue::walk(check);
    return damaged;
}

// One directory being emptied; its sectors follow it if a compaction moves it.
struct Level {
    Level(int32_t parent, int32_t dir, std::string entryName)
        : parentSector(parent), dirSector(dir), name(std::move(entryName))
    {
    }
    Compaction::TrackedSector parentSector;
    Compaction::TrackedSector dirSector;
    std::string name;
};

} // namespace

namespace Module2
{

Engine::Outcome DeleteFile(int32_t dirSector, const std::string &name, bool isDirectory, bool force)
{
    if (Edits::refuseDamagedDirectory(dirSector))
        return Engine::Outcome::Refused;
    const int32_t slot = GetPos(dirSector, name);
    if (slot < 0)
        return Engine::Outcome::Done;
    const int64_t e = Catalogue::entryOffset(dirSector, slot);
    if (!force && Catalogue::hasAttribute(e, Catalogue::kLocked)) {
        Module1::showMessage(
            (isDirectory ? "Cannot Delete Locked Directory : " : "Cannot Delete Locked File : ") + name);
        return Engine::Outcome::Refused;
    }
    if (isDirectory && !Catalogue::unusedSlot(Catalogue::childSector(e), 0)) {
        Module1::showMessage("Cannot Delete Non Empty Directory : " + name);
        return Engine::Outcome::Refused;
    }
    const int64_t start = Catalogue::childSector(e);
    const int64_t count = isDirectory ? Catalogue::kDirSectors
                                      : Catalogue::sectorsFor(Module1::readLE(e + Catalogue::kLength, 4));
    // A map that cannot hold one more region must be compacted by this release; on a disc
    // too damaged to compact the deletion would overflow it, so it is refused up front. Releases
    // held for a batch are merged at its end, on a disc that was found sound for it.
    if (!Allocation::releasesHeld() &&
        static_cast<int>(Allocation::listAfterRelease(start, count).size()) > FreeSpace::kMapRegions &&
        !Compaction::damage().empty()) {
        Module1::showMessage("Free Space Map Full, Cannot Delete : " + name);
        return Engine::Outcome::Refused;
    }

    Catalogue::sequenceBump(dirSector);
    Catalogue::closeSlot(dirSector, slot);
    Allocation::releaseRun(start, count);
    return Engine::Outcome::Done;
}

Engine::Outcome DeleteDirectory(int32_t parentSector, int32_t dirSector, const std::string &name, bool force,
                                bool recursive)
{
    int64_t releases = parentSector != -1 ? 1 : 0;
    if (recursive) {
        const std::string damaged = damagedBelow(parentSector, dirSector, name, releases);
        if (!damaged.empty()) {
            Module1::showMessage("Cannot Delete Damaged Directory : " + damaged);
            return Engine::Outcome::Refused;
        }
    }
    // The whole deletion runs on the entries it started with; the disc is compacted once at
    // the end if the releases left too many regions.
    Compaction::Deferral deferral;
    // Its releases are held and merged once when it ends, also when it is refused part-way, so a
    // tree scattered over the disc does not fill the map and compact the disc again and again.
    // Held releases may overflow the map, whose compaction must then succeed: on a disc too
    // damaged to compact, they are given back one at a time, each refused before the map overflows.
    std::optional<Allocation::ReleaseBatch> batch;
    if (recursive &&
        (Module1::FreeSpaceNum + releases <= FreeSpace::kMapRegions || Compaction::damage().empty()))
        batch.emplace();
    std::deque<Level> levels;
    levels.emplace_back(parentSector, dirSector, name);
    while (!levels.empty()) {
        Level &level = levels.back();
        const int32_t dir = level.dirSector.value();
        if (recursive && !Catalogue::unusedSlot(dir, 0)) {
            const int64_t e = Catalogue::entryOffset(dir, 0);
            const std::string first = GetName(dir, 0);
            if (Catalogue::hasAttribute(e, Catalogue::kDirectory)) {
                levels.emplace_back(dir, static_cast<int32_t>(Catalogue::childSector(e)), first);
                continue;
            }
            // Slot 0 is always found by its own name, so each round removes an entry or refuses.
            if (DeleteFile(dir, first, false, force) == Engine::Outcome::Refused)
                return Engine::Outcome::Refused;
            continue;
        }
        if (level.parentSector.value() != -1 &&
            DeleteFile(level.parentSector.value(), level.name, true, force) == Engine::Outcome::Refused)
            return Engine::Outcome::Refused;
        levels.pop_back();
    }
    return Engine::Outcome::Done;
}

} // namespace Module2
