/*
 * Tests the catalogue renderers (header, *CAT, *EX, their recursive forms and the free space map)
 * on images made blank by Module3::NewDisc before each test. writeDirectory writes directory
 * blocks byte by byte through Module1, so sound, damaged, looping or deeply chained directories
 * can be built. Each renderer writes to a TextSink through the text helper. The result is compared
 * with literal strings or with expected files. Boot option and free space tests write the engine's
 * state directly, so they rely on SetUp to start from a fresh disc.
 */
#include "viewers/render/catalogue.h"

#include "engine/blank.h"
#include "engine/catalogue.h"
#include "engine/freespace.h"
#include "engine/image.h"
#include "engine/layouts.h"
#include "tests/render/rendersupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// One catalogue slot as writeDirectory lays it out; start is the sector where the file or
// sub-directory block begins.
struct Entry {
    std::string name;
    std::string attributes; // any of "RWLDE"
    uint32_t load = 0;
    uint32_t exec = 0;
    uint32_t length = 0;
    uint32_t start = 0;
    // The entry's sequence number, shown in hex in parentheses in every listing.
    uint8_t sequence = 0;
};

// Writes directory blocks and entries straight into the image, so that damaged ones can be
// built as easily as sound ones.
void writeDirectory(int32_t sector, const std::string &ownName, const std::string &title, uint8_t sequence,
                    const std::vector<Entry> &entries, int32_t parent = Catalogue::kRootSector)
{
    // The whole block is zeroed first, so bytes left from earlier writes cannot look like entries
    // or a title.
    const int64_t block = Catalogue::dirOffset(sector);
    for (int i = 0; i < Catalogue::kDirBytes; ++i)
        Module1::putByte(block + i, 0);
    Module1::putByte(block, sequence);
    // The marker is written at both of its positions; the tests with an unwritten sector show that
    // a block without it is reported as no directory.
    const char marker[] = "Hugo";
    for (int i = 0; i < 4; ++i) {
        Module1::putByte(block + Catalogue::kMarker + i, static_cast<uint8_t>(marker[i]));
        Module1::putByte(block + Catalogue::kMarkerCopy + i, static_cast<uint8_t>(marker[i]));
    }
    Module1::putByte(block + Catalogue::kSequenceCopy, sequence);
    const auto name = Catalogue::encodeName(ownName);
    // An empty ownName leaves the name bytes zero, as the root is written.
    for (int i = 0; i < 10 && !ownName.empty(); ++i)
        Module1::putByte(block + Catalogue::kOwnName + i, name[static_cast<size_t>(i)]);
    Module1::writeLE(block + Catalogue::kParent, 3, static_cast<uint32_t>(parent));
    for (size_t i = 0; i < title.size(); ++i)
        Module1::putByte(block + Catalogue::kTitle + static_cast<int64_t>(i), static_cast<uint8_t>(title[i]));
    // A CR ends a title shorter than the field; a title that fills the field gets no terminator.
    if (title.size() < Catalogue::kTitleLength)
        Module1::putByte(block + Catalogue::kTitle + static_cast<int64_t>(title.size()), 13);
    for (size_t slot = 0; slot < entries.size(); ++slot) {
        const Entry &e = entries[slot];
        // Entries go into consecutive slots from slot 0; the slot after the last stays zero. The
        // ghost entry in buildNestedImage relies on that empty slot.
        const int64_t at = Catalogue::entryOffset(sector, static_cast<int>(slot));
        const auto bytes = Catalogue::encodeName(e.name);
        for (int i = 0; i < 10; ++i)
            Module1::putByte(at + i, bytes[static_cast<size_t>(i)]);
        for (char a : e.attributes) {
            // The letter's place in "RWLDE" picks the name byte that carries it: R is byte 0, W
            // byte 1, L byte 2, D byte 3 and E byte 4. So "DR" sets the top bit of bytes 3 and 0.
            const int64_t byte = at + static_cast<int64_t>(std::string_view("RWLDE").find(a));
            // ORs the top bit into the byte already there, so the letter of the name stays
            // readable.
            Module1::putByte(byte, static_cast<uint8_t>(Module1::GetByte(byte, 0xFF) | 0x80));
        }
        Module1::writeLE(at + Catalogue::kLoad, 4, e.load);
        Module1::writeLE(at + Catalogue::kExec, 4, e.exec);
        Module1::writeLE(at + Catalogue::kLength, 4, e.length);
        Module1::writeLE(at + Catalogue::kStart, 3, e.start);
        Module1::putByte(at + Catalogue::kSequence, e.sequence);
    }
}

