/*
 * Checks InfSidecar, which reads and writes the one-line text records kept beside exported items.
 * parseFileLine recognises two fixed-column layouts and returns the name, load, exec, length and
 * attribute text. A line that fits a layout's separator columns but holds a bad field gives
 * nothing, and a line that fits neither layout gives a Layout::none value holding defaults.
 * accessOf turns attribute letters into read, write and lock flags. fileLine, directoryLine and
 * entryLine build lines that parse back, while writeSidecar and readFirstLine move a single line
 * to and from the host file that sidecarPath places beside each item.
 */
#include "tests/engine/enginetest.h"

#include <optional>

namespace
{

using InfSidecar::Layout;

// Each row holds a name for the test, the line fed in and the fields expected back.
struct LineCase {
    const char *name;
    std::string line;
    std::optional<InfSidecar::FileFields> expected; // empty: the line is not understood
};

// Fills every FileFields member, so each row states all six in one call.
InfSidecar::FileFields fields(Layout layout, const std::string &name, uint32_t load, uint32_t exec,
                              uint32_t length, const std::string &attributes)
{
    InfSidecar::FileFields f;
    f.layout = layout;
    f.name = name;
    f.load = load;
    f.exec = exec;
    f.length = length;
    f.attributes = attributes;
    return f;
}

// Lets GoogleTest print a case by its name rather than dumping its bytes, which can include
// control bytes and NULs.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class SidecarFileLine : public ::testing::TestWithParam<LineCase>
{
};

} // namespace

TEST_P(SidecarFileLine, ParsesBothLayouts)
{
    // Lines that fit neither layout still give a value, with Layout::none, an empty name, zeros
    // and RW. Such lines include space-separated fields, directory lines, a line with a misplaced
    // separator and the empty line.
    const LineCase &c = GetParam();
    // Short-layout lines start with a directory letter and a point, and only columns 0 to 8 are
    // read for the name. Each address is six hex digits, and an FF top byte widens to FFFF and 00
    // to 0000, so FF1900 reads as FFFF1900. The attributes are RW plus the character at column 32
    // as written, so L gives RWL and l gives RWl. A line ending right after the length still
    // parses, but one digit short it does not.
    const std::optional<InfSidecar::FileFields> got = InfSidecar::parseFileLine(c.line);
    // Presence is asserted first, so a wrong empty result stops the test before any field is read
    // through it.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.line;
    // An empty result on both sides passes. The rows expecting nothing end here: a non-hex digit,
    // a space inside a hex field, a blank name or a blank directory letter.
    if (!got)
        return;
    EXPECT_EQ(got->layout, c.expected->layout);
    // Names compare as std::string, so the NUL row, built with an explicit length, checks the byte
    // inside the name rather than a cut at it.
    EXPECT_EQ(got->name, c.expected->name);
    EXPECT_EQ(got->load, c.expected->load);
    EXPECT_EQ(got->exec, c.expected->exec);
    EXPECT_EQ(got->length, c.expected->length);
    EXPECT_EQ(got->attributes, c.expected->attributes);
}

