/*
 * Tests how the map's free-space list is taken from and given back to. It covers first-fit
 * placement of directory blocks, refusal when no single region is long enough, rounding file sizes
 * to whole sectors, zeroing a reused run, and the sorting and joining done by releaseRun. Each
 * test builds an image, edits it through the engine and compares freeRegions() with expected
 * (start, length) pairs. Several also check the list-length byte at 0x1FE, which holds three bytes
 * per region.
 */
#include "tests/engine/edittest.h"

namespace
{

// A 640K disc whose free regions are (10, 3), (20, 50) and (100, 5), with files around them.
void buildThreeHoles()
{
    // Lengths are hex, so 0x300 is 3 sectors and 0x3200 is 50. A sits at 7–9, B at 10–12, C at
    // 13–19, D at 20–69, E at 70–99 and F at 100–104, and G's 2455 sectors fill 105 to the last
    // sector, 2559.
    ASSERT_TRUE(TestSupport::buildImage(R"(
        $.A 0 0 300
        $.B 0 0 300
        $.C 0 0 700
        $.D 0 0 3200
        $.E 0 0 1E00
        $.F 0 0 500
        $.G 0 0 99700
    )"));
    for (const char *name : {"B", "D", "F"})
        ASSERT_EQ(Module2::DeleteFile(2, name, false, false), Engine::Outcome::Done);
    ASSERT_EQ(freeRegions(), (Regions{{10, 3}, {20, 50}, {100, 5}}));
}

class AllocationTest : public EditTest
{
};

TEST_F(AllocationTest, FirstFitTakesTheFirstRegionLargeEnoughNotTheBestFit)
{
    buildThreeHoles();
    // A directory block takes 5 sectors. (10, 3) is too short, so the block goes to 20 even though
    // (100, 5) would fit it exactly.
    EXPECT_EQ(Module2::NewDirectory(2, "NEW"), 20);
    EXPECT_EQ(freeRegions(), (Regions{{10, 3}, {25, 45}, {100, 5}}));
}

TEST_F(AllocationTest, ARunThatFillsItsRegionRemovesIt)
{
    buildThreeHoles();
    ASSERT_EQ(Module2::NewDirectory(2, "ONE"), 20);
    // Nine more blocks at 25, 30 … 65 use the last 45 sectors of (20, 50). That region leaves the
    // list, and the length byte drops from 9 to 6.
    for (int i = 0; i < 9; ++i)
        ASSERT_NE(Module2::NewDirectory(2, "DIR" + std::to_string(i)), -1);
    EXPECT_EQ(freeRegions(), (Regions{{10, 3}, {100, 5}}));
    EXPECT_EQ(Module1::GetByte(0x1FE, 0xFF), 6);
    // (100, 5) holds one block exactly and is removed too, leaving one region and a length byte of
    // 3.
    EXPECT_EQ(Module2::NewDirectory(2, "LAST"), 100);
    EXPECT_EQ(freeRegions(), (Regions{{10, 3}}));
    EXPECT_EQ(Module1::GetByte(0x1FE, 0xFF), 3);
}

TEST_F(AllocationTest, NoRegionLargeEnoughIsRefusedEvenWhenTheTotalWouldDo)
{
    buildThreeHoles();
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(Module2::NewDirectory(2, "DIR" + std::to_string(i)), -1);
    ASSERT_EQ(freeRegions(), (Regions{{10, 3}, {100, 5}}));
    ASSERT_EQ(Module2::NewDirectory(2, "D100"), 100);
    ui.clear();
    const std::vector<uint8_t> before(Module1::DiscImg);
    Module1::gDirty = false;
    // Only (10, 3) is left, shorter than a block. The refusal must leave the image bytes and the
    // dirty flag as they were.
    EXPECT_EQ(Module2::NewDirectory(2, "NOROOM"), -1);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Not Enough Free Contiguous Space on Disc"});
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_FALSE(Module1::gDirty);
}

struct SectorCountRow {
    const char *name;
    int64_t size;
    int64_t sectors;
};

class SectorCountTest : public EditTest, public ::testing::WithParamInterface<SectorCountRow>
{
};

TEST_P(SectorCountTest, TakesAndGivesBackWholeSectors)
{
    const SectorCountRow row = GetParam();
    char length[16];
    // The size is written as hex digits, the form buildImage reads lengths in.
    std::snprintf(length, sizeof length, "%llX", static_cast<unsigned long long>(row.size));
    ASSERT_TRUE(TestSupport::buildImage(std::string("$.FILE 0 0 ") + length, 640));
    // The 640-sector disc has 633 sectors after the map and root. For example, 257 bytes take 2
    // sectors, leaving (9, 631), and an empty file still takes one.
    EXPECT_EQ(freeRegions(), (Regions{{7 + row.sectors, 633 - row.sectors}}));
    ASSERT_EQ(Module2::DeleteFile(2, "FILE", false, false), Engine::Outcome::Done);
    EXPECT_EQ(freeRegions(), (Regions{{7, 633}}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SectorCountTest,
                         ::testing::Values(SectorCountRow{"Empty", 0, 1}, SectorCountRow{"OneByte", 1, 1},
                                           SectorCountRow{"OneSector", 256, 1},
                                           SectorCountRow{"JustOver", 257, 2},
                                           SectorCountRow{"TenSectors", 2560, 10}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AllocationTest, ClearRunZeroesTheWholeRunBeforeItIsUsed)
{
    ASSERT_TRUE(TestSupport::buildImage("$.OLD 0 0 300", 640));
    ASSERT_EQ(Module2::DeleteFile(2, "OLD", false, false), Engine::Outcome::Done);
    // The released sectors keep their bytes until they are taken again.
    EXPECT_NE(Module1::GetByte(7 * 256 + 1, 0xFF), 0);
    ASSERT_EQ(Module2::NewDirectory(2, "NEW"), 7);
    // The new block's entries and reserved bytes, once the old file's, are all zero.
    for (int64_t i = 7 * 256 + 5; i < 7 * 256 + 0x4CC; ++i)
        ASSERT_EQ(Module1::GetByte(i, 0xFF), 0) << "offset " << i;
    for (int64_t i = 7 * 256 + 0x4EC; i < 7 * 256 + 0x4FA; ++i)
        ASSERT_EQ(Module1::GetByte(i, 0xFF), 0) << "offset " << i;
}

// Releases: (start, length) runs given back to the list (10, 3), (20, 50), (100, 5).
struct ReleaseRow {
    const char *name;
    int64_t start;
    int64_t length;
    Regions after;
};

class ReleaseTest : public EditTest, public ::testing::WithParamInterface<ReleaseRow>
{
};

TEST_P(ReleaseTest, InsertsInStartOrderAndJoinsTouchingRegions)
{
    // Pure list arithmetic: the runs below are not entries of the disc.
    skipFinalCheck();
    buildThreeHoles();
    const ReleaseRow row = GetParam();
    // JoinsBothNeighbours: 10 + 3 ends at 13 and 13 + 7 ends at 20, giving (10, 3 + 7 + 50) = (10,
    // 60). OverlapsARegion covers 60–79, whose union with 20–69 is (20, 60).
    Allocation::releaseRun(row.start, row.length);
    EXPECT_EQ(freeRegions(), row.after);
    // After the release, the length byte and the check byte of each map sector must agree with the
    // new list.
    EXPECT_EQ(Module1::GetByte(0x1FE, 0xFF), 3 * static_cast<int>(row.after.size()));
    EXPECT_EQ(Module1::GetByte(0x0FF, 0xFF), Module3::CalcCRC(0));
    EXPECT_EQ(Module1::GetByte(0x1FF, 0xFF), Module3::CalcCRC(0x100));
}

// CutAtTheRoot keeps only 7–8 because sectors 0–6 hold the map and root. CutAtTheDiscEnd keeps
// 2550–2559 of the 640K disc's 2560 sectors.
INSTANTIATE_TEST_SUITE_P(
    Runs, ReleaseTest,
    ::testing::Values(ReleaseRow{"TouchesNeither", 80, 5, {{10, 3}, {20, 50}, {80, 5}, {100, 5}}},
                      ReleaseRow{"ExtendsTheRegionBefore", 70, 5, {{10, 3}, {20, 55}, {100, 5}}},
                      ReleaseRow{"JoinsBothNeighbours", 13, 7, {{10, 60}, {100, 5}}},
                      ReleaseRow{"BeforeEveryRegion", 7, 2, {{7, 2}, {10, 3}, {20, 50}, {100, 5}}},
                      ReleaseRow{"AfterEveryRegion", 200, 1, {{10, 3}, {20, 50}, {100, 5}, {200, 1}}},
                      // A damaged entry never frees the map, the root or sectors past the disc,
                      // and a run overlapping a free region is joined, not listed twice.
                      ReleaseRow{"CutAtTheRoot", 0, 9, {{7, 2}, {10, 3}, {20, 50}, {100, 5}}},
                      ReleaseRow{"CutAtTheDiscEnd", 2550, 100, {{10, 3}, {20, 50}, {100, 5}, {2550, 10}}},
                      ReleaseRow{"WhollyPastTheEnd", 3000, 5, {{10, 3}, {20, 50}, {100, 5}}},
                      ReleaseRow{"OverlapsARegion", 60, 20, {{10, 3}, {20, 60}, {100, 5}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