void setBootOption(uint8_t option)
{
    Module1::putByte(FreeSpace::kBootOption, option);
}

class CatalogueListing : public testing::Test
{
protected:
    // Every test starts from a new blank disc, so writes made by one test are not seen by the
    // next.
    void SetUp() override { Module3::NewDisc(160, 1, 16); }
    // Runs any renderer lambda on a fresh sink and returns what it wrote.
    template <typename F> static std::string text(F show)
    {
        Render::TextSink sink;
        show(sink);
        return sink.text();
    }
};

// The banner line that opens each directory in the recursive listings.
const std::string kRule(40, '*');

TEST_F(CatalogueListing, HeaderOfABlankRoot)
{
    // On a blank disc the root shows "$" as its title, sequence 01, boot option 00 and an unset
    // library.
    EXPECT_EQ(text([](auto &s) { Render::ShowHeader(s, 2); }), "$                   (01)\r"
                                                               "Drive:0             Option 00 (Off )\r"
                                                               "Dir. $              Lib. \"Unset\"\r\r");
}

struct OptionCase {
    const char *name;
    uint8_t option;
    std::string line;
};

// Derives from CatalogueListing, so the blank-disc SetUp still runs before each option case.
class BootOptionLine : public CatalogueListing, public testing::WithParamInterface<OptionCase>
{
};

TEST_P(BootOptionLine, ShowsTheByteAndItsName)
{
    setBootOption(GetParam().option);
    const std::string header = text([](auto &s) { Render::ShowHeader(s, 2); });
    // Takes the second header line, cut to the expected length.
    EXPECT_EQ(header.substr(header.find('\r') + 1, GetParam().line.size()), GetParam().line);
}

