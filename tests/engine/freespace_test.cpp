/*
 * Checks how the free space map in sectors 0 and 1 is read back, written back and check-summed.
 * Region starts sit as 3-byte values in sector 0 and lengths at the same offsets in sector 1, the
 * end pointer at 0x1FE counts their bytes, and the last byte of each sector is its check byte.
 */
#include "tests/engine/enginetest.h"

using FreeSpaceMap = EngineTest;

TEST_F(FreeSpaceMap, CheckByteOfUniformSectors)
{
    Module1::replaceImage(Module1::ImageBlock(512, 0));
    EXPECT_EQ(Module3::CalcCRC(0x000), 0xFF);
    std::fill(Module1::DiscImg.begin() + 0x100, Module1::DiscImg.end(), 0xFF);
    EXPECT_EQ(Module3::CalcCRC(0x100), 0xFE);
}

TEST_F(FreeSpaceMap, FullDiscReadsAsEmptyListAndAllUsed)
{
    Module3::NewDisc(40, 1, 16);
    Module1::putByte(0x1FE, 0);
    Module2::GetFreeSpaceMap();
    EXPECT_EQ(Module1::FreeSpaceNum, 0);
    Module3::ShowFree();
    // 163840 is 640 sectors of 256 bytes; with an end pointer of 0 nothing counts as free.
    EXPECT_EQ(status(), "0 Bytes Free, 163840 Bytes Used");
}

TEST_F(FreeSpaceMap, WriteBackLeavesStaleBytesBeyondTheEndPointerAndCoversThem)
{
    Module3::NewDisc(40, 1, 16);
    Module1::FreeSpaceMap[0] = 7;
    Module1::FreeSpaceLen[0] = 10;
    Module1::FreeSpaceMap[1] = 100;
    Module1::FreeSpaceLen[1] = 20;
    Module1::FreeSpaceNum = 2;
    Module2::writeFreeSpaceMap();
    EXPECT_EQ(Module1::GetByte(0x1FE, 0xFF), 6);

    // The second region merges away: its old bytes stay behind the end pointer.
    Module1::FreeSpaceLen[0] = 113;
    Module1::FreeSpaceNum = 1;
    Module2::writeFreeSpaceMap();
    EXPECT_EQ(Module1::GetByte(0x1FE, 0xFF), 3);
    EXPECT_EQ(Module1::readLE(3, 3), 100u);
    EXPECT_EQ(Module1::readLE(0x103, 3), 20u);
    // The check bytes are computed over the whole sector, stale bytes included, so stale bytes do
    // not make the sector fail its check.
    EXPECT_EQ(Module1::GetByte(0x0FF, 0xFF), Module3::CalcCRC(0x000));
    EXPECT_EQ(Module1::GetByte(0x1FF, 0xFF), Module3::CalcCRC(0x100));
    Module2::GetFreeSpaceMap();
    EXPECT_EQ(Module1::FreeSpaceNum, 1);
    EXPECT_EQ(Module1::FreeSpaceLen[0], 113);
}

TEST_F(FreeSpaceMap, BootOptionCheckByteMatchesAFullWriteBack)
{
    Module3::NewDisc(80, 1, 16);
    Module1::putByte(0x1FD, 2);
    // Only the check byte is rewritten after one byte changes; a full write-back must arrive at
    // the same value.
    Module1::putByte(0x1FF, static_cast<uint8_t>(Module3::CalcCRC(0x100)));
    const int single = Module1::GetByte(0x1FF, 0xFF);
    Module2::writeFreeSpaceMap();
    EXPECT_EQ(Module1::GetByte(0x1FF, 0xFF), single);
}

TEST_F(FreeSpaceMap, MapClaimingMoreRegionsThanItHoldsIsReportedAndCut)
{
    Module3::NewDisc(40, 1, 16);
    Module1::putByte(0x1FE, 255); // 85 regions
    Module2::GetFreeSpaceMap();
    // 255 bytes claim 85 three-byte regions; reading stops at 82 and reports the cut once.
    EXPECT_EQ(Module1::FreeSpaceNum, 82);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "The free space map lists more regions than it can hold: only the first 82 are used");
}
