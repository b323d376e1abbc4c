/*
 * Walks a directory tree depth first using an explicit stack of frames. Each frame holds a
 * directory and an iterator at its next entry, so a deep or looping image cannot exhaust the call
 * stack. A trail of directory entries grows and shrinks with the frames below the top and is
 * passed to each callback. directoryPath walks from the root until an entry points at the sector,
 * directoryAtPath follows names down from the root, and slotOfDirectory scans one directory.
 */
#include "engine/walk.h"

#include "engine/image.h"

namespace Catalogue
{

std::string Entry::name() const
{
    return Module2::GetName(dir, slot);
}

bool walk(const Walk &steps)
{
    // The seen set is copied, so the Walk stays const and can be run again.
    std::unordered_set<int32_t> seen = steps.seen;
    std::vector<Entry> trail;
    // The top is recorded before anything is read, so an entry that points back at it is skipped
    // as SeenBefore.
    seen.insert(steps.top);
    if (!markerTest(steps.top))
        return steps.skip &&
               steps.skip(Place{steps.top, steps.depth, trail}, Skip::NotDirectory) == Step::Stop;
    // A top that answers SkipSubtree ends the walk at once, returning false and never calling
    // leave.
    const Step atTop = steps.enter ? steps.enter(Place{steps.top, steps.depth, trail}) : Step::Go;
    if (atTop != Step::Go)
        return atTop == Step::Stop;

    struct Frame {
        int32_t sector;
        int depth;
        Entries::Iterator next;
    };
    // The trail holds one entry for each frame below the top.
    std::vector<Frame> stack{{steps.top, steps.depth, entries(steps.top).begin()}};
    while (!stack.empty()) {
        const Frame here = stack.back();
        if (here.next == Entries::End{}) {
            stack.pop_back();
            if (steps.leave)
                steps.leave(Place{here.sector, here.depth, trail});
            // The trail is already empty when the top is left, since the top has no entry of its
            // own.
            if (!trail.empty())
                trail.pop_back();
            continue;
        }
        // The stored iterator is advanced before the entry is handled, so a child frame pushed
        // below resumes its parent at the next entry.
        ++stack.back().next;
        const Entry entry = *here.next;
        const Step step = steps.entry ? steps.entry(entry, Place{here.sector, here.depth, trail}) : Step::Go;
        if (step == Step::Stop)
            return true;
        if (step == Step::SkipSubtree || !entry.isDirectory())
            continue;

        const int32_t child = entry.child();
        const int depth = here.depth + 1;
        trail.push_back(entry);
        const Place there{child, depth, trail};
        std::optional<Skip> why;
        // The depth is tested before the seen set, so a directory that is too deep on one path is
        // not recorded and can still be entered through a shallower path. A block without the
        // marker is recorded before the marker test.
        if (depth >= steps.maxDepth)
            why = Skip::TooDeep;
        else if (!seen.insert(child).second)
            why = Skip::SeenBefore;
        else if (!markerTest(child))
            why = Skip::NotDirectory;
        // With no skip callback the answer is Go, but the entry is still not followed because why
        // is set.
        const Step in = why ? (steps.skip ? steps.skip(there, *why) : Step::Go)
                            : (steps.enter ? steps.enter(there) : Step::Go);
        if (in == Step::Stop)
            return true;
        // No frame was pushed for this entry, so its trail entry is removed here.
        if (why || in == Step::SkipSubtree) {
            trail.pop_back();
            continue;
        }
        stack.push_back({child, depth, entries(child).begin()});
    }
    return false;
}

std::optional<std::vector<std::string>> directoryPath(int32_t sector)
{
    // The root needs no walk, and the default walk starts there.
    if (sector == kRootSector)
        return std::vector<std::string>{};
    std::optional<std::vector<std::string>> found;
    Walk search;
    // Only the first matching entry in walk order counts. A directory at kMaxDepth or deeper is
    // never reached.
    search.entry = [&](const Entry &entry, const Place &in) {
        if (!entry.isDirectory() || entry.child() != sector)
            return Step::Go;
        std::vector<std::string> names;
        for (const Entry &step : in.trail)
            names.push_back(step.name());
        names.push_back(entry.name());
        found = std::move(names);
        return Step::Stop;
    };
    walk(search);
    return found;
}

int32_t directoryAtPath(const std::vector<std::string> &names)
{
    int32_t dir = kRootSector;
    for (const std::string &name : names) {
        // Each directory is tested before its entries are searched. The last sector reached is
        // returned without that test.
        if (!markerTest(dir))
            return -1;
        const int32_t slot = Module2::GetPos(dir, name);
        if (slot < 0)
            return -1;
        const Entry entry{dir, slot};
        if (!entry.isDirectory())
            return -1;
        dir = entry.child();
    }
    return dir;
}

int32_t slotOfDirectory(int32_t parentSector, int32_t dirSector)
{
    if (!markerTest(parentSector))
        return -1;
    // The scan stops at the first unused slot, like every loop over entries.
    for (const Entry entry : entries(parentSector))
        if (entry.isDirectory() && entry.child() == dirSector)
            return entry.slot;
    return -1;
}

} // namespace Catalogue