// Only options 0 to 3 have names; 4, 5 and 0xFF show empty parentheses after the hex byte.
INSTANTIATE_TEST_SUITE_P(Options, BootOptionLine,
                         testing::Values(OptionCase{"Off", 0, "Drive:0             Option 00 (Off )\r"},
                                         OptionCase{"Load", 1, "Drive:0             Option 01 (Load)\r"},
                                         OptionCase{"Run", 2, "Drive:0             Option 02 (Run )\r"},
                                         OptionCase{"Exec", 3, "Drive:0             Option 03 (Exec)\r"},
                                         OptionCase{"Four", 4, "Drive:0             Option 04 ()\r"},
                                         OptionCase{"Five", 5, "Drive:0             Option 05 ()\r"},
                                         OptionCase{"FF", 0xFF, "Drive:0             Option FF ()\r"}),
                         [](const testing::TestParamInfo<OptionCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(CatalogueListing, HeaderCutsLongTitleAndShowsSequence)
{
    writeDirectory(2, "", "A title of nineteen", 0x42, {});
    // The 25 characters are the 19-character title, a blank, "(42)" and the CR.
    EXPECT_EQ(text([](auto &s) { Render::ShowHeader(s, 2); }).substr(0, 25), "A title of nineteen (42)\r");
}

// Builds n entries named F0, F1, …, all WR, starting at sector 7, each with its index as sequence
// number.
std::vector<Entry> files(int n)
{
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back(
            {std::string("F").append(std::to_string(i)), "WR", 0, 0, 0, 7, static_cast<uint8_t>(i)});
    return entries;
}

// Builds one *CAT cell: the name padded to ten, " WR ", then the sequence in hex and two blanks.
// cell(10) ends "(0A)  ".
std::string cell(int i)
{
    std::string name = std::string("F").append(std::to_string(i));
    name.resize(10, ' ');
    char seq[16];
    std::snprintf(seq, sizeof seq, "(%02X)  ", i);
    return name + " WR " + seq;
}

// Header of the directory at sector 7 written with own name X, an empty title and sequence 0: the
// title column is blank and the Dir. line shows X.
const std::string kBlankHeader = "                    (00)\r"
                                 "Drive:0             Option 00 (Off )\r"
                                 "Dir. X              Lib. \"Unset\"\r\r";

struct RowCase {
    const char *name;
    int entries;
    std::vector<int> rowLengths;
};

class CatRows : public CatalogueListing, public testing::WithParamInterface<RowCase>
{
};

TEST_P(CatRows, FourCellsARowThenOneMoreCr)
{
    writeDirectory(7, "X", "", 0, files(GetParam().entries));
    std::string expected = kBlankHeader;
    int i = 0;
    // Each row holds as many cells as its rowLengths entry and ends in CR; a final CR follows the
    // last row. For Empty, the single zero-length row gives "\r\r".
    for (int length : GetParam().rowLengths) {
        for (int j = 0; j < length; ++j)
            expected += cell(i++);
        expected += "\r";
    }
    expected += "\r";
    EXPECT_EQ(text([](auto &s) { Render::ShowCat(s, 7); }), expected);
}

// Five entries make a full row of four and a row of one; 47 make eleven full rows and one of
// three.
INSTANTIATE_TEST_SUITE_P(Rows, CatRows,
                         testing::Values(RowCase{"Empty", 0, {0}}, RowCase{"Four", 4, {4}},
                                         RowCase{"Five", 5, {4, 1}},
                                         RowCase{"Full", 47, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3}}),
                         [](const testing::TestParamInfo<RowCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(CatalogueListing, CellOfATenCharacterNameWithEveryAttribute)
{
    writeDirectory(7, "X", "", 0, {{"ABCDEFGHIJ", "ELWR", 0, 0, 0, 7, 0x99}});
    // The attribute column is three characters wide, as in "WR ", so the four set attributes show
    // as ELW with no blank before the sequence.
    EXPECT_EQ(text([](auto &s) { Render::ShowCat(s, 7); }), kBlankHeader + "ABCDEFGHIJ ELW(99)  \r\r");
}

TEST_F(CatalogueListing, ExLinesOfAFileAndADirectory)
{
    writeDirectory(
        7, "X", "", 0,
        {{"!BOOT", "WR", 0x1900, 0x8023, 0x123, 0x10, 0x01}, {"GAMES", "DLR", 0, 0, 0, 0x0C, 0x02}});
    // A file line shows load, exec and length as eight hex digits and the start sector as six; a
    // directory line shows only its start sector.
    EXPECT_EQ(text([](auto &s) { Render::ShowEX(s, 7); }),
              kBlankHeader + "!BOOT      WR (01)  00001900  00008023  00000123  000010\r"
                             "GAMES      DLR(02)  00000C\r");
}

TEST_F(CatalogueListing, EmptyDirectoryUnderEachListing)
{
    writeDirectory(7, "X", "", 0, {});
    // An empty directory gives the header plus the row CR and final CR under *CAT, the header
    // alone under *EX, and banner, path, banner, header and CR under the recursive *EX.
    EXPECT_EQ(text([](auto &s) { Render::ShowCat(s, 7); }), kBlankHeader + "\r\r");
    EXPECT_EQ(text([](auto &s) { Render::ShowEX(s, 7); }), kBlankHeader);
    EXPECT_EQ(text([](auto &s) { Render::ShowExAll(s, 7, "X"); }),
              kRule + "\rX\r" + kRule + "\r" + kBlankHeader + "\r");
}

TEST_F(CatalogueListing, BlockWithoutMarkerGivesOnlyTheMessageLine)
{
    const std::string message = "This does not appear to be a Directory structure\r";
    // Sector 100 is never written on the blank disc, so its block has no marker and each listing
    // prints only the message.
    EXPECT_EQ(text([](auto &s) { Render::ShowCat(s, 100); }), message);
    EXPECT_EQ(text([](auto &s) { Render::ShowEX(s, 100); }), message);
    EXPECT_EQ(text([](auto &s) { Render::ShowCatAll(s, 100, "x"); }), message);
    EXPECT_EQ(text([](auto &s) { Render::ShowExAll(s, 100, "x"); }), message);
}

TEST_F(CatalogueListing, BlockPartlyOutsideTheImageIsNoDirectory)
{
    // The last two sectors of the image start a block whose other three lie outside it.
    const int32_t last = static_cast<int32_t>(Module1::DiscImg.size() / 256) - 2;
    writeDirectory(last, "X", "", 0, {});
    // Only the part of the block outside the image differs from a sound directory, and that alone
    // makes it no directory.
    EXPECT_EQ(text([last](auto &s) { Render::ShowEX(s, last); }),
              "This does not appear to be a Directory structure\r");
    // A sector number far past the image end gives the same message rather than reading outside
    // it.
    EXPECT_EQ(text([](auto &s) { Render::ShowExAll(s, 0x7FFFFF, "x"); }),
              "This does not appear to be a Directory structure\r");
}

// A small tree: a file, a directory with a sub-directory and a file of every attribute, a
// directory entry whose block is not a directory, a sub-directory whose block carries no name,
// and, past the end of a catalogue, a slot that still names a directory.
void buildNestedImage()
{
    // Option 3 makes the root header show Exec.
    setBootOption(3);
    // The root is its own parent. Z points at sector 0x20, which holds no directory, and NONAME at
    // sector 0x11, whose block is written with no own name.
    writeDirectory(2, "", "Nested", 0x12,
                   {{"!BOOT", "WR", 0x1900, 0x8023, 0x123, 0x40, 0x01},
                    {"GAMES", "DLR", 0, 0, 0x500, 7, 0x02},
                    {"Z", "DR", 0, 0, 0x500, 0x20, 0x04},
                    {"NONAME", "DR", 0, 0, 0x500, 0x11, 0x05}},
                   2);
    writeDirectory(7, "GAMES", "Games", 0x05,
                   {{"ARCADE", "DLR", 0, 0, 0x500, 0x0C, 0x03},
                    {"ABCDEFGHIJ", "ELWR", 0xFFFF1900, 0xFFFF8023, 0x1000, 0x30, 0x06}});
    writeDirectory(0x0C, "ARCADE", "", 0x00, {}, 7);
    writeDirectory(0x11, "", "", 0x00, {});
    // Slot 3 of GAMES, after the empty slot 2 that ends its catalogue.
    const int64_t ghost = Catalogue::entryOffset(7, 3);
    const auto name = Catalogue::encodeName("GHOST");
    for (int i = 0; i < 10; ++i)
        Module1::putByte(ghost + i, name[static_cast<size_t>(i)]);
    // Marks the ghost entry as a directory by setting the top bit of its directory attribute byte,
    // and points it at ARCADE's block.
    Module1::putByte(ghost + Catalogue::kDirectory, 'S' | 0x80);
    Module1::writeLE(ghost + Catalogue::kStart, 3, 0x0C);
}

struct GoldenCase {
    const char *name;
    bool exall;
    const char *expected;
};

class NestedListing : public CatalogueListing, public testing::WithParamInterface<GoldenCase>
{
};

TEST_P(NestedListing, ListsEveryDirectoryDepthFirst)
{
    buildNestedImage();
    const std::string actual = text([](auto &s) {
        // The recursive listers return the name they were given for the top directory, here "$".
        if (GetParam().exall)
            EXPECT_EQ(Render::ShowExAll(s, 2, "$"), "$");
        else
            EXPECT_EQ(Render::ShowCatAll(s, 2, "$"), "$");
    });
    const std::string expected =
        RenderTest::readText(std::filesystem::path(TAVISK_TEST_DATA_DIR) / GetParam().expected);
    ASSERT_FALSE(expected.empty());
    // The sink text is passed through withLf before it is compared with the expected file.
    EXPECT_EQ(RenderTest::compareListing(GetParam().name, RenderTest::withLf(actual), expected), "");
}

INSTANTIATE_TEST_SUITE_P(Listings, NestedListing,
                         testing::Values(GoldenCase{"NestedExAll", true, "nested.exall.expected.txt"},
                                         GoldenCase{"NestedCatAll", false, "nested.catall.expected.txt"}),
                         [](const testing::TestParamInfo<GoldenCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(CatalogueListing, SubDirectoryListingNamesItselfLast)
{
    buildNestedImage();
    Render::TextSink sink;
    // For a sub-directory the return value is the last part of its path.
    EXPECT_EQ(Render::ShowExAll(sink, 7, "$.GAMES"), "GAMES");
    // The first 49 characters are the 40-star rule, CR, the full path "$.GAMES" and CR.
    EXPECT_EQ(sink.text().substr(0, 49), kRule + "\r$.GAMES\r");
    EXPECT_EQ(Render::ShowCatAll(sink, 100, "x"), "") << "a block without the marker still gives its name";
}

TEST_F(CatalogueListing, DirectoriesThatLoopAreListedOnce)
{
    // GAMES lists the root as its sub-directory, and itself.
    writeDirectory(2, "", "", 0, {{"GAMES", "DR", 0, 0, 0, 7, 1}});
    writeDirectory(7, "GAMES", "", 0, {{"UP", "DR", 0, 0, 0, 2, 1}, {"SELF", "DR", 0, 0, 0, 7, 2}});
    const std::string listing = text([](auto &s) { Render::ShowCatAll(s, 2, "$"); });
    size_t banners = 0;
    for (size_t at = listing.find(kRule + "\r$"); at != std::string::npos;
         at = listing.find(kRule + "\r$", at + 1))
        ++banners;
    // Two banners starting with "$" means the root and $.GAMES were each listed once.
    EXPECT_EQ(banners, 2u);
    EXPECT_NE(listing.find("\r$.GAMES\r"), std::string::npos);
}

TEST_F(CatalogueListing, AChainDeeperThanAnyPathEnds)
{
    // 300 directories, each the only entry of the one before.
    const int32_t first = 7, count = 300;
    // Directories sit every five sectors from sector 7, and each names the previous one as parent.
    for (int32_t i = 0; i < count; ++i) {
        std::vector<Entry> entries;
        if (i + 1 < count)
            entries.push_back({"D", "DR", 0, 0, 0, static_cast<uint32_t>(first + 5 * (i + 1)), 1});
        writeDirectory(first + 5 * i, "D", "", 0, entries, first + 5 * (i - 1));
    }
    const std::string listing = text([](auto &s) { Render::ShowExAll(s, first, "D"); });
    size_t banners = 0;
    for (size_t at = listing.find(kRule + "\rD"); at != std::string::npos;
         at = listing.find(kRule + "\rD", at + 1))
        ++banners;
    // Only 256 of the 300 chained directories get a banner, so the recursive listing stops at a
    // fixed depth.
    EXPECT_EQ(banners, 256u);
}

TEST_F(CatalogueListing, CompactWelcomeListsAsExpected)
{
    // The ADL image must load with Outcome::Done before both of its listings are compared with
    // their expected files.
    ASSERT_EQ(
        Module2::LoadDisc_ADL(std::filesystem::path(TAVISK_FIXTURES_DIR) / "adfs" / "CompactWelcome.adl"),
        Engine::Outcome::Done);
    for (const auto &[name, exall] :
         {std::pair{"CompactWelcome.exall", true}, std::pair{"CompactWelcome.catall", false}}) {
        const std::string actual = text([exall](auto &s) {
            if (exall)
                Render::ShowExAll(s, 2, "$");
            else
                Render::ShowCatAll(s, 2, "$");
        });
        const std::string expected = RenderTest::readText(std::filesystem::path(TAVISK_TEST_DATA_DIR) /
                                                          (std::string(name) + ".expected.txt"));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(RenderTest::compareListing(name, RenderTest::withLf(actual), expected), "");
    }
}

TEST_F(CatalogueListing, FreeSpaceMapOfABlankDisc)
{
    // One free area from sector 7 of 0x9F9 sectors; 7 + 0x9F9 = 0xA00, the number of sectors on
    // this blank disc.
    EXPECT_EQ(text([](auto &s) { Render::ShowMap(s); }), "Address : Length\r000007  : 0009F9\r");
}

TEST_F(CatalogueListing, FreeSpaceMapInTheEnginesOrderUnsorted)
{
    // Sets the engine's free space tables directly, to show that ShowMap prints entries in stored
    // order without sorting.
    Module1::FreeSpaceNum = 3;
    Module1::FreeSpaceMap[0] = 0x200, Module1::FreeSpaceLen[0] = 1;
    Module1::FreeSpaceMap[1] = 0x10, Module1::FreeSpaceLen[1] = 0x20;
    // Values wider than six hex digits show only their low six: 0x1234567 prints as 234567.
    Module1::FreeSpaceMap[2] = 0x1234567, Module1::FreeSpaceLen[2] = 0x7654321;
    EXPECT_EQ(text([](auto &s) { Render::ShowMap(s); }),
              "Address : Length\r000200  : 000001\r000010  : 000020\r234567  : 654321\r");
    // With no entries, only the column heading is printed.
    Module1::FreeSpaceNum = 0;
    EXPECT_EQ(text([](auto &s) { Render::ShowMap(s); }), "Address : Length\r");
}

} // namespace
