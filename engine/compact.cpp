#include "engine/compact.h"

#include "engine/allocation.h"
#include "engine/catalogue.h"
#include "engine/freespace.h"
#include "engine/image.h"
#include "engine/walk.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Module6
{
std::vector<FileData> FileList;
int32_t FileCnt = 0;
} // namespace Module6

namespace
{

std::vector<Compaction::TrackedSector *> &trackedSectors()
{
    static std::vector<Compaction::TrackedSector *> tracked;
    return tracked;
}

int deferralDepth = 0;
// A release was made while a Deferral held its compaction back.
bool releasedWhileDeferred = false;

int64_t dataEnd()
{
    return std::min(FreeSpace::discSectors(),
                    static_cast<int64_t>(Module1::DiscImg.size()) / Module1::kSectorSize);
}

// A name as a message shows it: a NUL-padded name without its padding.
std::string shownName(const std::string &name)
{
    return name.substr(0, name.find('\0'));
}

// The name of a row, read from the catalogue the first time a message needs it: the walk reads
// no names. Called before anything moves, so the row's entry is still where the walk found it.
const std::string &nameOf(Module6::FileData &row)
{
    if (row.FileName.empty() && row.Slot >= 0)
        row.FileName = Module2::GetName(row.DirSector, row.Slot);
    return row.FileName;
}

std::string pathOf(int32_t row)
{
    std::string path;
    // Rows point only to rows appended before them, so the climb ends at the root.
    for (; row >= 0; row = Module6::FileList[static_cast<size_t>(row)].ParentRow) {
        const std::string name = shownName(nameOf(Module6::FileList[static_cast<size_t>(row)]));
        path = path.empty() ? name : name + "." + path;
    }
    return path;
}

int32_t appendRow(Module6::FileData row)
{
    Module6::FileList.push_back(std::move(row));
    Module6::FileCnt = static_cast<int32_t>(Module6::FileList.size());
    return Module6::FileCnt - 1;
}

// A row's start sector beside its index, so that sorting moves eight bytes a row, not the row.
using SectorRow = std::pair<int32_t, int32_t>;

// Sorts rows by start sector, keeping the walk order of equal starts (damage, reported by the
// caller): three stable passes over the bytes of the 24-bit start fields, linear in the rows.
void sortByStart(std::vector<SectorRow> &rows)
{
    std::vector<SectorRow> spare(rows.size());
    for (int shift = 0; shift < 24; shift += 8) {
        size_t at[257] = {};
        for (const SectorRow &r : rows)
            ++at[((static_cast<uint32_t>(r.first) >> shift) & 0xFF) + 1];
        for (int b = 0; b < 256; ++b)
            at[b + 1] += at[b];
        for (const SectorRow &r : rows)
            spare[at[(static_cast<uint32_t>(r.first) >> shift) & 0xFF]++] = r;
        rows.swap(spare);
    }
}

// Builds the list from the root and checks it; fills order with (start sector, row) by start sector.
std::string buildAndCheck(std::vector<SectorRow> &order)
{
    Module6::FileList.clear();
    Module6::FileCnt = 0;
    if (!Catalogue::markerTest(Catalogue::kRootSector))
        return "The Root Directory Is Damaged";
    std::string problem;
    if (Module6::BuildFileList(Catalogue::kRootSector, &problem) == Engine::Outcome::Refused)
        return problem;

    const auto &rows = Module6::FileList;
    order.clear();
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        order.emplace_back(rows[i].FileSector, static_cast<int32_t>(i));
    sortByStart(order);

    const int64_t end = dataEnd();
    int64_t usedTo = Allocation::kFirstDataSector;
    int32_t previous = 0;
    for (const auto &[sector, i] : order) {
        const Module6::FileData &row = rows[static_cast<size_t>(i)];
        if (i == 0)
            continue; // the root, at sector 2, below everything else
        if (sector < Allocation::kFirstDataSector || int64_t{sector} + row.NumSector > end)
            return pathOf(i) + " Lies Outside the Disc";
        if (sector < usedTo)
            return pathOf(previous) + " and " + pathOf(i) + " Overlap";
        usedTo = int64_t{sector} + row.NumSector;
        previous = i;
    }
    return {};
}

// Moves runs of sectors down the image, joining neighbouring moves by the same distance into one
// copy. Runs come in ascending order, each landing below its source and above every earlier one.
class Mover
{
public:
    void move(int64_t from, int64_t to, int64_t sectors)
    {
        if (m_sectors > 0 && m_from + m_sectors == from && m_to + m_sectors == to) {
            m_sectors += sectors;
            return;
        }
        flush();
        m_from = from;
        m_to = to;
        m_sectors = sectors;
    }
    void flush()
    {
        if (m_sectors > 0)
            std::memmove(Module1::DiscImg.data() + m_to * Module1::kSectorSize,
                         Module1::DiscImg.data() + m_from * Module1::kSectorSize,
                         static_cast<size_t>(m_sectors * Module1::kSectorSize));
        m_sectors = 0;
    }

private:
    int64_t m_from = 0;
    int64_t m_to = 0;
    int64_t m_sectors = 0;
};

} // namespace