// In the long layout the name fills columns 0 to 9, trimmed of spaces at both ends but kept
// inside. Spaces sit at columns 10, 19, 28 and 37 between three eight-digit hex fields in either
// case, and the attributes run from column 38 to the end, trailing space included. So a
// 37-character line lacks the last separator and fits neither layout, while 38 characters give
// empty attributes. A point in the second column doesn't make a long line short.
INSTANTIATE_TEST_SUITE_P(
    Lines, SidecarFileLine,
    ::testing::Values(
        LineCase{"LongFromCatalogueWalk", "LOADER     00001900 0000801F 00000400 LWR",
                 fields(Layout::InfLongLayout, "LOADER", 0x1900, 0x801F, 0x400, "LWR")},
        LineCase{"LongWithFurtherSpace", "LOADER     00001900 0000801F 00000400 LWR ",
                 fields(Layout::InfLongLayout, "LOADER", 0x1900, 0x801F, 0x400, "LWR ")},
        LineCase{"LongWithoutAttributes", "LOADER     00001900 0000801F 00000400 ",
                 fields(Layout::InfLongLayout, "LOADER", 0x1900, 0x801F, 0x400, "")},
        LineCase{"LongTenCharacterName", "ABCDEFGHIJ FFFF1900 FFFF8023 00000000 WR",
                 fields(Layout::InfLongLayout, "ABCDEFGHIJ", 0xFFFF1900, 0xFFFF8023, 0, "WR")},
        LineCase{"LongLowerCaseHex", "prog       ffff1900 ffff8023 0000a0b1 wr",
                 fields(Layout::InfLongLayout, "prog", 0xFFFF1900, 0xFFFF8023, 0xA0B1, "wr")},
        LineCase{"LongNameWithSpacesBefore", "  LOADER   00001900 0000801F 00000400 WR",
                 fields(Layout::InfLongLayout, "LOADER", 0x1900, 0x801F, 0x400, "WR")},
        LineCase{"LongNameWithPointInPositionTwo", "A.B        00001900 0000801F 00000400 WR",
                 fields(Layout::InfLongLayout, "A.B", 0x1900, 0x801F, 0x400, "WR")},
        LineCase{"LongNameWithInnerSpace", "MY PROG    00000000 00000000 00000010 WR",
                 fields(Layout::InfLongLayout, "MY PROG", 0, 0, 0x10, "WR")},
        LineCase{"ShortDfsDirectoryLetter", "B.GAME     FF1900 FF8023 000200 L",
                 fields(Layout::InfShortLayout, "B.GAME", 0xFFFF1900, 0xFFFF8023, 0x200, "RWL")},
        LineCase{"ShortDollar", "$.BOOT     FF1900 FF8023 000100 L",
                 fields(Layout::InfShortLayout, "$.BOOT", 0xFFFF1900, 0xFFFF8023, 0x100, "RWL")},
        LineCase{"ShortZeroPrefixWidensWithZeros", "$.BOOT     001900 008023 000100 ",
                 fields(Layout::InfShortLayout, "$.BOOT", 0x1900, 0x8023, 0x100, "RW")},
        LineCase{"ShortWithoutAttributeCharacter", "$.BOOT     FF1900 FF8023 000100",
                 fields(Layout::InfShortLayout, "$.BOOT", 0xFFFF1900, 0xFFFF8023, 0x100, "RW")},
        LineCase{"ShortLowerCase", "a.game     ff1900 ff8023 0002a0 l",
                 fields(Layout::InfShortLayout, "a.game", 0xFFFF1900, 0xFFFF8023, 0x2A0, "RWl")},
        LineCase{"ShortFieldTenNotExamined", "$.BOOTIEXY FF1900 FF8023 000100 L",
                 fields(Layout::InfShortLayout, "$.BOOTIEX", 0xFFFF1900, 0xFFFF8023, 0x100, "RWL")},
        LineCase{"ShortThirtyCharactersLacksALengthDigit", "$.BOOT     FF1900 FF8023 00010", std::nullopt},
        // Lines of neither layout give nothing: the defaults stand and the line gives no name. Too
        // short for the long layout, these are neither.
        LineCase{"LongThirtySevenCharacters", "LOADER     00001900 0000801F 00000400",
                 fields(Layout::none, "", 0, 0, 0, "RW")},
        LineCase{"ExtraSpaceBetweenFields", "LOADER     00001900  0000801F 00000400 LWR",
                 fields(Layout::none, "", 0, 0, 0, "RW")},
        // Space-separated fields as other tools write them.
        LineCase{"SpaceSeparatedWithLockLetter", "LOADER 1900 801F 400 L",
                 fields(Layout::none, "", 0, 0, 0, "RW")},
        LineCase{"SpaceSeparatedDfsNameLocked", "$.GAME FF1900 FF8023 Locked",
                 fields(Layout::none, "", 0, 0, 0, "RW")},
        LineCase{"SpaceSeparatedSixDigits", "$.BOOT 001900 008023 000100",
                 fields(Layout::none, "", 0, 0, 0, "RW")},
        LineCase{"SpaceSeparatedEightDigitsAndMoreWords", "  PROG   FFFF0E00 ffff8023 1A0 locked CRC=12AB",
                 fields(Layout::none, "", 0, 0, 0, "RW")},
        LineCase{"SpaceSeparatedThirtyCharacters", "PROG 0E00 8023 100 LOCKEDX LWR",
                 fields(Layout::none, "", 0, 0, 0, "RW")},
        LineCase{"SpaceSeparatedControlCharacterInName", "A\x01\tB 1900 801F",
                 fields(Layout::none, "", 0, 0, 0, "RW")},
        LineCase{"DirectoryLine", "GAMES      DLR", fields(Layout::none, "", 0, 0, 0, "RW")},
        LineCase{"NameAndOneAddress", "LOADER 1900", fields(Layout::none, "", 0, 0, 0, "RW")},
        LineCase{"SpaceSeparatedAddressNotHex", "LOADER 19G0 801F 400 L",
                 fields(Layout::none, "", 0, 0, 0, "RW")},
        LineCase{"SpaceSeparatedAddressOfNineDigits", "LOADER 000001900 801F",
                 fields(Layout::none, "", 0, 0, 0, "RW")},
        LineCase{"NotHexDigit", "LOADER     0000G900 0000801F 00000400 WR", std::nullopt},
        LineCase{"SpaceInsideHexField", "LOADER     0000 900 0000801F 00000400 WR", std::nullopt},
        LineCase{"ShortNotHexDigit", "$.BOOT     FF19Z0 FF8023 000100 L", std::nullopt},
        // The letter's place is blank: trimmed, the point would pass for the letter.
        LineCase{"ShortBlankDirectoryLetter", " .ABCDE    FF1900 FF8023 000100 L", std::nullopt},
        LineCase{"BlankName", "           00001900 0000801F 00000400 WR", std::nullopt},
        // Every byte of a name stands as it is.
        LineCase{"TabInName", "LOA\tDER    00001900 0000801F 00000400 WR",
                 fields(Layout::InfLongLayout, "LOA\tDER", 0x1900, 0x801F, 0x400, "WR")},
        LineCase{"ControlAndDeleteInName",
                 "\x01"
                 "A\x7F        00001900 0000801F 00000400 WR",
                 fields(Layout::InfLongLayout,
                        "\x01"
                        "A\x7F",
                        0x1900, 0x801F, 0x400, "WR")},
        LineCase{"TopBitByteInName", "LOAD\xE9R     00001900 0000801F 00000400 WR",
                 fields(Layout::InfLongLayout, "LOAD\xE9R", 0x1900, 0x801F, 0x400, "WR")},
        LineCase{"NulInName", std::string("LOAD\0R     00001900 0000801F 00000400 WR", 40),
                 fields(Layout::InfLongLayout, std::string("LOAD\0R", 6), 0x1900, 0x801F, 0x400, "WR")},
        LineCase{"EmptyLine", "", fields(Layout::none, "", 0, 0, 0, "RW")}),
    [](const auto &info) { return std::string(info.param.name); });

