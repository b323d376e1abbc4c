#include "tests/engine/edittest.h"

#include <algorithm>

namespace
{

class DeleteTest : public EditTest
{
};

int countOf(const std::vector<std::string> &texts, const std::string &text)
{
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

TEST_F(DeleteTest, RemovesTheEntryAndGivesItsSectorsBack)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 100\n$.B 0 0 300\n$.C 0 0 100"));
    const int sequence = Module1::GetByte(0x200, 0xFF);
    EXPECT_FALSE(Module2::DeleteFile(2, "b", false, false));
    EXPECT_EQ(catalogueNames(2), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(freeRegions(), (Regions{{8, 3}, {12, 2548}}));
    EXPECT_EQ(Module1::GetByte(0x200, 0xFF), sequence + 1);
    EXPECT_EQ(Module1::GetByte(0x200 + 0x4FA, 0xFF), sequence + 1);
    EXPECT_TRUE(Module1::gDirty);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeleteTest, AMissingNameChangesNothingAndSaysNothing)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 100"));
    const std::vector<uint8_t> before = Module1::DiscImg;
    EXPECT_FALSE(Module2::DeleteFile(2, "NOSUCH", false, false));
    EXPECT_FALSE(Module2::DeleteDirectory(2, 7, "NOSUCH", false, false));
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeleteTest, TheLastSlotAndTheOnlyEntryLeaveZeroSlots)
{
    std::string lines;
    for (int i = 0; i < 47; ++i)
        lines += "$.F" + std::to_string(100 + i) + " 0 0 0\n";
    ASSERT_TRUE(TestSupport::buildImage(lines));
    const std::vector<uint8_t> before = Module1::DiscImg;
    ASSERT_FALSE(Module2::DeleteFile(2, "F146", false, false));
    const auto slots = [](const std::vector<uint8_t> &image) {
        return std::vector<uint8_t>(image.begin() + Catalogue::entryOffset(2, 0),
                                    image.begin() + Catalogue::entryOffset(2, 46));
    };
    EXPECT_EQ(slots(Module1::DiscImg), slots(before));
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(Module1::GetByte(Catalogue::entryOffset(2, 46) + i, 0xFF), 0);

    ASSERT_TRUE(TestSupport::buildImage("$.ONLY 0 0 100"));
    ASSERT_FALSE(Module2::DeleteFile(2, "ONLY", false, false));
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(Module1::GetByte(Catalogue::entryOffset(2, 0) + i, 0xFF), 0);
}

TEST_F(DeleteTest, ADirectoryGivesBackFiveSectorsWhateverItsLengthSays)
{
    ASSERT_TRUE(TestSupport::buildImage("$.D/\n$.E 0 0 100"));
    EXPECT_EQ(Module3::Get4Hex(Catalogue::entryOffset(2, 0) + 0x12), "00000001");
    EXPECT_FALSE(Module2::DeleteFile(2, "D", true, false));
    EXPECT_EQ(freeRegions(), (Regions{{7, 5}, {13, 2547}}));
}

TEST_F(DeleteTest, ForceDeletesALockedFileWithoutAMessage)
{
    ASSERT_TRUE(TestSupport::buildImage("$.GAME 0 0 100 LWR"));
    EXPECT_FALSE(Module2::DeleteFile(2, "GAME", false, true));
    EXPECT_EQ(Catalogue::entryCount(2), 0);
    EXPECT_TRUE(ui.messages.empty());
}

struct RefusalRow {
    const char *name;
    const char *image;
    bool isDirectory; // DeleteFile's argument; for DeleteDirectory rows always a directory
    bool viaDeleteDirectory;
    const char *entry;
    const char *message;
};

class DeleteRefusalTest : public EditTest, public ::testing::WithParamInterface<RefusalRow>
{
};

TEST_P(DeleteRefusalTest, ShowsItsMessageAndChangesNothing)
{
    const RefusalRow row = GetParam();
    ASSERT_TRUE(TestSupport::buildImage(row.image));
    const std::vector<uint8_t> before = Module1::DiscImg;
    bool refused;
    if (row.viaDeleteDirectory)
        refused = Module2::DeleteDirectory(2, Module2::GetSector(2, row.entry), row.entry, false, false);
    else
        refused = Module2::DeleteFile(2, row.entry, row.isDirectory, false);
    EXPECT_TRUE(refused);
    EXPECT_EQ(ui.messages, std::vector<std::string>{row.message});
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_FALSE(Module1::gDirty);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, DeleteRefusalTest,
    ::testing::Values(RefusalRow{"LockedFile", "$.GAME 0 0 100 LWR", false, false, "GAME",
                                 "Cannot Delete Locked File : GAME"},
                      RefusalRow{"LockedDirectory", "$.LIB/ LWR", true, false, "LIB",
                                 "Cannot Delete Locked Directory : LIB"},
                      RefusalRow{"NameAsTyped", "$.GAME 0 0 100 L", false, false, "game",
                                 "Cannot Delete Locked File : game"},
                      RefusalRow{"NonEmptyDirectory", "$.LIB.X 0 0 1", true, false, "LIB",
                                 "Cannot Delete Non Empty Directory : LIB"},
                      RefusalRow{"LockReportedBeforeContents", "$.LIB/ L\n$.LIB.X 0 0 1", true, false, "LIB",
                                 "Cannot Delete Locked Directory : LIB"},
                      RefusalRow{"NonRecursiveDeleteDirectory", "$.LIB.X 0 0 1", true, true, "LIB",
                                 "Cannot Delete Non Empty Directory : LIB"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SequenceRow {
    const char *name;
    uint8_t before;
    uint8_t after;
};

class SequenceTest : public EditTest, public ::testing::WithParamInterface<SequenceRow>
{
};

TEST_P(SequenceTest, StepsInBinaryCodedDecimal)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 100"));
    Module1::DiscImg[0x200] = GetParam().before;
    Module1::DiscImg[0x200 + 0x4FA] = GetParam().before;
    ASSERT_FALSE(Module2::DeleteFile(2, "A", false, false));
    EXPECT_EQ(Module1::GetByte(0x200, 0xFF), GetParam().after);
    EXPECT_EQ(Module1::GetByte(0x200 + 0x4FA, 0xFF), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Steps, SequenceTest,
                         ::testing::Values(SequenceRow{"Units", 0x41, 0x42}, SequenceRow{"Tens", 0x09, 0x10},
                                           SequenceRow{"Wraps", 0x99, 0x00},
                                           SequenceRow{"NibbleAboveNineCountsAtItsValue", 0x3C, 0x43}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DeleteTest, RecursiveDeletionEmptiesTheTreeDepthFirst)
{
    ASSERT_TRUE(TestSupport::buildImage(R"(
        $.KEEP 0 0 200
        $.GAMES.ARCADE.ELITE 1900 801F 5000
        $.GAMES.ARCADE.FROGGER 1900 801F 300
        $.GAMES.README 0 0 40
        $.GAMES.ZZ/
    )"));
    const auto kept = TestSupport::allFiles().at("$.KEEP");
    EXPECT_FALSE(Module2::DeleteDirectory(2, TestSupport::directorySector("$.GAMES"), "GAMES", false, true));
    EXPECT_EQ(catalogueNames(2), std::vector<std::string>{"KEEP"});
    EXPECT_EQ(TestSupport::allFiles().at("$.KEEP"), kept);
    EXPECT_EQ(freeRegions(), (Regions{{9, 2551}}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeleteTest, RecursiveDeletionStopsAtALockedFile)
{
    ASSERT_TRUE(TestSupport::buildImage("$.D.A 0 0 1\n$.D.B 0 0 1 LWR\n$.D.C 0 0 1"));
    const int32_t d = TestSupport::directorySector("$.D");
    EXPECT_TRUE(Module2::DeleteDirectory(2, d, "D", false, true));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Delete Locked File : B"});
    EXPECT_EQ(catalogueNames(d), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(catalogueNames(2), std::vector<std::string>{"D"});
}

TEST_F(DeleteTest, RecursiveDeletionOfALockedDirectoryLeavesItEmpty)
{
    ASSERT_TRUE(TestSupport::buildImage("$.D/ LWR\n$.D.A 0 0 1\n$.D.S.B 0 0 1"));
    const int32_t d = TestSupport::directorySector("$.D");
    EXPECT_TRUE(Module2::DeleteDirectory(2, d, "D", false, true));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Delete Locked Directory : D"});
    EXPECT_EQ(Catalogue::entryCount(d), 0);
    EXPECT_EQ(catalogueNames(2), std::vector<std::string>{"D"});
}

TEST_F(DeleteTest, WithoutAParentTheDirectoryIsOnlyEmptied)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 1\n$.S.B 0 0 1"));
    EXPECT_FALSE(Module2::DeleteDirectory(-1, 2, "$", false, true));
    EXPECT_EQ(Catalogue::entryCount(2), 0);
    EXPECT_EQ(freeRegions(), (Regions{{7, 2553}}));
}

TEST_F(DeleteTest, ACycleInADamagedTreeIsReportedAndNothingIsDeleted)
{
    skipFinalCheck();
    ASSERT_TRUE(TestSupport::buildImage("$.A.B.FILE 0 0 100\n$.A.C 0 0 100"));
    const int32_t a = TestSupport::directorySector("$.A");
    const int32_t b = TestSupport::directorySector("$.A.B");
    // B's second entry LOOP leads back to A.
    const int64_t e = Catalogue::entryOffset(b, 1);
    const std::array<uint8_t, 10> name = Catalogue::encodeName("LOOP");
    for (int i = 0; i < 10; ++i)
        Module1::DiscImg[static_cast<size_t>(e + i)] = name[static_cast<size_t>(i)] | (i == 3 ? 0x80 : 0);
    Module1::writeLE(e + Catalogue::kStart, 3, static_cast<uint32_t>(a));
    const std::vector<uint8_t> before = Module1::DiscImg;

    EXPECT_TRUE(Module2::DeleteDirectory(2, a, "A", true, true));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Delete Damaged Directory : LOOP"});
    EXPECT_EQ(Module1::DiscImg, before);
}

TEST_F(DeleteTest, ADirectoryBlockWithoutTheMarkerIsNotEmptiedAsIfItWereOne)
{
    skipFinalCheck();
    ASSERT_TRUE(TestSupport::buildImage("$.D/\n$.KEEP 0 0 500"));
    // D's entry now points at KEEP's data, which is no directory.
    Module1::writeLE(Catalogue::entryOffset(2, 0) + Catalogue::kStart, 3, 12);
    const std::vector<uint8_t> before = Module1::DiscImg;
    EXPECT_TRUE(Module2::DeleteDirectory(2, 12, "D", false, true));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Delete Damaged Directory : D"});
    EXPECT_EQ(Module1::DiscImg, before);
}

TEST_F(DeleteTest, AnEntryPastTheEndOfTheDiscGoesWithoutFreeingWhatIsNotThere)
{
    ASSERT_TRUE(TestSupport::buildImage("$.GHOST 0 0 1000\n$.KEEP 0 0 100", 640));
    Module1::writeLE(Catalogue::entryOffset(2, 0) + Catalogue::kStart, 3, 700);
    EXPECT_FALSE(Module2::DeleteFile(2, "GHOST", false, false));
    EXPECT_EQ(catalogueNames(2), std::vector<std::string>{"KEEP"});
    // GHOST's old sectors 7..22 were never released: they leak, nothing beyond the disc is freed.
    EXPECT_EQ(freeRegions(), (Regions{{24, 616}}));
    skipFinalCheck();
}

TEST_F(DeleteTest, CompactionHeldBackUntilTheRecursiveDeletionEnds)
{
    ASSERT_TRUE(TestSupport::buildImage(fragmentedLines(76, 3)));
    punchHoles(76);
    ASSERT_EQ(Module1::FreeSpaceNum, 77);
    const auto kept = filesOutside("$.X.");
    ui.clear();
    EXPECT_FALSE(Module2::DeleteDirectory(2, TestSupport::directorySector("$.X"), "X", false, true));
    EXPECT_EQ(countOf(ui.statusLines, "Compacting Disc"), 1);
    EXPECT_EQ(Module1::FreeSpaceNum, 1);
    EXPECT_EQ(Module2::GetPos(2, "X"), -1);
    EXPECT_EQ(filesOutside("$.X."), kept);
}

TEST_F(DeleteTest, ACompactionForcedMidwayLeavesTheDeletionOnTheRightEntries)
{
    // The fourth file's release fills the map to 82 regions, which cannot wait: the disc is
    // compacted there, and the rest of $.X is deleted where compaction moved it.
    ASSERT_TRUE(TestSupport::buildImage(fragmentedLines(77, 10)));
    punchHoles(77);
    ASSERT_EQ(Module1::FreeSpaceNum, 78);
    const auto kept = filesOutside("$.X.");
    ui.clear();
    EXPECT_FALSE(Module2::DeleteDirectory(2, TestSupport::directorySector("$.X"), "X", false, true));
    EXPECT_EQ(countOf(ui.statusLines, "Compacting Disc"), 1);
    EXPECT_EQ(Module1::FreeSpaceNum, 8);
    EXPECT_EQ(Module2::GetPos(2, "X"), -1);
    EXPECT_EQ(filesOutside("$.X."), kept);
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