namespace Module6
{

Engine::Outcome BuildFileList(int32_t dirSector, std::string *problem)
{
    FileData top;
    top.FileName = dirSector == Catalogue::kRootSector ? "$" : Module2::GetDirName(dirSector);
    top.FileType = 0;
    top.DirSector =
        static_cast<int32_t>(Module1::readLE(Catalogue::dirOffset(dirSector) + Catalogue::kParent, 3));
    top.FileSector = dirSector;
    top.NumSector = Catalogue::kDirSectors;

    // The rows of the directories being read, innermost last.
    std::vector<int32_t> holders{appendRow(std::move(top))};
    Catalogue::Walk rows;
    rows.top = dirSector;
    rows.maxDepth = Catalogue::kNoDepthLimit;
    rows.entry = [&](const Catalogue::Entry &entry, const Catalogue::Place &) {
        const int64_t e = entry.offset();
        const bool directory = entry.isDirectory();
        // Made in place, without a name: one is read only for a message.
        FileData &row = FileList.emplace_back();
        FileCnt = static_cast<int32_t>(FileList.size());
        row.FileType = directory ? 0 : 1;
        row.DirSector = entry.dir;
        row.FileSector = entry.child();
        row.NumSector =
            directory
                ? Catalogue::kDirSectors
                : static_cast<int32_t>(Catalogue::sectorsFor(Module1::readLE(e + Catalogue::kLength, 4)));
        row.Slot = entry.slot;
        row.ParentRow = holders.back();
        return Catalogue::Step::Go;
    };
    // A directory's row is the one its entry just appended.
    rows.enter = [&](const Catalogue::Place &place) {
        if (!place.trail.empty())
            holders.push_back(FileCnt - 1);
        return Catalogue::Step::Go;
    };
    rows.leave = [&](const Catalogue::Place &) { holders.pop_back(); };
    rows.skip = [&](const Catalogue::Place &, Catalogue::Skip why) {
        if (why != Catalogue::Skip::SeenBefore)
            return Catalogue::Step::Go; // a block without the marker moves as it is
        // A directory met twice is a loop back up the tree or a block shared by two entries.
        if (problem)
            *problem = pathOf(FileCnt - 1) + " Leads Back to a Directory Already Seen";
        return Catalogue::Step::Stop;
    };
    return Catalogue::walk(rows) ? Engine::Outcome::Refused : Engine::Outcome::Done;
}

void Compact()
{
    std::vector<SectorRow> order;
    const std::string problem = buildAndCheck(order);
    if (!problem.empty()) {
        Module1::showMessage("Cannot Compact Damaged Disc : " + problem);
        return;
    }
    Module1::MsgBar("Compacting Disc", true);
    Module1::setBusy(true);

    // The data first: rows go in start order and none overlap, so each lands below where it was,
    // in space already emptied. The checks above keep every run inside the image.
    std::vector<std::pair<int32_t, int32_t>> moves;
    Mover mover;
    int32_t next = Allocation::kFirstDataSector;
    for (const auto &[old, i] : order) {
        if (i == 0)
            continue; // the root stays at sector 2
        FileData &row = FileList[static_cast<size_t>(i)];
        if (old != next) {
            mover.move(old, next, row.NumSector);
            row.FileSector = next;
            moves.emplace_back(old, next);
        }
        next += row.NumSector;
    }
    mover.flush();

    // Then the catalogue, where every directory now stands: each entry's start sector, found by
    // its slot in the directory that holds it, and each directory's parent pointer.
    for (size_t i = 1; i < FileList.size(); ++i) {
        FileData &row = FileList[i];
        row.DirSector = FileList[static_cast<size_t>(row.ParentRow)].FileSector;
        const int64_t e = Catalogue::entryOffset(row.DirSector, row.Slot);
        if (Catalogue::childSector(e) != row.FileSector)
            Module1::writeLE(e + Catalogue::kStart, 3, static_cast<uint32_t>(row.FileSector));
        // A block without the marker is carried along but not written into.
        if (row.FileType == 0 && Catalogue::markerTest(row.FileSector))
            Module1::writeLE(Catalogue::dirOffset(row.FileSector) + Catalogue::kParent, 3,
                             static_cast<uint32_t>(row.DirSector));
    }

    const int64_t size = FreeSpace::discSectors();
    Module1::FreeSpaceNum = 0;
    if (next < size) {
        // A full disc has no free region at all rather than one of length 0.
        Module1::FreeSpaceMap[0] = next;
        Module1::FreeSpaceLen[0] = static_cast<int32_t>(size - next);
        Module1::FreeSpaceNum = 1;
    }
    Module2::writeFreeSpaceMap();
    Module2::GetFreeSpaceMap();
    Compaction::relocateTracked(moves);
    Module1::gDirty = true;
    Module1::setBusy(false);
}

} // namespace Module6

namespace Compaction
{

std::string damage()
{
    std::vector<SectorRow> order;
    return buildAndCheck(order);
}

TrackedSector::TrackedSector(int32_t sector) : m_sector(sector)
{
    trackedSectors().push_back(this);
}

TrackedSector::~TrackedSector()
{
    auto &tracked = trackedSectors();
    tracked.erase(std::find(tracked.begin(), tracked.end(), this));
}

void relocateTracked(const std::vector<std::pair<int32_t, int32_t>> &moves)
{
    for (TrackedSector *t : trackedSectors()) {
        const auto it = std::lower_bound(moves.begin(), moves.end(), std::make_pair(t->m_sector, INT32_MIN));
        if (it != moves.end() && it->first == t->m_sector)
            t->m_sector = it->second;
    }
}

Deferral::Deferral()
{
    ++deferralDepth;
}

Deferral::~Deferral()
{
    if (--deferralDepth > 0)
        return;
    // An edit that released nothing (one refused at once) leaves the disc as it found it, however
    // many regions its map holds.
    if (std::exchange(releasedWhileDeferred, false) && Module1::FreeSpaceNum >= kThreshold)
        Module6::Compact();
}

void regionsReleased()
{
    if (deferralDepth > 0)
        releasedWhileDeferred = true;
    if (Module1::FreeSpaceNum < kThreshold)
        return;
    // Held back inside a multi-step edit, unless the map has no room for another region.
    if (deferralDepth > 0 && Module1::FreeSpaceNum < FreeSpace::kMapRegions)
        return;
    Module6::Compact();
}

} // namespace Compaction
