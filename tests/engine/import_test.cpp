/*
 * Tests importing host files and folders into the disc image. Small helpers write host files with
 * optional .INF sidecars and read an entry's fields and bytes back. ImportTest gives each test a
 * fresh 2560-sector disc, clears the dirty and rebuild flags, and runs the consistency check at
 * teardown. Parameter tables cover sidecar layouts, refusals that must leave the image
 * byte-identical, and names whose first stored byte would be NUL. Further tests import nested
 * folders, stop at the first refused item, and carry hand-built catalogue names out through the
 * host and back in.
 */
#include "tests/engine/enginetest.h"
#include "tests/support/consistency.h"
#include "tests/support/imagebuilder.h"

#include <functional>
#include <optional>

namespace fs = std::filesystem;

namespace
{

// Bytes vary within a sector and, through i >> 8, from one sector to the next, so a sector copied
// to the wrong place shows. With seed 1, byte 256 is (1 + 1792 + 1) & 0xFF = 2, not 1.
std::vector<uint8_t> bytesOf(size_t n, uint8_t seed = 1)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

void writeBytes(const fs::path &file, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeText(const fs::path &file, const std::string &text)
{
    // The text is written byte for byte with no line end added, so each case chooses CRLF, a lone
    // CR or none.
    writeBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
}

// A host file, and its sidecar when a line is given (written with the line end given).
fs::path hostFile(const fs::path &folder, const std::string &name, const std::vector<uint8_t> &bytes,
                  const std::optional<std::string> &sidecar = std::nullopt)
{
    // Missing parent folders are created, so nested callers can pass paths that do not exist yet.
    fs::create_directories(folder);
    writeBytes(folder / name, bytes);
    if (sidecar)
        writeText(folder / (name + ".INF"), *sidecar);
    return folder / name;
}

// A host folder with its sidecar beside it.
fs::path hostFolder(const fs::path &parent, const std::string &name, const std::string &sidecar)
{
    fs::create_directories(parent / name);
    writeText(parent / (name + ".INF"), sidecar);
    return parent / name;
}

// Lines for the image builder: count files F00, F01, ... in the root.
std::string manyFiles(int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "$.F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " 0 0 10\n";
    return lines;
}

struct Entry {
    uint32_t load, exec, length, start;
    std::string attributes;
    std::vector<uint8_t> data;
};

std::optional<Entry> entryIn(int32_t dirSector, const std::string &name)
{
    // A negative sector or a name not found gives nullopt; otherwise the fields are read from the
    // entry, and length bytes are copied from its start sector.
    const int32_t slot = Module2::GetPos(dirSector, name);
    if (dirSector < 0 || slot < 0)
        return std::nullopt;
    const int64_t e = Catalogue::entryOffset(dirSector, slot);
    Entry entry{Module1::readLE(e + Catalogue::kLoad, 4),
                Module1::readLE(e + Catalogue::kExec, 4),
                Module1::readLE(e + Catalogue::kLength, 4),
                Module1::readLE(e + Catalogue::kStart, 3),
                Module4::FileAttr(e),
                {}};
    // The start field is a sector number, so the file's bytes begin at start * 256.
    const auto from = Module1::DiscImg.begin() + int64_t{entry.start} * 256;
    entry.data.assign(from, from + entry.length);
    return entry;
}

class ImportTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Each test starts on a fresh image of 2560 sectors that is free from sector 7 on: the
        // first import lands at 7 and leaves 9 + 2551.
        Module3::NewDisc(160, 1, 16);
        // These are cleared so each test can see whether the import itself set them.
        Module1::gDirty = false;
        Module1::gRebuildTree = false;
    }
    void TearDown() override
    {
        // Every test, refusals included, must leave an image that passes the consistency check.
        EXPECT_TRUE(TestSupport::discIsConsistent());
        EngineTest::TearDown();
    }
    fs::path host() const { return tempPath("host"); }
};

} // namespace

TEST_F(ImportTest, ImportsAHostFileWithoutSidecar)
{
    // Garbage in the sectors the file will take: the tail of its last sector must come out zero.
    std::fill(Module1::DiscImg.begin() + 7 * 256, Module1::DiscImg.begin() + 9 * 256, 0xAA);
    const std::vector<uint8_t> data = bytesOf(300);
    EXPECT_EQ(Module2::ImportFile(2, hostFile(host(), "my file.txt", data)), Engine::Outcome::Done);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Module1::gDirty);
    EXPECT_FALSE(Module1::gRebuildTree);

    const auto e = entryIn(2, "my_file");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->load, 0u);
    EXPECT_EQ(e->exec, 0u);
    EXPECT_EQ(e->length, 300u);
    // 300 bytes take sectors 7 and 8, so the free region moves to 9 and shrinks from 2553 to 2551
    // sectors.
    EXPECT_EQ(e->start, 7u);
    EXPECT_EQ(e->attributes, "WR");
    EXPECT_EQ(e->data, data);
    EXPECT_TRUE(std::all_of(Module1::DiscImg.begin() + 7 * 256 + 300, Module1::DiscImg.begin() + 9 * 256,
                            [](uint8_t b) { return b == 0; }));
    // After one import, the directory's sequence byte at 0x200 and the new entry's sequence byte
    // both read 2.
    EXPECT_EQ(Module1::GetByte(0x200, 0xFF), 0x02);
    EXPECT_EQ(Module1::GetByte(Catalogue::entryOffset(2, 0) + Catalogue::kSequence, 0xFF), 0x02);
    EXPECT_EQ(Module1::FreeSpaceMap[0], 9);
    EXPECT_EQ(Module1::FreeSpaceLen[0], 2551);
}

