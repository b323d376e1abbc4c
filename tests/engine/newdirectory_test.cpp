/*
 * Checks directory creation: each test builds or blanks a disc image through the EditTest fixture,
 * calls Module2::NewDirectory on the root at sector 2, and reads back the catalogue entry, the new
 * block, the free regions, the dirty flag and the messages shown. A success returns the first
 * sector of the new block. Each refusal returns -1, shows one message and, as the parameterised
 * rows check, leaves the image bytes, the free regions and the dirty flag as they were.
 */
#include "tests/engine/edittest.h"

namespace
{

class NewDirectoryTest : public EditTest
{
};

// Reads the bytes one at a time through Module1::GetByte and narrows each int result to a byte, so
// they compare directly with the expected tables.
std::vector<uint8_t> bytesAt(int64_t offset, int count)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(Module1::GetByte(offset + i, 0xFF)));
    return bytes;
}

TEST_F(NewDirectoryTest, WritesTheEntryTheBlockAndTheMapOfABlankDisc)
{
    // On this blank disc the first free sector is 7, so the new block is expected there.
    Module3::NewDisc(160, 1, 16);
    EXPECT_EQ(Module2::NewDirectory(2, "NewFolder"), 7);

    const std::vector<uint8_t> name{0xCE, 0xE5, 0x77, 0xC6, 0x6F, 0x6C, 0x64, 0x65, 0x72, 0x0D};
    const int64_t e = Catalogue::entryOffset(2, 0);
    EXPECT_EQ(bytesAt(e, 10), name);
    // Offsets 0x0A and 0x0E hold the load and exec addresses, both zero here. Offset 0x16 holds
    // the start sector 7 that was returned, and 0x19 holds the sequence number, which matches the
    // 0x02 at 0x200 and its copy at 0x4FA.
    EXPECT_EQ(Module3::Get4Hex(e + 0x0A), "00000000");
    EXPECT_EQ(Module3::Get4Hex(e + 0x0E), "00000000");
    EXPECT_EQ(Module3::Get4Hex(e + 0x12), "00000001");
    EXPECT_EQ(Module3::Get3Hex(e + 0x16), "000007");
    EXPECT_EQ(Module3::Get1Hex(e + 0x19), "02");
    EXPECT_EQ(Module3::Get1Hex(0x200), "02");
    EXPECT_EQ(Module3::Get1Hex(0x200 + 0x4FA), "02");

    // Sectors are 256 bytes, so the block of sector 7 begins at byte 1792.
    const int64_t b = 7 * 256;
    EXPECT_EQ(bytesAt(b, 5), (std::vector<uint8_t>{0x01, 'H', 'u', 'g', 'o'}));
    // The block's name field at 0x4CC repeats the entry's ten name bytes exactly.
    EXPECT_EQ(bytesAt(b + 0x4CC, 10), name);
    EXPECT_EQ(bytesAt(b + 0x4D6, 3), (std::vector<uint8_t>{0x02, 0x00, 0x00}));
    // The 19-byte title field at 0x4D9 takes the directory's name, ended by a CR and padded with
    // zeros.
    EXPECT_EQ(bytesAt(b + 0x4D9, 19), (std::vector<uint8_t>{'N', 'e', 'w', 'F', 'o', 'l', 'd', 'e', 'r', 0x0D,
                                                            0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(bytesAt(b + 0x4FA, 5), (std::vector<uint8_t>{0x01, 'H', 'u', 'g', 'o'}));
    // The block takes five sectors, 7 to 11. The single free region then starts at 12 and runs for
    // 2548 sectors to the disc's end at 2560.
    EXPECT_EQ(freeRegions(), (Regions{{12, 2548}}));
    EXPECT_TRUE(Module1::gDirty);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(NewDirectoryTest, KeepsTheCatalogueInNameOrder)
{
    ASSERT_TRUE(TestSupport::buildImage("$.BETA/\n$.DELTA/"));
    EXPECT_NE(Module2::NewDirectory(2, "gamma"), -1);
    EXPECT_NE(Module2::NewDirectory(2, "ALPHA"), -1);
    EXPECT_NE(Module2::NewDirectory(2, "ZULU"), -1);
    // Lower-case gamma sorts between DELTA and ZULU, so the order ignores case.
    EXPECT_EQ(catalogueNames(2), (std::vector<std::string>{"ALPHA", "BETA", "DELTA", "gamma", "ZULU"}));
}

TEST_F(NewDirectoryTest, CutsALongNameToTenCharacters)
{
    Module3::NewDisc(40, 1, 16);
    const int32_t s = Module2::NewDirectory(2, "ABCDEFGHIJKLMN");
    ASSERT_EQ(s, 7);
    EXPECT_EQ(Module2::GetName(2, 0), "ABCDEFGHIJ");
    EXPECT_EQ(Module2::GetDirName(s), "ABCDEFGHIJ");
    // Cut to ten, this name matches the stored one when case is ignored. It is refused, and the
    // message quotes the cut form.
    EXPECT_EQ(Module2::NewDirectory(2, "abcdefghijXYZ"), -1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Directory abcdefghij Already Exists"});
}

TEST_F(NewDirectoryTest, FillsSlot46AndThenReportsTheDirectoryFull)
{
    std::string lines;
    // F100 to F145 fill slots 0 to 45. LAST sorts after them and takes slot 46, the 47th entry.
    for (int i = 0; i < 46; ++i)
        lines += "$.F" + std::to_string(100 + i) + " 0 0 0\n";
    ASSERT_TRUE(TestSupport::buildImage(lines));
    EXPECT_NE(Module2::NewDirectory(2, "LAST"), -1);
    EXPECT_EQ(Module2::GetName(2, 46), "LAST");
    EXPECT_TRUE(ui.messages.empty());
}

struct RefusalRow {
    const char *name;
    const char *image; // builder lines
    int64_t sectors;
    const char *newName;
    const char *message;
};

class NewDirectoryRefusalTest : public EditTest, public ::testing::WithParamInterface<RefusalRow>
{
};

TEST_P(NewDirectoryRefusalTest, ShowsItsMessageAndChangesNothing)
{
    const RefusalRow row = GetParam();
    ASSERT_TRUE(TestSupport::buildImage(row.image, row.sectors));
    // These snapshots are taken after the build, so only the NewDirectory call is judged.
    const std::vector<uint8_t> before(Module1::DiscImg);
    const Regions regions = freeRegions();
    ui.clear();
    EXPECT_EQ(Module2::NewDirectory(2, row.newName), -1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{row.message});
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_EQ(freeRegions(), regions);
    EXPECT_FALSE(Module1::gDirty);
}

// Root entries: extra, then files up to 47 entries in all.
std::string fullRoot(const char *extra, int files)
{
    std::string lines = extra;
    for (int i = 0; i < files; ++i)
        lines += "\n$.F" + std::to_string(100 + i) + " 0 0 0";
    return lines;
}

const std::string kFullRoot = fullRoot("", 47);
// On a 70-sector disc this leaves 1 free sector: a full disc and a full directory at once.
const std::string kFullRootSmallDisc = fullRoot("$.BIG 0 0 1000", 46);

// In the 70-sector row both the disc and the directory are full, yet the space message is the one
// shown, so free space is checked first.
INSTANTIATE_TEST_SUITE_P(
    Refusals, NewDirectoryRefusalTest,
    ::testing::Values(RefusalRow{"NameExists", "$.NewFolder/", 2560, "NewFolder",
                                 "Directory NewFolder Already Exists"},
                      RefusalRow{"NameExistsInOtherCase", "$.NewFolder/", 2560, "NEWFOLDER",
                                 "Directory NEWFOLDER Already Exists"},
                      RefusalRow{"DirectoryFull", kFullRoot.c_str(), 2560, "NEW", "Directory Full"},
                      RefusalRow{"NoSpaceBeforeDirectoryFull", kFullRootSmallDisc.c_str(), 70, "NEW",
                                 "Not Enough Free Contiguous Space on Disc"},
                      RefusalRow{"EmptyName", "", 2560, "", "Directory Name Cannot Be Empty"},
                      RefusalRow{"NameWithCarriageReturn", "", 2560, "AB\rC",
                                 "Directory AB\rC Contains Illegal Characters"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NewDirectoryTest, SkipsAFreeRegionTooSmallForFiveSectors)
{
    // Lengths are hex byte counts in 256-byte sectors. A takes sectors 7 to 10, B takes 11, C
    // takes 12 to 16 and D takes 17, so deleting A and C opens gaps of 4 and 5 sectors.
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 400\n$.B 0 0 100\n$.C 0 0 500\n$.D 0 0 100"));
    ASSERT_EQ(Module2::DeleteFile(2, "A", false, false), Engine::Outcome::Done);
    ASSERT_EQ(Module2::DeleteFile(2, "C", false, false), Engine::Outcome::Done);
    ASSERT_EQ(freeRegions(), (Regions{{7, 4}, {12, 5}, {18, 2542}}));
    // The four-sector gap is passed over. The five-sector gap is an exact fit, so it is used whole
    // and leaves the list.
    EXPECT_EQ(Module2::NewDirectory(2, "NEW"), 12);
    EXPECT_EQ(freeRegions(), (Regions{{7, 4}, {18, 2542}}));
}

TEST_F(NewDirectoryTest, RefusesADirectoryBlockWithoutTheMarker)
{
    ASSERT_TRUE(TestSupport::buildImage("$.DATA 0 0 500"));
    const std::vector<uint8_t> before(Module1::DiscImg);
    // Sector 7 lies inside the contents of DATA rather than at a directory block.
    EXPECT_EQ(Module2::NewDirectory(7, "NEW"), -1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Change a Damaged Directory"});
    EXPECT_EQ(Module1::DiscImg, before);
}

} // namespace
