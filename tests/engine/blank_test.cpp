/*
 * Checks the image NewDisc makes for each geometry: a size of tracks × heads × sectors, a map with
 * one free region from sector 7 to the end, matching check bytes, and an empty root at sector 2.
 * The parameter rows pin exact check bytes and free-space text only for the floppy sizes; every
 * row checks that the check bytes match CalcCRC. Two further tests check the stored bytes of the
 * 64MB size and the new-disc command table.
 */
#include "tests/engine/enginetest.h"

#include <tuple>

namespace
{

struct BlankCase {
    const char *name;
    int tracks, heads, sectors;
    uint32_t discSectors;
    int check0, check1; // -1 where the value is not pinned
    const char *status;
};

class BlankDiscs : public EngineTest, public ::testing::WithParamInterface<BlankCase>
{
};

} // namespace

TEST_P(BlankDiscs, HoldsMapAndEmptyRootDirectory)
{
    const BlankCase &c = GetParam();
    // Set beforehand so the test shows that NewDisc leaves a fresh disc marked unmodified.
    Module1::gDirty = true;
    Module3::NewDisc(c.tracks, c.heads, c.sectors);
    ASSERT_EQ(Module1::DiscImg.size(), size_t{c.discSectors} * 256);
    EXPECT_FALSE(Module1::gDirty);
    // Map fields are three-byte little-endian: the first region's start at 0x000, the disc size at
    // 0x0FC and the region's length at 0x100. 0x1FE holds 3, one region's worth of list bytes.
    EXPECT_EQ(Module1::readLE(0x000, 3), 7u);
    EXPECT_EQ(Module1::readLE(0x0FC, 3), c.discSectors);
    EXPECT_EQ(Module1::readLE(0x100, 3), c.discSectors - 7);
    EXPECT_EQ(Module1::GetByte(0x1FE, 0xFF), 3);
    EXPECT_EQ(Module1::GetByte(0x1FD, 0xFF), 0);
    if (c.check0 >= 0) {
        EXPECT_EQ(Module1::GetByte(0x0FF, 0xFF), c.check0);
        EXPECT_EQ(Module1::GetByte(0x1FF, 0xFF), c.check1);
    }
    EXPECT_EQ(Module1::GetByte(0x0FF, 0xFF), Module3::CalcCRC(0x000));
    EXPECT_EQ(Module1::GetByte(0x1FF, 0xFF), Module3::CalcCRC(0x100));
    EXPECT_TRUE(Catalogue::markerTest(2));
    EXPECT_EQ(Module2::GetDirName(2), "$");
    EXPECT_EQ(Module2::GetTitle(2), "$");
    EXPECT_EQ(Module1::readLE(0x6D6, 3), 0u) << "the root's parent is 0";
    // The root's sequence byte and its copy at block offset 0x4FA both start at 1.
    EXPECT_EQ(Module1::GetByte(0x200, 0xFF), 1);
    EXPECT_EQ(Module1::GetByte(0x6FA, 0xFF), 1);
    EXPECT_EQ(Catalogue::entryCount(2), 0);
    ASSERT_EQ(Module1::FreeSpaceNum, 1);
    EXPECT_EQ(Module1::FreeSpaceMap[0], 7);
    EXPECT_EQ(Module1::FreeSpaceLen[0], static_cast<int32_t>(c.discSectors - 7));
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, false}));
    if (c.status[0] != '\0') {
        Module3::ShowFree();
        EXPECT_EQ(status(), c.status);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, BlankDiscs,
    ::testing::Values(BlankCase{"S160K", 40, 1, 16, 640, 0x89, 0x7E, "162048 Bytes Free, 1792 Bytes Used"},
                      BlankCase{"M320K", 80, 1, 16, 1280, 0x0C, 0x00, ""},
                      BlankCase{"L640K", 160, 1, 16, 2560, 0x11, 0x05, "653568 Bytes Free, 1792 Bytes Used"},
                      BlankCase{"Hard1MB", 32, 4, 33, 4224, -1, -1, ""},
                      BlankCase{"Hard2MB", 64, 4, 33, 8448, -1, -1, ""},
                      BlankCase{"Hard4MB", 128, 4, 33, 16896, -1, -1, ""},
                      BlankCase{"Hard8MB", 256, 4, 33, 33792, -1, -1, ""},
                      BlankCase{"Hard16MB", 512, 4, 33, 67584, -1, -1, ""},
                      BlankCase{"Hard32MB", 1024, 4, 33, 135168, -1, -1, ""},
                      BlankCase{"Hard64MB", 2048, 4, 33, 270336, -1, -1, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineTest, Blank64MBDiscSizeAndRegionBytes)
{
    Module3::NewDisc(2048, 4, 33);
    // 270336 is 0x042000 and 270336 − 7 is 0x041FF9, each stored low byte first.
    EXPECT_EQ(Module1::GetByte(0xFC, 0xFF), 0x00);
    EXPECT_EQ(Module1::GetByte(0xFD, 0xFF), 0x20);
    EXPECT_EQ(Module1::GetByte(0xFE, 0xFF), 0x04);
    EXPECT_EQ(Module1::GetByte(0x100, 0xFF), 0xF9);
    EXPECT_EQ(Module1::GetByte(0x101, 0xFF), 0x1F);
    EXPECT_EQ(Module1::GetByte(0x102, 0xFF), 0x04);
}

TEST_F(EngineTest, GeometryTableCoversEveryNewDiscCommand)
{
    const auto &table = BlankDisc::newDiscCommands();
    ASSERT_EQ(table.size(), 10u);
    EXPECT_STREQ(table.front().text, "80 Track DSD (640K .adl)");
    EXPECT_STREQ(table.back().itemName, "NewDiscImage64MBHardDisc");
    // The last row's geometry, 2048 × 4 × 33, must give the 64MB disc's sector count.
    EXPECT_EQ(int64_t{table.back().tracks} * table.back().heads * table.back().sectorsPerTrack, 270336);
}