TEST_F(ImportTest, FileSizesTakeWholeSectors)
{
    for (const auto &[name, size] : std::vector<std::pair<std::string, size_t>>{
             {"EMPTY", 0}, {"ONE", 1}, {"FULL", 256}, {"OVER", 257}}) {
        const int32_t before = Module1::FreeSpaceMap[0];
        EXPECT_EQ(Module2::ImportFile(2, hostFile(host(), name, bytesOf(size))), Engine::Outcome::Done);
        const auto e = entryIn(2, name);
        ASSERT_TRUE(e.has_value()) << name;
        EXPECT_EQ(e->length, size) << name;
        // Lengths 0, 1 and 256 take one sector each and 257 takes two; even an empty file takes
        // one sector.
        EXPECT_EQ(Module1::FreeSpaceMap[0] - before, size <= 256 ? 1 : 2) << name;
    }
    // The empty file's one sector is all zeros.
    const auto empty = entryIn(2, "EMPTY");
    EXPECT_TRUE(std::all_of(Module1::DiscImg.begin() + int64_t{empty->start} * 256,
                            Module1::DiscImg.begin() + int64_t{empty->start} * 256 + 256,
                            [](uint8_t b) { return b == 0; }));
}

TEST_F(ImportTest, AShorterSidecarLengthTakesOnlyTheSectorsItsEntryOwns)
{
    // The host file has four sectors of bytes; its sidecar records one sector's worth.
    const std::vector<uint8_t> data = bytesOf(1024);
    const int64_t freeBefore = FreeSpace::freeSectors();
    EXPECT_EQ(
        Module2::ImportFile(2, hostFile(host(), "PART", data, "PART       00000000 00000000 00000100 WR")),
        Engine::Outcome::Done);
    EXPECT_TRUE(messages.empty());
    const auto e = entryIn(2, "PART");
    ASSERT_TRUE(e.has_value());
    // The sidecar's 0x100 wins over the host's 1024 bytes, so one sector is taken and the rest of
    // the host file is not copied.
    EXPECT_EQ(e->length, 0x100u);
    EXPECT_TRUE(std::equal(e->data.begin(), e->data.end(), data.begin()));
    EXPECT_EQ(FreeSpace::freeSectors(), freeBefore - 1);
    EXPECT_EQ(TestSupport::consistencyProblems(), std::vector<std::string>{});

    // The check finds a sector taken from the free space with no entry to own it.
    ASSERT_EQ(Module1::FreeSpaceMap[0], 8);
    ++Module1::FreeSpaceMap[0];
    --Module1::FreeSpaceLen[0];
    Module2::writeFreeSpaceMap();
    EXPECT_EQ(TestSupport::consistencyProblems(),
              std::vector<std::string>{"1 sector(s) neither free nor owned by an entry, the first 000008"});
    // The map is restored so the teardown check passes.
    --Module1::FreeSpaceMap[0];
    ++Module1::FreeSpaceLen[0];
    Module2::writeFreeSpaceMap();
}

TEST_F(ImportTest, RegionThatFitsExactlyLeavesTheList)
{
    // Builder lengths are hex: A's 0x200 bytes take sectors 7 and 8, and B takes sector 9.
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 200\n$.B 0 0 100\n"));
    ASSERT_EQ(Module2::DeleteFile(2, "A", false, false), Engine::Outcome::Done);
    // Deleting A leaves two regions: sectors 7 and 8, and the space after B.
    ASSERT_EQ(Module1::FreeSpaceNum, 2);
    EXPECT_EQ(Module2::ImportFile(2, hostFile(host(), "C", bytesOf(512))), Engine::Outcome::Done);
    EXPECT_EQ(entryIn(2, "C")->start, 7u);
    // C's 512 bytes fill the two-sector hole exactly, so that region leaves the list and the end
    // pointer drops to 3, one region.
    EXPECT_EQ(Module1::FreeSpaceNum, 1);
    EXPECT_EQ(Module1::GetByte(0x1FE, 0xFF), 3);
}

namespace
{

// One import with a sidecar: what the host holds, and what the entry must read afterwards.
struct SidecarCase {
    const char *name;
    std::string hostName;
    size_t hostLength;
    std::optional<std::string> sidecar;
    std::string directory; // path of the directory the entry lands in
    std::string entryName;
    // These are the expected catalogue fields; length is the stored one and may differ from
    // hostLength.
    uint32_t load, exec, length;
    std::string attributes;
    // Whether the import must set the rebuild flag, which it does when it makes a letter
    // directory.
    bool rebuildTree;
};

void PrintTo(const SidecarCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImportWithSidecar : public ImportTest, public ::testing::WithParamInterface<SidecarCase>
{
};

} // namespace

TEST_P(ImportWithSidecar, TakesTheCatalogueFieldsFromTheSidecar)
{
    const SidecarCase &c = GetParam();
    const std::vector<uint8_t> data = bytesOf(c.hostLength, 3);
    EXPECT_EQ(Module2::ImportFile(2, hostFile(host(), c.hostName, data, c.sidecar)), Engine::Outcome::Done);
    EXPECT_TRUE(messages.empty());
    const auto e = entryIn(TestSupport::directorySector(c.directory), c.entryName);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->load, c.load);
    EXPECT_EQ(e->exec, c.exec);
    EXPECT_EQ(e->length, c.length);
    EXPECT_EQ(e->attributes, c.attributes);
    // The stored length is the sidecar's when the host file has that many bytes, but 0x400 against
    // a 256-byte host gives 0x100. Only the bytes the host holds can be compared.
    const size_t copied = std::min<size_t>(c.length, data.size());
    EXPECT_TRUE(
        std::equal(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(copied), e->data.begin()));
    EXPECT_EQ(Module1::gRebuildTree, c.rebuildTree);
    // The entry, or the letter directory that holds it, is the root's only entry.
    EXPECT_EQ(Catalogue::entryCount(2), 1);
}

