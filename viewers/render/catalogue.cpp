/*
 * Renders directory catalogues and the free space map of the open image into a Render::Sink, as
 * lines ended by CR. ShowCat and ShowEX check the directory marker, then write the header from
 * ShowHeader and the entries, either as rows of four cells or one line each. ShowCatAll and
 * ShowExAll drive a Catalogue::walk whose enter callback writes a banner, header and listing for
 * each directory it reaches. A stack of paths is kept in step with the walk's enter and leave
 * calls. ShowMap reads the engine's free space arrays directly.
 */
#include "viewers/render/catalogue.h"

#include "engine/catalogue.h"
#include "engine/freespace.h"
#include "engine/image.h"
#include "engine/walk.h"
#include "viewers/render/format.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{

// Each *CAT cell is padded to the same width by kNameColumns and kAttributeColumns, so four cells
// line up as columns across the rows.
constexpr size_t kCellsPerRow = 4;
constexpr size_t kNameColumns = 10;
constexpr size_t kAttributeColumns = 3;
constexpr size_t kHeaderColumns = 19;
using Catalogue::entryOffset;

std::string_view optionName(int option)
{
    // Option values 0 to 3 have names padded to four characters. Option 4, and any value outside 0
    // to 4, gives an empty name.
    static constexpr std::array<std::string_view, 5> kNames = {"Off ", "Load", "Run ", "Exec", ""};
    return option >= 0 && option < static_cast<int>(kNames.size()) ? kNames[static_cast<size_t>(option)]
                                                                   : std::string_view{};
}

// Name, blank, attribute letters, sequence number: the *CAT cell and the start of an *EX line.
void appendCell(std::string &s, int32_t sector, int slot)
{
    const int64_t entry = entryOffset(sector, slot);
    Render::appendPadded(s, Module2::GetName(sector, slot), kNameColumns);
    s.push_back(' ');
    Render::appendPadded(s, Module4::FileAttr(entry), kAttributeColumns);
    s.push_back('(');
    s += Module3::Get1Hex(entry + Catalogue::kSequence);
    s += ")  ";
}

void writeCatRows(Render::Sink &sink, int32_t sector)
{
    std::string row;
    size_t cells = 0;
    // An entry whose name is empty because its first byte is a CR is written with a blank name.
    for (const Catalogue::Entry entry : Catalogue::entries(sector)) {
        appendCell(row, sector, entry.slot);
        // At 4, 8 and later multiples of four cells, the row is closed with a CR and written. Six
        // entries give one full row, with two cells left over for the code below.
        if (++cells % kCellsPerRow == 0) {
            row.push_back('\r');
            sink.ShowData(row);
            row.clear();
        }
    }
    // A part-filled last row gets its CR here, and the extra CR after it leaves a blank line. With
    // eight entries, both rows are already closed, so only the blank line is added. With no
    // entries, "\r\r" is written.
    if (cells == 0 || cells % kCellsPerRow != 0)
        row.push_back('\r');
    row.push_back('\r');
    sink.ShowData(row);
}

void writeExLines(Render::Sink &sink, int32_t sector)
{
    std::string line;
    for (const Catalogue::Entry e : Catalogue::entries(sector)) {
        const int64_t entry = e.offset();
        line.clear();
        appendCell(line, sector, e.slot);
        // A directory entry shows only its start sector. A file also shows its load and exec
        // addresses and its length.
        if (Catalogue::hasAttribute(entry, Catalogue::kDirectory)) {
            line += Module3::Get3Hex(entry + Catalogue::kStart);
        } else {
            line += Module3::Get4Hex(entry + Catalogue::kLoad);
            line += "  ";
            line += Module3::Get4Hex(entry + Catalogue::kExec);
            line += "  ";
            line += Module3::Get4Hex(entry + Catalogue::kLength);
            line += "  ";
            line += Module3::Get3Hex(entry + Catalogue::kStart);
        }
        line.push_back('\r');
        sink.ShowData(line);
    }
}

void writeNotDirectory(Render::Sink &sink)
{
    std::string line(Render::kNotDirectory);
    line.push_back('\r');
    sink.ShowData(line);
}

enum class Listing { Cat, Ex };

