/*
 * Builds disc images for tests from text lines and reads them back. Each line names a path from $
 * and is either "path/ [letters]" for a directory or "path load exec length [letters]" for a file,
 * with the three numbers in hex; blank lines and lines starting with # are skipped. addLine parses
 * a line, makeDirectories makes missing parents, and addFile writes the entry and its contents
 * straight into the catalogue and map. Each file is filled with pattern(path, length), so allFiles
 * output can later be compared with the same pattern. buildImage starts a new disc first, while
 * addEntries extends the open one.
 */
#include "tests/support/imagebuilder.h"

#include "engine/allocation.h"
#include "engine/blank.h"
#include "engine/catalogue.h"
#include "engine/delete.h"
#include "engine/image.h"
#include "engine/newdirectory.h"
#include "engine/properties.h"
#include "tests/support/consistency.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <unordered_set>

namespace
{

// "$.A.B" gives $, A and B; a name left empty between two dots is kept as an empty string.
std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '.'))
        parts.push_back(part);
    return parts;
}

// The directory at the path's names, made where missing; -1 after a test failure.
int32_t makeDirectories(const std::vector<std::string> &names, const std::string &line)
{
    int32_t dir = Catalogue::kRootSector;
    for (const std::string &name : names) {
        int32_t child = Module2::GetSector(dir, name);
        if (child < 0)
            child = Module2::NewDirectory(dir, name);
        if (child < 0) {
            ADD_FAILURE() << "image builder cannot make directory " << name << " for: " << line;
            return -1;
        }
        dir = child;
    }
    return dir;
}

bool hasLetter(const std::string &letters, char c)
{
    return letters.find(c) != std::string::npos;
}

void setBit7(int64_t offset)
{
    Module1::putByte(offset, static_cast<uint8_t>(Module1::GetByte(offset, 0xFF) | 0x80));
}

bool addFile(int32_t dir, const std::string &name, const std::string &path, uint32_t load, uint32_t exec,
             uint32_t length, const std::string &letters, const std::string &line)
{
    // Every refusal check (no region big enough, a full directory, a name already present) runs
    // before any byte is written, so a refused line leaves the image unchanged.
    const int region = Allocation::chooseRegion(length);
    if (region < 0 || Catalogue::directoryFull(dir) || Module2::GetPos(dir, name) >= 0) {
        ADD_FAILURE() << "image builder has no room for, or already has: " << line;
        return false;
    }
    // The sequence number is bumped before the slot opens, then stamped on the new slot once its
    // fields are written.
    const uint8_t sequence = Catalogue::sequenceBump(dir);
    const int slot = Catalogue::sortedPosition(dir, name);
    Catalogue::openSlot(dir, slot);
    const int64_t e = Catalogue::entryOffset(dir, slot);
    const std::array<uint8_t, 10> bytes = Catalogue::encodeName(name);
    for (size_t i = 0; i < bytes.size(); ++i)
        Module1::putByte(e + static_cast<int64_t>(i), bytes[i]);
    // Each letter present sets bit 7 of the entry byte at its index: R byte 0, W byte 1, L byte 2,
    // E byte 4; the bit at kDirectory is never set for a file.
    const std::string order = "RWL?E";
    for (int bit = 0; bit < 5; ++bit)
        if (bit != Catalogue::kDirectory && hasLetter(letters, order[static_cast<size_t>(bit)]))
            setBit7(e + bit);
    // The start is read from the region before takeFromRegion runs, which happens last.
    const int64_t start = Module1::FreeSpaceMap[region];
    Module1::writeLE(e + Catalogue::kLoad, 4, load);
    Module1::writeLE(e + Catalogue::kExec, 4, exec);
    Module1::writeLE(e + Catalogue::kLength, 4, length);
    Module1::writeLE(e + Catalogue::kStart, 3, static_cast<uint32_t>(start));
    Catalogue::sequenceStamp(dir, slot, sequence);
    Allocation::clearRun(region, length);
    // Contents go byte by byte from the start sector on, and they depend only on the upper-cased
    // path and the length.
    const std::vector<uint8_t> contents = TestSupport::pattern(path, length);
    for (size_t i = 0; i < contents.size(); ++i)
        Module1::putByte(start * Module1::kSectorSize + static_cast<int64_t>(i), contents[i]);
    Allocation::takeFromRegion(region, length);
    return true;
}