namespace
{

struct AccessCase {
    const char *name;
    const char *attributes;
    bool read, write, locked;
};

class SidecarAccess : public ::testing::TestWithParam<AccessCase>
{
};

} // namespace

TEST_P(SidecarAccess, CountsOnlyReadWriteAndLockInEitherCase)
{
    const AccessCase &c = GetParam();
    // R, W and L count in either case, and every other character, such as E, D or a space, is
    // ignored. So LR is readable and locked but not writable, and the empty text gives no access.
    const InfSidecar::Access a = InfSidecar::accessOf(c.attributes);
    EXPECT_EQ(a.read, c.read);
    EXPECT_EQ(a.write, c.write);
    EXPECT_EQ(a.locked, c.locked);
}

INSTANTIATE_TEST_SUITE_P(Letters, SidecarAccess,
                         ::testing::Values(AccessCase{"WR", "WR", true, true, false},
                                           AccessCase{"LR", "LR", true, false, true},
                                           AccessCase{"EOnly", "E", false, false, false},
                                           AccessCase{"DirectoryLetters", "DLR", true, false, true},
                                           AccessCase{"LowerCase", "lwr ", true, true, true},
                                           AccessCase{"Empty", "", false, false, false},
                                           AccessCase{"ShortLockCharacter", "RWL", true, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace
{

// Each row holds a line and the folder name expected, or nullopt when no name is taken.
struct FolderCase {
    const char *name;
    std::string line;
    std::optional<std::string> expected;
};

class SidecarFolderLine : public ::testing::TestWithParam<FolderCase>
{
};

} // namespace

TEST_P(SidecarFolderLine, TakesTheNameWhenPositionElevenIsASpace)
{
    // parseFolderLine needs at least eleven characters with a space at column 10, then takes
    // columns 0 to 9 trimmed. A file line qualifies too, a blank name gives nothing, and control
    // bytes stay in the name.
    EXPECT_EQ(InfSidecar::parseFolderLine(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SidecarFolderLine,
    ::testing::Values(FolderCase{"ExportedDirectoryLine", "GAMES      DLR", "GAMES"},
                      FolderCase{"WithFurtherSpace", "GAMES      DLR ", "GAMES"},
                      FolderCase{"TenCharacterName", "ABCDEFGHIJ DR", "ABCDEFGHIJ"},
                      FolderCase{"ElevenCharactersEndingInSpace", "GAMES      ", "GAMES"},
                      FolderCase{"FileLine", "LOADER     00001900 0000801F 00000400 WR", "LOADER"},
                      FolderCase{"TenCharacters", "GAMES     ", std::nullopt},
                      FolderCase{"NoSpaceAtEleven", "ABCDEFGHIJK DR", std::nullopt},
                      FolderCase{"BlankName", "           DR", std::nullopt},
                      FolderCase{"ControlCharacter", "GA\x01MES     DR", "GA\x01MES"},
                      FolderCase{"Empty", "", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Sidecar, WritesTheLongLayoutByteForByte)
{
    // fileLine pads the name with spaces to ten and joins the fields with single spaces. Empty
    // attributes still leave the space before them, and the last argument adds one further space
    // at the end. directoryLine pads the name the same way and follows it with the attributes.
    EXPECT_EQ(InfSidecar::fileLine("LOADER", "00001900", "0000801F", "00000400", "LWR", false),
              "LOADER     00001900 0000801F 00000400 LWR");
    EXPECT_EQ(InfSidecar::fileLine("LOADER", "00001900", "0000801F", "00000400", "LWR", true),
              "LOADER     00001900 0000801F 00000400 LWR ");
    EXPECT_EQ(InfSidecar::fileLine("NONE", "00000000", "00000000", "00000000", "", false),
              "NONE       00000000 00000000 00000000 ");
    EXPECT_EQ(InfSidecar::fileLine("ABCDEFGHIJ", "FFFF1900", "FFFF8023", "00000001", "WR", false),
              "ABCDEFGHIJ FFFF1900 FFFF8023 00000001 WR");
    EXPECT_EQ(InfSidecar::directoryLine("GAMES", "DLR", false), "GAMES      DLR");
    EXPECT_EQ(InfSidecar::directoryLine("GAMES", "DLR", true), "GAMES      DLR ");
}

TEST(Sidecar, WrittenFileLinesReadBack)
{
    // The further space becomes part of the attributes as "LWR ", and accessOf ignores it, so both
    // forms read back with all three flags.
    for (const bool furtherSpace : {false, true}) {
        const auto f = InfSidecar::parseFileLine(
            InfSidecar::fileLine("LOADER", "00001900", "0000801F", "00000400", "LWR", furtherSpace));
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->layout, Layout::InfLongLayout);
        EXPECT_EQ(f->name, "LOADER");
        EXPECT_EQ(f->load, 0x1900u);
        EXPECT_EQ(f->exec, 0x801Fu);
        EXPECT_EQ(f->length, 0x400u);
        const InfSidecar::Access a = InfSidecar::accessOf(f->attributes);
        EXPECT_TRUE(a.read && a.write && a.locked);
    }
    // Empty attributes read back as empty, not as the RW default that Layout::none results carry.
    const auto bare = InfSidecar::parseFileLine(
        InfSidecar::fileLine("BARE", "00000000", "00000000", "00000000", "", false));
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->attributes, "");
}

TEST(Sidecar, NamesAreCarriedUnlessTheyHoldALineEnd)
{
    // carriesName turns down a name only for a CR or an LF. Tab, control, delete and top-bit bytes
    // pass.
    for (const char *name : {"LOADER",
                             "A\x01"
                             "B",
                             "T\tAB", "DEL\x7F", "TOP\xC1"})
        EXPECT_TRUE(InfSidecar::carriesName(name)) << name;
    for (const char *name : {"A\nB", "A\rB", "\n"})
        EXPECT_FALSE(InfSidecar::carriesName(name)) << name;
    // Each CR and each LF becomes its own underscore, so CRLF gives two, and a tab stays.
    EXPECT_EQ(InfSidecar::withoutLineEnds("A\nB\r\nC\t"), "A_B__C\t");
}

TEST(Sidecar, PassesOverSidecarsAndFolderRecords)
{
    // A name is passed over when it ends in .INF or .DS_STORE, ignoring case. The point is
    // required, so INF and ds_store alone are kept, as are names with more after the suffix and
    // the empty name.
    for (const char *name : {".DS_Store", "notes.inf", "NOTES.INF", "!BOOT.INF", "A.Inf", "X.ds_store"})
        EXPECT_TRUE(InfSidecar::isPassedOver(name)) << name;
    for (const char *name : {"INF", "PROG", "ds_store", "X.INFO", "A.DS_STOREX", ""})
        EXPECT_FALSE(InfSidecar::isPassedOver(name)) << name;
}

TEST(Sidecar, LiesBesideItsItem)
{
    // The sidecar path is the item's path with .INF appended. A folder's trailing slash is dropped
    // first, so GAMES/ gives GAMES.INF.
    EXPECT_EQ(InfSidecar::sidecarPath("/host/out/PROG"), std::filesystem::path("/host/out/PROG.INF"));
    EXPECT_EQ(InfSidecar::sidecarPath("/host/out/GAMES/"), std::filesystem::path("/host/out/GAMES.INF"));
}

class SidecarFile : public EngineTest
{
};

TEST_F(SidecarFile, BuildsTheLineOfACatalogueEntry)
{
    Module3::NewDisc(40, 1, 16);
    // Writes a name's encoded bytes into a root slot, sets the top bit of the byte at each
    // attribute offset given, and returns the entry's offset.
    const auto putEntry = [](int slot, const std::string &name, std::initializer_list<int> bits) {
        const int64_t e = Catalogue::entryOffset(2, slot);
        const auto bytes = Catalogue::encodeName(name);
        for (size_t i = 0; i < bytes.size(); ++i)
            Module1::putByte(e + static_cast<int64_t>(i), bytes[i]);
        for (const int bit : bits)
            Module1::putByte(e + bit, static_cast<uint8_t>(Module1::GetByte(e + bit, 0xFF) | 0x80));
        return e;
    };
    const int64_t games =
        putEntry(0, "GAMES", {Catalogue::kReadable, Catalogue::kLocked, Catalogue::kDirectory});
    // writeLE takes an offset, a width in bytes and a value. The directory's start sector is
    // written but never appears in its line.
    Module1::writeLE(games + Catalogue::kStart, 3, 7);
    const int64_t loader =
        putEntry(1, "LOADER", {Catalogue::kReadable, Catalogue::kWritable, Catalogue::kLocked});
    Module1::writeLE(loader + Catalogue::kLoad, 4, 0x1900);
    Module1::writeLE(loader + Catalogue::kExec, 4, 0x801F);
    Module1::writeLE(loader + Catalogue::kLength, 4, 0x400);
    // A directory entry gives a directory line with DLR, here with the further space. A file entry
    // gives the long layout with its three hex fields and LWR.
    EXPECT_EQ(InfSidecar::entryLine(2, 0, true), "GAMES      DLR ");
    EXPECT_EQ(InfSidecar::entryLine(2, 1, false), "LOADER     00001900 0000801F 00000400 LWR");
    // The line stays one line; the export names the entry whose name changed.
    putEntry(2, "LINE\nFEED", {Catalogue::kReadable});
    // The LF in the name becomes an underscore, and the nine-character result is padded to ten.
    // With only the readable bit set, the attributes are just R.
    EXPECT_EQ(InfSidecar::entryLine(2, 2, false), "LINE_FEED  00000000 00000000 00000000 R");
}

TEST_F(SidecarFile, WritesTheLineAndOneLineFeed)
{
    std::string error;
    const auto file = tempPath("LOADER.INF");
    // The file holds the line and exactly one LF, and readFirstLine returns the line without it.
    ASSERT_EQ(InfSidecar::writeSidecar(file, "LOADER     00001900 0000801F 00000400 LWR", error),
              Engine::Outcome::Done);
    const std::string expected = "LOADER     00001900 0000801F 00000400 LWR\n";
    EXPECT_EQ(readFile(file), std::vector<uint8_t>(expected.begin(), expected.end()));
    std::string line;
    EXPECT_EQ(InfSidecar::readFirstLine(file, line), InfSidecar::ReadResult::ok);
    EXPECT_EQ(line, "LOADER     00001900 0000801F 00000400 LWR");

    // When the folder doesn't exist, the write is refused and error receives the system's text for
    // that failure.
    EXPECT_EQ(InfSidecar::writeSidecar(tempPath("missing/X.INF"), "X", error), Engine::Outcome::Refused);
    EXPECT_EQ(error, "No such file or directory");
}

namespace
{

struct ReadCase {
    const char *name;
    std::string content;
    std::string line;
};

class SidecarReadLine : public EngineTest, public ::testing::WithParamInterface<ReadCase>
{
};

} // namespace

TEST_P(SidecarReadLine, ReadsOnlyTheFirstLineWhateverItsEnd)
{
    const auto file = tempPath("X.INF");
    writeFile(file, std::vector<uint8_t>(GetParam().content.begin(), GetParam().content.end()));
    // The line starts stale so each row proves readFirstLine overwrites it, even with an empty
    // string.
    std::string line = "stale";
    EXPECT_EQ(InfSidecar::readFirstLine(file, line), InfSidecar::ReadResult::ok);
    EXPECT_EQ(line, GetParam().line);
}

// The first line ends at a CR, an LF or a CRLF pair, and spaces before the end are kept. A file
// with no line end gives its whole content, and an empty file or empty first line gives an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, SidecarReadLine,
    ::testing::Values(ReadCase{"CarriageReturnLineFeed", "FIRST \r\nSECOND\r\n", "FIRST "},
                      ReadCase{"CarriageReturn", "FIRST\rSECOND\r", "FIRST"},
                      ReadCase{"LineFeed", "FIRST\nSECOND\n", "FIRST"}, ReadCase{"NoLineEnd", "ONLY", "ONLY"},
                      ReadCase{"EmptyFile", "", ""}, ReadCase{"EmptyFirstLine", "\nSECOND", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SidecarFile, RefusesWhatIsNotAOneLineTextFile)
{
    std::string line;
    // A missing path and a directory both count as unreadable.
    EXPECT_EQ(InfSidecar::readFirstLine(tempPath("absent.INF"), line), InfSidecar::ReadResult::cannotRead);
    EXPECT_EQ(InfSidecar::readFirstLine(tempDir(), line), InfSidecar::ReadResult::cannotRead);
    const auto longLine = tempPath("LONG.INF");
    // With no line end, a line of exactly kMaxLineLength bytes is accepted whole, and one byte
    // more is too long.
    writeFile(longLine, std::vector<uint8_t>(InfSidecar::kMaxLineLength + 1, 'A'));
    EXPECT_EQ(InfSidecar::readFirstLine(longLine, line), InfSidecar::ReadResult::tooLong);
    const auto fits = tempPath("FITS.INF");
    writeFile(fits, std::vector<uint8_t>(InfSidecar::kMaxLineLength, 'A'));
    EXPECT_EQ(InfSidecar::readFirstLine(fits, line), InfSidecar::ReadResult::ok);
    EXPECT_EQ(line.size(), InfSidecar::kMaxLineLength);
}