// Long-layout lines have an eleven-wide name column and eight-digit hex fields, and their letters
// are taken as given and upper-cased, so E alone or no letters give none. Short-layout lines have
// six-digit fields, with FF1900 read as FFFF1900; the letter L gives LWR and no letter gives WR. A
// one-letter prefix sends the entry into that letter directory, which is made when missing. A lone
// CR or a CRLF ends the line. Lines of neither layout give the default fields.
INSTANTIATE_TEST_SUITE_P(
    Sidecars, ImportWithSidecar,
    ::testing::Values(
        SidecarCase{"LongLayout", "LOADER", 0x400, "LOADER     00001900 0000801F 00000400 LWR\n", "$",
                    "LOADER", 0x1900, 0x801F, 0x400, "LWR", false},
        SidecarCase{"FurtherSpaceAndCrLf", "LOADER", 0x400, "LOADER     00001900 0000801F 00000400 WR \r\n",
                    "$", "LOADER", 0x1900, 0x801F, 0x400, "WR", false},
        SidecarCase{"CarriageReturnOnly", "LOADER", 0x400, "LOADER     00001900 0000801F 00000400 WR\rJUNK",
                    "$", "LOADER", 0x1900, 0x801F, 0x400, "WR", false},
        SidecarCase{"LockedWithoutWrite", "LOADER", 16, "LOADER     00000000 00000000 00000010 LR", "$",
                    "LOADER", 0, 0, 16, "LR", false},
        SidecarCase{"ExecuteLetterOnly", "LOADER", 16, "LOADER     00000000 00000000 00000010 E", "$",
                    "LOADER", 0, 0, 16, "", false},
        SidecarCase{"NoLetters", "LOADER", 16, "LOADER     00000000 00000000 00000010 ", "$", "LOADER", 0, 0,
                    16, "", false},
        SidecarCase{"LowerCaseHexAndLetters", "prog", 256, "prog       ffff1900 ffff8023 00000100 lwr", "$",
                    "prog", 0xFFFF1900, 0xFFFF8023, 0x100, "LWR", false},
        SidecarCase{"ExportedSlashName", "A_B", 16, "A/B        00000000 00000000 00000010 WR", "$", "A/B", 0,
                    0, 16, "WR", false},
        SidecarCase{"LongNameWithPointAtTwoStaysInTarget", "A.B", 16,
                    "A.B        00000000 00000000 00000010 WR", "$", "A.B", 0, 0, 16, "WR", false},
        SidecarCase{"SpacesBecomeUnderscores", "MY PROG", 16, "MY PROG    00000000 00000000 00000010 WR", "$",
                    "MY_PROG", 0, 0, 16, "WR", false},
        SidecarCase{"ShortIntoTarget", "BOOT", 256, "$.BOOT     FF1900 FF8023 000100 L", "$", "BOOT",
                    0xFFFF1900, 0xFFFF8023, 0x100, "LWR", false},
        SidecarCase{"ShortMakesLetterDirectory", "GAME", 0x200, "B.GAME     FF1900 FF8023 000200 L", "$.B",
                    "GAME", 0xFFFF1900, 0xFFFF8023, 0x200, "LWR", true},
        SidecarCase{"ShortLowerCaseLetter", "game", 0x200, "b.game     ff1900 ff8023 000200 \r\n", "$.b",
                    "game", 0xFFFF1900, 0xFFFF8023, 0x200, "WR", true},
        SidecarCase{"SidecarLengthWithinTakenSectors", "PART", 512,
                    "PART       00000000 00000000 000001FF WR", "$", "PART", 0, 0, 0x1FF, "WR", false},
        SidecarCase{"SidecarLengthBeyondTakenSectorsGivesHostLength", "PART", 256,
                    "PART       00000000 00000000 00000400 WR", "$", "PART", 0, 0, 0x100, "WR", false},
        // Every name byte stands as the sidecar has it; bit 7 of a name byte is an attribute bit.
        SidecarCase{"ControlCharactersInName", "A_B", 16,
                    "A\x01\t\x7F"
                    "B      00001900 0000801F 00000010 WR",
                    "$",
                    "A\x01\t\x7F"
                    "B",
                    0x1900, 0x801F, 16, "WR", false},
        SidecarCase{"TopBitByteInNameKeepsItsLowSevenBits", "LOAD_R", 16,
                    "LOAD\xC9R     00001900 0000801F 00000010 WR", "$", "LOADIR", 0x1900, 0x801F, 16, "WR",
                    false},
        // A long-layout name in the DFS form with "$" goes into the target under the rest of it.
        SidecarCase{"LongDollarNameIntoTarget", "boot file", 0x100,
                    "$.BOOT     FFFF1900 FFFF8023 00000100 LWR", "$", "BOOT", 0xFFFF1900, 0xFFFF8023, 0x100,
                    "LWR", false},
        // Lines of neither layout, such as other tools' space-separated fields: no message, the
        // defaults, and the host name in the target as it stands, a "." at position 2 or not.
        SidecarCase{"SpaceSeparatedLockLetter", "LOADER", 0x400, "LOADER 1900 801F 400 L", "$", "LOADER", 0,
                    0, 0x400, "WR", false},
        SidecarCase{"SpaceSeparatedDollarNameLocked", "GAME", 0x180, "$.GAME FF1900 FF8023 Locked\r\n", "$",
                    "GAME", 0, 0, 0x180, "WR", false},
        SidecarCase{"SpaceSeparatedTwoAddresses", "DATA", 0x30, "DATA 3000 3000", "$", "DATA", 0, 0, 0x30,
                    "WR", false},
        SidecarCase{"SpaceSeparatedLetterMakesNoDirectory", "GAME", 0x200, "A.GAME 001900 008023 000200", "$",
                    "GAME", 0, 0, 0x200, "WR", false},
        SidecarCase{"SpaceSeparatedLengthIsTheHostFiles", "DATA", 16, "DATA 0E00 0 FFFF", "$", "DATA", 0, 0,
                    16, "WR", false},
        SidecarCase{"SpaceSeparatedWithMoreWords", "PROG", 0x100,
                    "PROG FFFF0E00 FFFF8023 100 Locked CRC=12AB", "$", "PROG", 0, 0, 0x100, "WR", false},
        SidecarCase{"SpaceSeparatedNameIsNotTaken", "LONGNAME", 16, "OTHERNAME.BAS 1900 801F", "$",
                    "LONGNAME", 0, 0, 16, "WR", false},
        SidecarCase{"NoLayoutGivesTheDefaults", "my prog", 16, "GAMES      DLR", "$", "my_prog", 0, 0, 16,
                    "WR", false},
        SidecarCase{"SpaceSeparatedAddressNotHexGivesTheDefaults", "LOADER", 16, "LOADER 19G0 801F 10 L", "$",
                    "LOADER", 0, 0, 16, "WR", false},
        SidecarCase{"EmptySidecarGivesTheDefaults", "LOADER", 16, "", "$", "LOADER", 0, 0, 16, "WR", false},
        SidecarCase{"NoSidecarLongName", "LONGFILENAME.TXT", 16, std::nullopt, "$", "LONGFILENA", 0, 0, 16,
                    "WR", false},
        SidecarCase{"NoSidecarPointAtTwo", "A.B", 16, std::nullopt, "$", "A.B", 0, 0, 16, "WR", false},
        SidecarCase{"NoSidecarUtf8Name", "caf\xC3\xA9 menu", 16, std::nullopt, "$", "caf__menu", 0, 0, 16,
                    "WR", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImportTest, DfsLetterFindsItsDirectoryWhateverItsCase)
{
    ASSERT_TRUE(TestSupport::buildImage("$.B/\n$.C 0 0 10\n"));
    Module1::gRebuildTree = false;
    // The lower-case b finds the existing directory B, so nothing new is made and the rebuild flag
    // stays clear; C is a file and is left as it is.
    EXPECT_EQ(
        Module2::ImportFile(2, hostFile(host(), "GAME", bytesOf(16), "b.GAME     001900 008023 000010")),
        Engine::Outcome::Done);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(Module1::gRebuildTree);
    EXPECT_EQ(Catalogue::entryCount(2), 2);
    EXPECT_TRUE(entryIn(TestSupport::directorySector("$.B"), "GAME").has_value());
}

TEST_F(ImportTest, LetterDirectoryStaysWhenTheFileNoLongerFits)
{
    // 640 sectors, 633 free: leave 6, enough for a 2-sector file but not after a 5-sector directory.
    ASSERT_TRUE(TestSupport::buildImage("$.BIG 0 0 27300\n", 640));
    // 0x27300 bytes is 627 sectors. The 5-sector letter directory B is made first, which leaves 1
    // sector for a 2-sector file.
    EXPECT_EQ(
        Module2::ImportFile(2, hostFile(host(), "GAME", bytesOf(512), "B.GAME     001900 008023 000200")),
        Engine::Outcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Not Enough Free Contiguous Space on Disc"});
    // The directory made before the refusal stays, empty, and the tree still has to be rebuilt.
    EXPECT_TRUE(Module1::gRebuildTree);
    const int32_t b = TestSupport::directorySector("$.B");
    ASSERT_GE(b, 0);
    EXPECT_EQ(Catalogue::entryCount(b), 0);
}

namespace
{

struct RefusalCase {
    const char *name;
    // Prepares the image and the host items; returns the item to import.
    std::function<fs::path(const fs::path &host)> setup;
    std::string message;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImportRefusal : public ImportTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// A valid long-layout line for LOADER, used where only the clash with an existing name matters.
const std::string kLoaderLine = "LOADER     00001900 0000801F 00000010 WR";

} // namespace

TEST_P(ImportRefusal, RefusesWithItsMessageAndChangesNothing)
{
    // Setup runs first because buildImage rewrites the image; only then are the snapshot and the
    // dirty flag taken.
    const fs::path item = GetParam().setup(host());
    Module1::gDirty = false;
    const std::vector<uint8_t> before(Module1::DiscImg);
    EXPECT_EQ(Module2::ImportFile(2, item), Engine::Outcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{GetParam().message});
    // A refusal must leave every byte of the image as it was, and leave the image unmarked.
    EXPECT_TRUE(Module1::DiscImg == before);
    EXPECT_FALSE(Module1::gDirty);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ImportRefusal,
    ::testing::Values(
        RefusalCase{"NoSpace",
                    [](const fs::path &h) {
                        // 0x26000 bytes take 608 of the 633 free sectors, which leaves 25 for a
                        // 26-sector file.
                        TestSupport::buildImage("$.BIG 0 0 26000\n", 640);
                        return hostFile(h, "NEW", bytesOf(26 * 256));
                    },
                    "Not Enough Free Contiguous Space on Disc"},
        RefusalCase{"DirectoryFull",
                    [](const fs::path &h) {
                        // 47 entries leave the root no free slot.
                        TestSupport::buildImage(manyFiles(47));
                        return hostFile(h, "NEW", bytesOf(10));
                    },
                    "Directory Full"},
        RefusalCase{"NameExistsInOtherCase",
                    [](const fs::path &h) {
                        TestSupport::buildImage("$.GAME 0 0 10\n");
                        // Names clash regardless of case.
                        return hostFile(h, "game", bytesOf(10));
                    },
                    "File game Already Exists"},
        RefusalCase{"LockedFileOfThatName",
                    [](const fs::path &h) {
                        TestSupport::buildImage("$.LOADER 1900 801F 10 LR\n");
                        // A locked file of the same name is refused as a clash too, with the same
                        // message.
                        return hostFile(h, "LOADER", bytesOf(16), kLoaderLine);
                    },
                    "File LOADER Already Exists"},
        RefusalCase{"BlankHostName", [](const fs::path &h) { return hostFile(h, "   ", bytesOf(10)); },
                    "Bad File Name :    "},
        RefusalCase{"SidecarFieldNotHex",
                    [](const fs::path &h) {
                        // G is not a hex digit.
                        return hostFile(h, "LOADER", bytesOf(16), "LOADER     0000G900 0000801F 00000010 WR");
                    },
                    "Bad .INF File : LOADER.INF"},
        // Its first byte would be NUL in the catalogue: the end of the catalogue.
        RefusalCase{"SidecarNameWouldReadAsTheEndOfTheCatalogue",
                    [](const fs::path &h) {
                        return hostFile(h, "LOADER", bytesOf(16), "\x80OADER     00001900 0000801F 00000010 WR");
                    },
                    "Bad .INF File : LOADER.INF"},
        RefusalCase{"FolderSidecarNameWouldReadAsTheEndOfTheCatalogue",
                    [](const fs::path &h) { return hostFolder(h, "GAMES", "\x80" "AMES      DR\n"); },
                    "Bad .INF File : GAMES.INF"},
        RefusalCase{"SidecarLineTooLong",
                    [](const fs::path &h) {
                        // 5000 extra bytes make a line that is refused as bad.
                        return hostFile(h, "LOADER", bytesOf(16), kLoaderLine + std::string(5000, 'R'));
                    },
                    "Bad .INF File : LOADER.INF"},
        RefusalCase{"DollarWithoutName",
                    [](const fs::path &h) {
                        return hostFile(h, "BOOT", bytesOf(16), "$.         FF1900 FF8023 000010 L");
                    },
                    "Bad .INF File : BOOT.INF"},
        RefusalCase{"BlankDirectoryLetter",
                    [](const fs::path &h) {
                        // A blank stands where the directory letter belongs.
                        return hostFile(h, "X", bytesOf(16), " .ABCDE    FF1900 FF8023 000010 L");
                    },
                    "Bad .INF File : X.INF"},
        RefusalCase{"LetterWithoutName",
                    [](const fs::path &h) {
                        return hostFile(h, "BOOT", bytesOf(16), "B.         FF1900 FF8023 000010 L");
                    },
                    "Bad .INF File : BOOT.INF"},
        RefusalCase{"SidecarIsAFolder",
                    [](const fs::path &h) {
                        // A folder with the sidecar's name is found but cannot be read as a file.
                        fs::create_directories(h / "LOADER.INF");
                        return hostFile(h, "LOADER", bytesOf(16));
                    },
                    "Cannot Read File : LOADER.INF"},
        RefusalCase{"HostFileCannotBeRead",
                    [](const fs::path &h) {
                        fs::create_directories(h);
                        // The symlink points at nothing, so opening it fails.
                        fs::create_symlink(h / "nowhere", h / "GONE");
                        return h / "GONE";
                    },
                    "Cannot Read File : GONE"},
        RefusalCase{"HostFileLongerThanTheDisc",
                    [](const fs::path &h) {
                        TestSupport::buildImage("", 640);
                        // One byte more than the 633 free sectors can hold.
                        return hostFile(h, "BIG", bytesOf(633 * 256 + 1));
                    },
                    "File Too Long : BIG"},
        RefusalCase{"HostFileBeyondThirtyTwoBits",
                    [](const fs::path &h) {
                        // Cut to 32 bits its length would read as 256, which would fit.
                        const fs::path file = hostFile(h, "HUGE", {});
                        fs::resize_file(file, 0x100000100);
                        return file;
                    },
                    "File Too Long : HUGE"},
        RefusalCase{"LetterNamesAFile",
                    [](const fs::path &h) {
                        TestSupport::buildImage("$.C 0 0 10\n");
                        // The prefix letter names the existing file C, which cannot hold entries.
                        return hostFile(h, "PROG", bytesOf(16), "C.PROG     001900 008023 000010");
                    },
                    "File C Is Not a Directory"},
        RefusalCase{"LetterDirectoryCannotBeMade",
                    [](const fs::path &h) {
                        // With the root full the letter directory B cannot be made, so the root's
                        // message comes back.
                        TestSupport::buildImage(manyFiles(47));
                        return hostFile(h, "PROG", bytesOf(16), "B.PROG     001900 008023 000010");
                    },
                    "Directory Full"},
        RefusalCase{"FolderWithoutSidecar",
                    [](const fs::path &h) {
                        fs::create_directories(h / "GAMES");
                        // The folder has content but no GAMES.INF beside it.
                        hostFile(h / "GAMES", "ELITE", bytesOf(16));
                        return h / "GAMES";
                    },
                    "No .INF File for Folder : GAMES"},
        RefusalCase{"FolderSidecarTooShort", [](const fs::path &h) { return hostFolder(h, "GAMES", "GAMES\n"); },
                    "Bad .INF File : GAMES.INF"},
        RefusalCase{"FolderSidecarBlankName",
                    [](const fs::path &h) { return hostFolder(h, "GAMES", "           DR\n"); },
                    "Bad .INF File : GAMES.INF"},
        RefusalCase{"FolderNameExists",
                    [](const fs::path &h) {
                        TestSupport::buildImage("$.GAMES/\n");
                        // Folder names clash with an existing directory as file names do.
                        return hostFolder(h, "GAMES", "GAMES      DLR\n");
                    },
                    "Directory GAMES Already Exists"}),
    [](const auto &info) { return std::string(info.param.name); });

namespace
{

struct HiddenNameCase {
    const char *name;
    bool folder;         // a host folder GAMES, else a host file GAME
    std::string sidecar; // the line of its sidecar
};

void PrintTo(const HiddenNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImportHiddenName : public ImportTest, public ::testing::WithParamInterface<HiddenNameCase>
{
};

} // namespace

// A name whose first byte the catalogue would hold as NUL ends the catalogue there: the root's
// X and Y would vanish from view, and their sectors would be neither free nor owned.
TEST_P(ImportHiddenName, IsRefusedAndTheDirectoryStaysAsItWas)
{
    const HiddenNameCase &c = GetParam();
    ASSERT_TRUE(TestSupport::buildImage("$.X 0 0 10\n$.Y 0 0 10\n"));
    const fs::path item =
        c.folder ? hostFolder(host(), "GAMES", c.sidecar) : hostFile(host(), "GAME", bytesOf(2), c.sidecar);
    const std::vector<uint8_t> before(Module1::DiscImg);
    EXPECT_EQ(Module2::ImportFile(2, item), Engine::Outcome::Refused);
    // The message names the host item plus .INF, whether a file or a folder was given.
    EXPECT_EQ(messages, std::vector<std::string>{"Bad .INF File : " + HostNames::hostName(item) + ".INF"});
    EXPECT_TRUE(Module1::DiscImg == before);
    EXPECT_FALSE(Module1::gDirty);
    // Both entries still read, so no name starting with NUL was written ahead of them.
    EXPECT_EQ(Catalogue::entryCount(2), 2);
    EXPECT_EQ(Module2::GetName(2, 0), "X");
    EXPECT_EQ(Module2::GetName(2, 1), "Y");
}

// Each case reaches NUL in the first stored byte by a different route: after a $ or letter prefix,
// as the prefix letter itself, in either layout, or in a folder's sidecar.
INSTANTIATE_TEST_SUITE_P(
    Names, ImportHiddenName,
    ::testing::Values(
        // &80 is "€" in Windows-1252; its bit 7 is an attribute bit, so it is stored as NUL.
        HiddenNameCase{"ShortDollarThenTopBitByte", false, "$.\x80GAME    001900 008023 000002 L"},
        HiddenNameCase{"ShortDollarThenNul", false, std::string("$.\0GAME    001900 008023 000002 L", 33)},
        HiddenNameCase{"ShortLetterThenTopBitByte", false, "A.\x80GAME    001900 008023 000002 L"},
        HiddenNameCase{"ShortTopBitLetter", false, "\x80.GAME     001900 008023 000002 L"},
        HiddenNameCase{"LongDollarThenTopBitByte", false, "$.\x80GAME    00001900 00008023 00000002 WR"},
        HiddenNameCase{"LongDollarThenNul", false,
                       std::string("$.\0GAME    00001900 00008023 00000002 WR", 40)},
        HiddenNameCase{"FolderNul", true, std::string("\0GAMES     DR", 13)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ImportTest, RefusesADamagedDestination)
{
    // 1280 bytes fill sectors 7 to 11 with file data.
    ASSERT_EQ(Module2::ImportFile(2, hostFile(host(), "DATA", bytesOf(1280))), Engine::Outcome::Done);
    messages.clear();
    const std::vector<uint8_t> before(Module1::DiscImg);
    // Sector 7 holds the file's bytes, not a directory.
    EXPECT_EQ(Module2::ImportFile(7, hostFile(host(), "NEW", bytesOf(16))), Engine::Outcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot Change a Damaged Directory"});
    // The refusal comes before any byte is written.
    EXPECT_TRUE(Module1::DiscImg == before);
}

TEST_F(ImportTest, PassesOverSidecarsAndFolderRecords)
{
    const std::vector<uint8_t> before(Module1::DiscImg);
    // Each of these is answered Done yet leaves the image untouched and gDirty clear: a folder
    // record and sidecar names in either case.
    for (const char *name : {".DS_Store", "notes.inf", "NOTES.INF"})
        EXPECT_EQ(Module2::ImportFile(2, hostFile(host(), name, bytesOf(16))), Engine::Outcome::Done);
    fs::create_directories(host() / "OLD.INF");
    // A folder whose name ends in .INF is passed over in the same way.
    EXPECT_EQ(Module2::ImportFile(2, host() / "OLD.INF"), Engine::Outcome::Done);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Module1::DiscImg == before);
    EXPECT_FALSE(Module1::gDirty);
    // An ordinary file imported afterwards still arrives.
    EXPECT_EQ(Module2::ImportFile(2, hostFile(host(), "NEXT", bytesOf(16))), Engine::Outcome::Done);
    EXPECT_TRUE(entryIn(2, "NEXT").has_value());
}

TEST_F(ImportTest, ImportsANestedFolderWithItsSidecars)
{
    // The sidecar lists DLR, while the directory entry is expected below to read DWR.
    const fs::path games = hostFolder(host(), "GAMES", "GAMES      DLR\n");
    const std::vector<uint8_t> elite = bytesOf(0x1200, 5);
    hostFile(games, "ELITE", elite, "ELITE      00001900 0000801F 00001200 WR\r\n");
    const fs::path lib = hostFolder(games, "LIB", "LIB        DR");
    // An empty file with an LR sidecar keeps length 0, its exec address and its LR letters.
    hostFile(lib, "TOOL", {}, "TOOL       FFFF0E00 FFFF8023 00000000 LR");
    const std::vector<uint8_t> readme = bytesOf(10, 9);
    hostFile(lib, "read me.txt", readme);
    // The folder record inside GAMES must not become an entry, which is why GAMES holds two
    // entries and not three.
    hostFile(games, ".DS_Store", bytesOf(40));

    // A folder handed over with a trailing separator is the same folder.
    EXPECT_EQ(Module2::ImportFile(2, games / ""), Engine::Outcome::Done);
    EXPECT_TRUE(messages.empty());
    // Importing folders adds directories, so the tree must be rebuilt.
    EXPECT_TRUE(Module1::gRebuildTree);

    const int32_t g = TestSupport::directorySector("$.GAMES");
    const int32_t l = TestSupport::directorySector("$.GAMES.LIB");
    ASSERT_GE(g, 0);
    ASSERT_GE(l, 0);
    EXPECT_EQ(Module4::FileAttr(TestSupport::findEntry("$.GAMES")->offset), "DWR");
    EXPECT_EQ(Catalogue::entryCount(g), 2);
    EXPECT_EQ(Catalogue::entryCount(l), 2);
    const auto e = entryIn(g, "ELITE");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->load, 0x1900u);
    EXPECT_EQ(e->data, elite);
    const auto t = entryIn(l, "TOOL");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->length, 0u);
    EXPECT_EQ(t->exec, 0xFFFF8023u);
    EXPECT_EQ(t->attributes, "LR");
    // read me.txt has no sidecar: the space becomes an underscore and the extension is dropped.
    const auto r = entryIn(l, "read_me");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->data, readme);
    EXPECT_EQ(r->attributes, "WR");
}

TEST_F(ImportTest, EmptyFolderWithSidecarBecomesAnEmptyDirectory)
{
    // A trailing space after the letters is accepted.
    EXPECT_EQ(Module2::ImportFile(2, hostFolder(host(), "EMPTY", "EMPTY      DLR ")), Engine::Outcome::Done);
    const int32_t d = TestSupport::directorySector("$.EMPTY");
    ASSERT_GE(d, 0);
    EXPECT_EQ(Catalogue::entryCount(d), 0);
}

TEST_F(ImportTest, FolderStopsAtTheFirstRefusedItem)
{
    const fs::path top = hostFolder(host(), "TOP", "TOP        DR");
    hostFile(top, "A", bytesOf(16));
    // B's sidecar is bad because G is not hex, so the import stops at B.
    hostFile(top, "B", bytesOf(16), "B          0000G900 00000000 00000010 WR");
    hostFile(top, "C", bytesOf(16));
    EXPECT_EQ(Module2::ImportFile(2, top), Engine::Outcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Bad .INF File : B.INF"});
    const int32_t d = TestSupport::directorySector("$.TOP");
    // A, imported before B, stays; C is never reached; the directory TOP itself remains.
    EXPECT_TRUE(entryIn(d, "A").has_value());
    EXPECT_FALSE(entryIn(d, "C").has_value());
    EXPECT_TRUE(Module1::gRebuildTree);
}

TEST_F(ImportTest, FolderOfMoreItemsThanADirectoryHoldsStopsAtTheFortyEighth)
{
    const fs::path many = hostFolder(host(), "MANY", "MANY       DR");
    // 48 files and 24 sidecars: the sidecars are passed over, so 47 files fill the directory and
    // F47, the 48th, is refused.
    for (int i = 0; i < 48; ++i) {
        const std::string name = std::string(i < 10 ? "F0" : "F").append(std::to_string(i));
        // Every other file has a sidecar, which is passed over as an item of its own.
        hostFile(many, name, bytesOf(16),
                 i % 2 ? std::optional<std::string>(name + "        00000000 00000000 00000010 WR")
                       : std::nullopt);
    }
    EXPECT_EQ(Module2::ImportFile(2, many), Engine::Outcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Directory Full"});
    const int32_t d = TestSupport::directorySector("$.MANY");
    EXPECT_EQ(Catalogue::entryCount(d), 47);
    EXPECT_FALSE(entryIn(d, "F47").has_value());
}

TEST_F(ImportTest, SubFolderWithoutSidecarIsNamedInTheMessage)
{
    const fs::path top = hostFolder(host(), "TOP", "TOP        DR");
    // INNER has no INNER.INF; TOP is left empty, so Z is not imported either.
    fs::create_directories(top / "INNER");
    hostFile(top, "Z", bytesOf(16));
    EXPECT_EQ(Module2::ImportFile(2, top), Engine::Outcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"No .INF File for Folder : INNER"});
    EXPECT_EQ(Catalogue::entryCount(TestSupport::directorySector("$.TOP")), 0);
}

TEST_F(ImportTest, FolderThatLinksBackToItselfIsRefused)
{
    const fs::path loop = hostFolder(host(), "LOOP", "LOOP       DR");
    // INNER links back to LOOP, so following it would never end.
    fs::create_directory_symlink(loop, loop / "INNER");
    writeText(loop / "INNER.INF", "INNER      DR");
    EXPECT_EQ(Module2::ImportFile(2, loop), Engine::Outcome::Refused);
    EXPECT_EQ(messages, std::vector<std::string>{"Folder Contains Itself : INNER"});
    const int32_t d = TestSupport::directorySector("$.LOOP");
    ASSERT_GE(d, 0);
    EXPECT_EQ(Catalogue::entryCount(d), 0);
}

namespace
{

struct RoundTripCase {
    const char *name;
    std::string nameBytes; // the ten name bytes as stored, attribute bits included
    std::string catalogueName;
    std::string hostName;
};

void PrintTo(const RoundTripCase &c, std::ostream *os)
{
    *os << c.name;
}

class ImportRoundTrip : public ImportTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

// Stores a file of the given name bytes in the root, taking its sectors like an edit does.
int putFile(const std::string &nameBytes, const std::vector<uint8_t> &data)
{
    // A region large enough for the data is picked and the root's sequence is bumped; the entry
    // then goes into the slot its name sorts to.
    const int region = Allocation::chooseRegion(static_cast<int64_t>(data.size()));
    const uint8_t sequence = Catalogue::sequenceBump(2);
    std::string name;
    // The sort key is the name with bit 7 cleared and cut at the CR, so top-bit attribute bytes do
    // not move the slot.
    for (const char c : nameBytes)
        name.push_back(static_cast<char>(c & 0x7F));
    name = name.substr(0, name.find('\r'));
    const int slot = Catalogue::sortedPosition(2, name);
    Catalogue::openSlot(2, slot);
    const int64_t e = Catalogue::entryOffset(2, slot);
    // The raw bytes go into the slot with their top bits, so the attribute bits are stored with
    // them.
    for (size_t i = 0; i < 10; ++i)
        Module1::putByte(e + static_cast<int64_t>(i), static_cast<uint8_t>(nameBytes[i]));
    // The returned start sector is where the data is copied and what the entry records; the region
    // is shrunk only after the copy.
    const int64_t start = Allocation::clearRun(region, static_cast<int64_t>(data.size()));
    Module1::writeLE(e + Catalogue::kLoad, 4, 0xFFFF1900);
    Module1::writeLE(e + Catalogue::kExec, 4, 0xFFFF8023);
    Module1::writeLE(e + Catalogue::kLength, 4, static_cast<uint32_t>(data.size()));
    Module1::writeLE(e + Catalogue::kStart, 3, static_cast<uint32_t>(start));
    Catalogue::sequenceStamp(2, slot, sequence);
    std::copy(data.begin(), data.end(), Module1::DiscImg.begin() + start * 256);
    Allocation::takeFromRegion(region, static_cast<int64_t>(data.size()));
    return slot;
}

// Ten name bytes: the name, CR and NULs, with bit 7 added to the bytes listed.
std::string stored(const std::string &name, std::initializer_list<int> topBits)
{
    const auto encoded = Catalogue::encodeName(name);
    std::string bytes(encoded.begin(), encoded.end());
    // For example, stored("AB", {0, 1, 2}) sets bit 7 on A, on B and on the CR after them.
    for (const int i : topBits)
        bytes[static_cast<size_t>(i)] = static_cast<char>(bytes[static_cast<size_t>(i)] | 0x80);
    return bytes;
}

} // namespace

TEST_P(ImportRoundTrip, CatalogueNameComesBackThroughTheHost)
{
    const RoundTripCase &c = GetParam();
    const std::vector<uint8_t> data = bytesOf(300, 11);
    const int slot = putFile(c.nameBytes, data);
    // GetName must give the name without the attribute bits and the CR.
    ASSERT_EQ(Module2::GetName(2, slot), c.catalogueName);

    // Written out as the export writes it: the data file under its host name, the sidecar beside it.
    const std::string hostName = Module2::GetDosName(2, slot);
    EXPECT_EQ(hostName, c.hostName);
    const fs::path out = tempPath("out");
    hostFile(out, hostName, data);
    std::string error;
    ASSERT_EQ(
        InfSidecar::writeSidecar(out / (hostName + ".INF"), InfSidecar::entryLine(2, slot, false), error),
        Engine::Outcome::Done);
    // The host name must stay a single component inside the out folder.
    EXPECT_EQ((out / hostName).parent_path(), out);

    // A fresh directory keeps the imported copy from clashing with the original in the root.
    const int32_t back = Module2::NewDirectory(2, "BACK");
    ASSERT_GE(back, 0);
    EXPECT_EQ(Module2::ImportFile(back, out / hostName), Engine::Outcome::Done);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Catalogue::entryCount(back), 1);
    EXPECT_EQ(Module2::GetName(back, 0), c.catalogueName);
    const auto e = entryIn(back, c.catalogueName);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->load, 0xFFFF1900u);
    EXPECT_EQ(e->exec, 0xFFFF8023u);
    EXPECT_EQ(e->data, data);
    // The attributes survive the trip through the sidecar, so the copy must match the original
    // entry in the root.
    EXPECT_EQ(e->attributes,
              Module4::FileAttr(Catalogue::entryOffset(2, Module2::GetPos(2, c.catalogueName))));
}

// Host names rewrite separators and device names, but the catalogue name, along with the
// attributes its top-bit bytes carry, must come back whole. TopBitOnTheCarriageReturn shows that a
// flagged CR still ends the name.
INSTANTIATE_TEST_SUITE_P(
    Names, ImportRoundTrip,
    ::testing::Values(RoundTripCase{"TwoPoints", stored("..", {0, 1}), "..", "__"},
                      RoundTripCase{"Slash", stored("A/B", {0, 1}), "A/B", "A_B"},
                      RoundTripCase{"PointAtTwo", stored("A.B", {0, 1}), "A.B", "A.B"},
                      RoundTripCase{"ColonAndBackslash", stored("X:Y\\Z", {0}), "X:Y\\Z", "X_Y_Z"},
                      RoundTripCase{"DeviceName", stored("CON", {0, 1, 2}), "CON", "CON_"},
                      RoundTripCase{"TenCharacters", stored("ABCDEFGHIJ", {0, 1}), "ABCDEFGHIJ",
                                    "ABCDEFGHIJ"},
                      RoundTripCase{"TopBitBytesAfterTheAttributes",
                                    stored("LONGNAME99", {0, 1, 5, 6, 7, 8, 9}), "LONGNAME99", "LONGNAME99"},
                      RoundTripCase{"TopBitOnTheCarriageReturn", stored("AB", {0, 1, 2}), "AB", "AB"}),
    [](const auto &info) { return std::string(info.param.name); });