bool addLine(const std::string &line)
{
    std::istringstream in(line);
    std::string path;
    // A blank or whitespace-only line fails the read and is skipped, the same as a comment.
    if (!(in >> path) || path[0] == '#')
        return true;
    const bool isDirectory = path.back() == '/';
    if (isDirectory)
        path.pop_back();
    std::vector<std::string> names = splitPath(path);
    // Example: "$.A.B 1900 8023 200 RL" splits into $, A and B. B is the name, A is made where
    // missing, and the file gets 0x200 = 512 bytes with R and L set. "$" alone, or a path not
    // starting with $, fails.
    if (names.size() < 2 || names.front() != "$") {
        ADD_FAILURE() << "image builder needs a path from $: " << line;
        return false;
    }
    const std::string name = names.back();
    names.erase(names.begin());
    names.pop_back();
    const int32_t dir = makeDirectories(names, line);
    if (dir < 0)
        return false;

    if (isDirectory) {
        std::string letters;
        in >> letters;
        if (Module2::GetSector(dir, name) < 0 && Module2::NewDirectory(dir, name) < 0) {
            ADD_FAILURE() << "image builder cannot make directory: " << line;
            return false;
        }
        // Directory attributes change only when letters are given, and only R, W and L are read.
        if (!letters.empty())
            Module2::SetFileAttr(dir, name, hasLetter(letters, 'R'), hasLetter(letters, 'W'),
                                 hasLetter(letters, 'L'));
        return true;
    }
    std::string load, exec, length, letters;
    if (!(in >> load >> exec >> length)) {
        ADD_FAILURE() << "image builder needs load, exec and length for: " << line;
        return false;
    }
    in >> letters;
    // A file line with no letters gets W and R.
    if (letters.empty())
        letters = "WR";
    return addFile(dir, name, path, static_cast<uint32_t>(std::stoul(load, nullptr, 16)),
                   static_cast<uint32_t>(std::stoul(exec, nullptr, 16)),
                   static_cast<uint32_t>(std::stoul(length, nullptr, 16)), letters, line);
}

void collectFiles(int32_t dir, const std::string &path, std::unordered_set<int32_t> &visited,
                  std::map<std::string, std::vector<uint8_t>> &files)
{
    // An unmarked or already visited directory is ignored, so a looping tree still ends.
    if (!Catalogue::markerTest(dir) || !visited.insert(dir).second)
        return;
    for (int slot = 0; slot < Catalogue::kSlots && !Catalogue::unusedSlot(dir, slot); ++slot) {
        const int64_t e = Catalogue::entryOffset(dir, slot);
        std::string name = Module2::GetName(dir, slot);
        name = name.substr(0, name.find('\0'));
        const auto start = static_cast<int64_t>(Catalogue::childSector(e));
        if (Catalogue::hasAttribute(e, Catalogue::kDirectory)) {
            collectFiles(static_cast<int32_t>(start), path + "." + name, visited, files);
            continue;
        }
        const int64_t length = Module1::readLE(e + Catalogue::kLength, 4);
        std::vector<uint8_t> bytes;
        // Stops at the end of the image, so a file that runs off the image yields only the bytes
        // up to there.
        for (int64_t i = 0; i < length && Module1::inImage(start * Module1::kSectorSize + i, 1); ++i)
            bytes.push_back(static_cast<uint8_t>(Module1::GetByte(start * Module1::kSectorSize + i, 0xFF)));
        files[path + "." + name] = std::move(bytes);
    }
}

} // namespace