// The directory and, depth first, every directory below it. The walk enters each directory
// once, so a damaged image whose directories loop still comes to an end.
void listAll(Render::Sink &sink, int32_t sector, const std::string &path, Listing kind)
{
    // paths works as a stack: enter pushes and leave pops, so back() is always the path of the
    // directory being listed.
    std::vector<std::string> paths;
    Catalogue::Walk listing;
    listing.top = sector;
    listing.enter = [&](const Catalogue::Place &place) {
        // The top directory uses the caller's path as given. Each one below adds "." and its own
        // name to its parent's path, so a path "A" with a child named "B" gives "A.B".
        paths.push_back(paths.empty() ? path : paths.back() + "." + Module2::GetDirName(place.sector));
        // The path stands between two copies of the same rule string.
        const std::string rule = Module2::MyString(40, "*");
        sink.ShowData(rule + "\r" + paths.back() + "\r" + rule + "\r");
        Render::ShowHeader(sink, place.sector);
        if (kind == Listing::Cat) {
            writeCatRows(sink, place.sector);
        } else {
            writeExLines(sink, place.sector);
            // The extra CR leaves a blank line before the next banner, which writeCatRows already
            // does for *CATALL.
            sink.ShowData("\r");
        }
        return Catalogue::Step::Go;
    };
    listing.leave = [&](const Catalogue::Place &) { paths.pop_back(); };
    // A block without the marker says so each time it is reached; a directory met again is
    // not listed again, and one too deep is left out.
    listing.skip = [&](const Catalogue::Place &place, Catalogue::Skip why) {
        if (why != Catalogue::Skip::TooDeep && !Catalogue::markerTest(place.sector))
            writeNotDirectory(sink);
        return Catalogue::Step::Go;
    };
    Catalogue::walk(listing);
}

} // namespace

namespace Render
{

void ShowHeader(Sink &sink, int32_t sector)
{
    const int64_t block = Catalogue::dirOffset(sector);
    const int option = Module1::GetByte(FreeSpace::kBootOption, 0xFF);
    std::string s;
    // Each left-hand item is padded to kHeaderColumns, so the right-hand items line up across the
    // three lines.
    appendPadded(s, Module2::GetTitle(sector), kHeaderColumns);
    s += " (";
    s += Module3::Get1Hex(block);
    s += ")\r";
    appendPadded(s, "Drive:0", kHeaderColumns);
    s += " Option ";
    s += Module3::Get1Hex(FreeSpace::kBootOption);
    s += " (";
    s += optionName(option);
    s += ")\r";
    appendPadded(s, "Dir. " + Module2::GetDirName(sector), kHeaderColumns);
    // The library is always shown as unset, and the second CR leaves a blank line under the
    // header.
    s += " Lib. \"Unset\"\r\r";
    sink.ShowData(s);
}

void ShowCat(Sink &sink, int32_t sector)
{
    // When the marker test fails, only the not-a-directory line is written; no header appears.
    if (!Catalogue::markerTest(sector)) {
        writeNotDirectory(sink);
        return;
    }
    ShowHeader(sink, sector);
    writeCatRows(sink, sector);
}

void ShowEX(Sink &sink, int32_t sector)
{
    if (!Catalogue::markerTest(sector)) {
        writeNotDirectory(sink);
        return;
    }
    ShowHeader(sink, sector);
    writeExLines(sink, sector);
}

std::string ShowCatAll(Sink &sink, int32_t sector, const std::string &path)
{
    listAll(sink, sector, path, Listing::Cat);
    // The top directory's name is returned whichever listing ran, even when its block failed the
    // marker test.
    return Module2::GetDirName(sector);
}

std::string ShowExAll(Sink &sink, int32_t sector, const std::string &path)
{
    listAll(sink, sector, path, Listing::Ex);
    return Module2::GetDirName(sector);
}

void ShowMap(Sink &sink)
{
    sink.ShowData("Address : Length\r");
    // The count is clamped into 0 to kFreeSpaceSlots: a negative count lists nothing, and a count
    // above the slot count lists every slot.
    const int32_t regions = std::clamp<int32_t>(Module1::FreeSpaceNum, 0, Module1::kFreeSpaceSlots);
    std::string line;
    for (int32_t i = 0; i < regions; ++i) {
        line.clear();
        // Only the low 24 bits of each start and length are shown, in six hex columns.
        appendHex(line, static_cast<uint32_t>(Module1::FreeSpaceMap[i]) & 0xFFFFFF, 6);
        line += "  : ";
        appendHex(line, static_cast<uint32_t>(Module1::FreeSpaceLen[i]) & 0xFFFFFF, 6);
        line.push_back('\r');
        sink.ShowData(line);
    }
}

} // namespace Render
