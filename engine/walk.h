#pragma once
// Walking the catalogue: the entries of one directory, the one bounded walk of a directory tree
// that everything visiting the tree shares, and the path queries built on them.

#include "engine/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Catalogue
{

// One used slot of a directory.
struct Entry {
    int32_t dir = 0; // the directory that holds it
    int slot = 0;

    int64_t offset() const { return entryOffset(dir, slot); }
    std::string name() const;
    bool isDirectory() const { return hasAttribute(offset(), kDirectory); }
    // The start sector: for a directory entry, its directory block.
    int32_t child() const { return static_cast<int32_t>(childSector(offset())); }
};

// The used slots of a directory in slot order, up to the first unused slot. The marker is not
// tested: a caller that needs a directory block tests markerTest first. The slots are read as the
// loop goes, so a loop that closes or opens slots of the same directory must not go on.
class Entries
{
public:
    struct End {
    };
    class Iterator
    {
    public:
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(int32_t dir, int slot) : m_dir(dir), m_slot(slot) {}
        Entry operator*() const { return {m_dir, m_slot}; }
        Iterator &operator++()
        {
            ++m_slot;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator was = *this;
            ++m_slot;
            return was;
        }
        bool operator==(End) const { return m_slot >= kSlots || unusedSlot(m_dir, m_slot); }

    private:
        int32_t m_dir = 0;
        int m_slot = 0;
    };

    explicit Entries(int32_t dir) : m_dir(dir) {}
    Iterator begin() const { return {m_dir, 0}; }
    End end() const { return {}; }

private:
    int32_t m_dir;
};

inline Entries entries(int32_t dirSector)
{
    return Entries(dirSector);
}

// Deeper than any path ADFS can name: a damaged image that chains more directories than this is
// not followed further by the walks that show the tree.
inline constexpr int kMaxDepth = 256;
// For walks that must see every directory however deep (compaction, deletion).
inline constexpr int kNoDepthLimit = INT32_MAX;

// Why a walk did not follow a directory entry.
enum class Skip {
    TooDeep,      // it would stand at maxDepth or deeper
    SeenBefore,   // its block was met already: a loop back up the tree or a block shared by two entries
    NotDirectory, // its block lacks the marker
};

// A step's answer: go on, leave this directory's contents (or this entry's subtree) out, or end the walk.
enum class Step { Go, SkipSubtree, Stop };

// Where a walk stands: a directory and the entries that lead to it from the top of the walk.
struct Place {
    int32_t sector;
    int depth; // the walk's top stands at Walk::depth, each level below it one deeper
    // From the entry of the top's first sub-directory down to this directory's own entry (empty for the top).
    const std::vector<Entry> &trail;
};

// A walk of the tree below top, depth first in catalogue order: enter a directory, then each entry in
// slot order, a directory entry followed at once by its subtree, then leave the directory. Each
// directory block is entered once at most; a directory entry that is too deep, leads to a block met
// already or to a block without the marker is given to skip and not followed. The steps must not
// change the catalogue while it is walked.
struct Walk {
    int32_t top = kRootSector;
    int depth = 0;            // the top's depth (a subtree's place in a larger tree)
    int maxDepth = kMaxDepth; // directories at this depth or deeper are not followed
    // Directory blocks taken as met already; the top is entered all the same.
    std::unordered_set<int32_t> seen;

    // A directory about to be read; SkipSubtree leaves its entries out and it is not left.
    std::function<Step(const Place &)> enter;
    // Each entry of the directory at `in`; SkipSubtree does not follow a directory entry.
    std::function<Step(const Entry &, const Place &in)> entry;
    // A directory whose entries are all done: post-order.
    std::function<void(const Place &)> leave;
    // A directory not followed: the place it would have had (its entry ends the trail). A top
    // without the marker comes here too, as NotDirectory with an empty trail.
    std::function<Step(const Place &, Skip)> skip;
};

// Runs the walk; true when a step stopped it.
bool walk(const Walk &steps);

// The entry names from the root down to the directory at sector ({} for the root), along the first
// path a walk of the tree meets; none when the walk does not reach it.
std::optional<std::vector<std::string>> directoryPath(int32_t sector);
// The sector of the directory reached from the root through those names (compared without case), or
// -1 when one of them is missing or is not a directory.
int32_t directoryAtPath(const std::vector<std::string> &names);
// The slot of the directory entry in parentSector whose directory starts at dirSector; -1 if none.
int32_t slotOfDirectory(int32_t parentSector, int32_t dirSector);

} // namespace Catalogue