namespace TestSupport
{

bool buildImage(const std::string &lines, int64_t sectors)
{
    Module3::NewDisc(static_cast<int32_t>(sectors), 1, 1);
    const bool built = addEntries(lines);
    // Clears gDirty after building, so the built image starts with that flag false.
    Module1::gDirty = false;
    return built;
}

bool addEntries(const std::string &lines)
{
    std::istringstream in(lines);
    std::string line;
    bool built = true;
    while (std::getline(in, line))
        built = addLine(line) && built;
    // Every image the builder makes is sound; tests that want damage make it afterwards.
    EXPECT_TRUE(TestSupport::discIsConsistent()) << "after the image builder";
    return built;
}

std::vector<uint8_t> pattern(const std::string &path, int64_t length)
{
    // Hashes the path with a to z upper-cased, so paths differing only in letter case get the same
    // bytes.
    uint32_t h = 2166136261u;
    for (const char c : path) {
        h ^= static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        h *= 16777619u;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((h >> (8 * (i % 4))) + i * 131 + (i >> 8) * 7);
    return bytes;
}

std::optional<EntryPlace> findEntry(const std::string &path)
{
    const std::vector<std::string> names = splitPath(path);
    if (names.size() < 2 || names.front() != "$")
        return std::nullopt;
    int32_t dir = Catalogue::kRootSector;
    for (size_t i = 1; i < names.size(); ++i) {
        const int32_t slot = Module2::GetPos(dir, names[i]);
        if (slot < 0)
            return std::nullopt;
        const int64_t e = Catalogue::entryOffset(dir, slot);
        // The last name returns its place whether it is a file or a directory; earlier names are
        // followed through childSector.
        if (i + 1 == names.size())
            return EntryPlace{dir, slot, e};
        dir = static_cast<int32_t>(Catalogue::childSector(e));
    }
    return std::nullopt;
}

int32_t directorySector(const std::string &path)
{
    if (path == "$")
        return Catalogue::kRootSector;
    const std::optional<EntryPlace> place = findEntry(path);
    // -1 for a missing path and for a file.
    if (!place || !Catalogue::hasAttribute(place->offset, Catalogue::kDirectory))
        return -1;
    return static_cast<int32_t>(Catalogue::childSector(place->offset));
}

std::map<std::string, std::vector<uint8_t>> allFiles()
{
    std::map<std::string, std::vector<uint8_t>> files;
    std::unordered_set<int32_t> visited;
    collectFiles(Catalogue::kRootSector, "$", visited, files);
    return files;
}

// File lines of 0x100 = 256 bytes each. K files are filed 40 per directory ($.K0, $.K1 and so on):
// one comes before everything else and one after each H file and each $.X file. Example: holes 2
// and xFiles 1 give K0.F0, H0.F0, K0.F1, H0.F1, K0.F2, $.X/, X.F0, K0.F3.
std::string fragmentedLines(int holes, int xFiles)
{
    std::string lines;
    int kept = 0;
    const auto keep = [&] {
        lines += "$.K" + std::to_string(kept / 40) + ".F" + std::to_string(kept % 40) + " 0 0 100\n";
        ++kept;
    };
    keep();
    for (int i = 0; i < holes; ++i) {
        lines += "$.H" + std::to_string(i / 40) + ".F" + std::to_string(i % 40) + " 0 0 100\n";
        keep();
    }
    lines += "$.X/\n";
    for (int i = 0; i < xFiles; ++i) {
        lines += "$.X.F" + std::to_string(i) + " 0 0 100\n";
        keep();
    }
    return lines;
}

// Deletes the first holes files written under $.H<n> by fragmentedLines, which the image must
// already hold; ASSERT_EQ returns from this function at the first failure.
void punchHoles(int holes)
{
    for (int i = 0; i < holes; ++i) {
        const int32_t dir = directorySector(std::string("$.H").append(std::to_string(i / 40)));
        ASSERT_EQ(Module2::DeleteFile(dir, std::string("F").append(std::to_string(i % 40)), false, false),
                  Engine::Outcome::Done);
    }
}

// Adds to the counts rather than setting them. The lines make 40 group directories with 6 files
// each, 1600 D directories with 11 files each, and an S directory with 6 files under each of the
// first 360 D directories (groups 0 to 8): 2000 directories and 20000 files.
std::string bigHardDiscLines(int &directories, int &files)
{
    constexpr int kGroups = 40;
    constexpr int kPerGroup = 40;
    constexpr int kDeeper = 360;
    std::string lines;
    int n = 0;
    const auto addFiles = [&](const std::string &dir, int count) {
        for (int f = 0; f < count; ++f, ++n) {
            char line[96];
            // Lengths run from 1 to 5000 bytes, written in hex: n = 1 gives 1 + 7919 % 5000 =
            // 2921, printed "B69".
            std::snprintf(line, sizeof line, "%s.F%02d 1900 801F %X\n", dir.c_str(), f,
                          1 + (n * 7919) % 5000);
            lines += line;
        }
    };
    for (int g = 0; g < kGroups; ++g) {
        const std::string group = "$.G" + std::to_string(g);
        lines += group + "/\n";
        ++directories;
        addFiles(group, 6);
        for (int d = 0; d < kPerGroup; ++d) {
            const std::string dir = group + ".D" + std::to_string(d);
            lines += dir + "/\n";
            ++directories;
            addFiles(dir, 11);
            if (g * kPerGroup + d < kDeeper) {
                lines += dir + ".S/\n";
                ++directories;
                addFiles(dir + ".S", 6);
            }
        }
    }
    files += n;
    return lines;
}

} // namespace TestSupport
