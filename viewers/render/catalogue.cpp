#include "viewers/render/catalogue.h"

#include "engine/catalogue.h"
#include "engine/freespace.h"
#include "engine/image.h"
#include "viewers/render/format.h"

#include <algorithm>
#include <array>
#include <set>

namespace
{

constexpr size_t kCellsPerRow = 4;
constexpr size_t kNameColumns = 10;
constexpr size_t kAttributeColumns = 3;
constexpr size_t kHeaderColumns = 19;
// Deeper than any path ADFS can name; a damaged image that chains more directories than this
// would otherwise give a listing whose paths, and so its text, grow without useful end.
constexpr int kMaxDepth = 256;

using Catalogue::entryOffset;

std::string_view optionName(int option)
{
    static constexpr std::array<std::string_view, 5> kNames = {"Off ", "Load", "Run ", "Exec", ""};
    return option >= 0 && option < static_cast<int>(kNames.size()) ? kNames[static_cast<size_t>(option)]
                                                                   : std::string_view{};
}

// A slot whose name begins with the character 0 ends the catalogue; a name that is empty
// because its first byte is a CR is still an entry and is written with a blank name.
bool endOfCatalogue(int32_t sector, int slot)
{
    return Catalogue::unusedSlot(sector, slot);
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
    for (int slot = 0; slot < Catalogue::kSlots && !endOfCatalogue(sector, slot); ++slot) {
        appendCell(row, sector, slot);
        if (++cells % kCellsPerRow == 0) {
            row.push_back('\r');
            sink.ShowData(row);
            row.clear();
        }
    }
    if (cells == 0 || cells % kCellsPerRow != 0)
        row.push_back('\r');
    row.push_back('\r');
    sink.ShowData(row);
}

void writeExLines(Render::Sink &sink, int32_t sector)
{
    std::string line;
    for (int slot = 0; slot < Catalogue::kSlots && !endOfCatalogue(sector, slot); ++slot) {
        const int64_t entry = entryOffset(sector, slot);
        line.clear();
        appendCell(line, sector, slot);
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

// One directory of a recursive listing and everything below it. The sub-directory pass
// stops at the end of the catalogue as the scan does, and visited holds every directory
// listed so far, so a damaged image whose directories loop still comes to an end.
void listAll(Render::Sink &sink, int32_t sector, const std::string &path, Listing kind,
             std::set<int32_t> &visited, int depth)
{
    if (!Catalogue::markerTest(sector)) {
        writeNotDirectory(sink);
        return;
    }
    if (!visited.insert(sector).second)
        return;
    const std::string rule = Module2::MyString(40, "*");
    sink.ShowData(rule + "\r" + path + "\r" + rule + "\r");
    Render::ShowHeader(sink, sector);
    if (kind == Listing::Cat) {
        writeCatRows(sink, sector);
    } else {
        writeExLines(sink, sector);
        sink.ShowData("\r");
    }
    if (depth + 1 >= kMaxDepth)
        return;
    for (int slot = 0; slot < Catalogue::kSlots && !endOfCatalogue(sector, slot); ++slot) {
        const int64_t entry = entryOffset(sector, slot);
        if (!Catalogue::hasAttribute(entry, Catalogue::kDirectory))
            continue;
        const auto child = static_cast<int32_t>(Catalogue::childSector(entry));
        listAll(sink, child, path + "." + Module2::GetDirName(child), kind, visited, depth + 1);
    }
}

} // namespace

namespace Render
{

void ShowHeader(Sink &sink, int32_t sector)
{
    const int64_t block = Catalogue::dirOffset(sector);
    const int option = Module1::GetByte(FreeSpace::kBootOption, 0xFF);
    std::string s;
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
    s += " Lib. \"Unset\"\r\r";
    sink.ShowData(s);
}

void ShowCat(Sink &sink, int32_t sector)
{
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
    std::set<int32_t> visited;
    listAll(sink, sector, path, Listing::Cat, visited, 0);
    return Module2::GetDirName(sector);
}

std::string ShowExAll(Sink &sink, int32_t sector, const std::string &path)
{
    std::set<int32_t> visited;
    listAll(sink, sector, path, Listing::Ex, visited, 0);
    return Module2::GetDirName(sector);
}

void ShowMap(Sink &sink)
{
    sink.ShowData("Address : Length\r");
    const int32_t regions = std::clamp<int32_t>(Module1::FreeSpaceNum, 0, Module1::kFreeSpaceSlots);
    std::string line;
    for (int32_t i = 0; i < regions; ++i) {
        line.clear();
        appendHex(line, static_cast<uint32_t>(Module1::FreeSpaceMap[i]) & 0xFFFFFF, 6);
        line += "  : ";
        appendHex(line, static_cast<uint32_t>(Module1::FreeSpaceLen[i]) & 0xFFFFFF, 6);
        line.push_back('\r');
        sink.ShowData(line);
    }
}

} // namespace Render
