/*
 * Checks the byte store behind the disc image: masked reads, how reads and little-endian writes
 * behave at the bounds, the text of the status and title bars, what Init resets, and how
 * ImageBlock converts and grows.
 */
#include "tests/engine/enginetest.h"

#include <algorithm>
#include <type_traits>

using ImageStore = EngineTest;

TEST_F(ImageStore, GetByteMasksTheImageByte)
{
    Module1::replaceImage(Module1::ImageBlock(512));
    Module1::DiscImg[10] = 0xC1;
    Module1::DiscImg[11] = 0x25;
    EXPECT_EQ(Module1::GetByte(10, 0x7F), 0x41);
    EXPECT_EQ(Module1::GetByte(11, 0x0F), 5);
}

TEST_F(ImageStore, ReadsOutsideTheImageGiveZeroAndWritesAreDropped)
{
    Module1::replaceImage(Module1::ImageBlock(256, 0xFF));
    EXPECT_EQ(Module1::GetByte(256, 0xFF), 0);
    EXPECT_EQ(Module1::GetByte(-1, 0xFF), 0);
    // Bytes 254 and 255 hold 0xFF and the two beyond the end read as 0, so the little-endian value
    // is 0xFFFF.
    EXPECT_EQ(Module1::readLE(254, 4), 0xFFFFu);
    // Only byte 255 lies inside the image: it takes the low byte 0x56, the other two bytes are
    // dropped, and the image does not grow.
    Module1::writeLE(255, 3, 0x123456);
    EXPECT_EQ(Module1::DiscImg.size(), 256u);
    EXPECT_EQ(Module1::DiscImg[255], 0x56);
}

TEST_F(ImageStore, MsgBarWritesStatusAndTitleWithTheChangeMark)
{
    Module1::gsRoot = "NewDisc.adl";
    Module1::gDirty = true;
    Module1::MsgBar("x", false);
    EXPECT_EQ(status(), "x");
    // A trailing star in the title marks unsaved changes.
    EXPECT_EQ(title(), "Tavisk - NewDisc.adl*");
    Module1::gDirty = false;
    Module1::MsgBar("y", true);
    EXPECT_EQ(status(), "y");
    EXPECT_EQ(title(), "Tavisk - NewDisc.adl");
}

TEST_F(ImageStore, InitResetsTheRingTheTraceFlagsAndTheHostFile)
{
    Module1::RXHead = 5;
    Module1::RXTail = 6;
    Module1::RXLen = 7;
    Module1::gTraceWindow = true;
    Module1::gTraceFileOpen = true;
    Module1::gsFile = "/tmp/x.adl";
    Module1::Init();
    EXPECT_EQ(Module1::RXHead, 0);
    EXPECT_EQ(Module1::RXTail, 0);
    EXPECT_EQ(Module1::RXLen, 0);
    EXPECT_FALSE(Module1::gTraceWindow);
    EXPECT_FALSE(Module1::gTraceFileOpen);
    EXPECT_FALSE(Module1::gsFile.has_value());
    // 655360 bytes is 2560 sectors of 256 bytes.
    EXPECT_EQ(Module1::DiscImg.size(), 655360u);
}

TEST(ImageBlock, ConvertsToAndFromAByteVectorOnlyWhenAsked)
{
    // Each conversion copies a whole image, so none happens unasked.
    static_assert(!std::is_convertible_v<Module1::ImageBlock, std::vector<uint8_t>>);
    static_assert(!std::is_convertible_v<std::vector<uint8_t>, Module1::ImageBlock>);
    const std::vector<uint8_t> bytes{1, 2, 3};
    const Module1::ImageBlock block(bytes);
    // Both directions need an explicit cast, yet the comparison with a vector works without one.
    EXPECT_EQ(std::vector<uint8_t>(block), bytes);
    EXPECT_TRUE(block == bytes);
}

TEST(ImageBlock, BytesAddedWithoutAValueAreZero)
{
    // Under the address sanitiser new memory comes filled with a byte that is not zero, so a byte
    // the allocator left unwritten shows.
    Module1::ImageBlock block;
    // Growing through the base class, by emplace_back and by resize must each add zero bytes: 3000
    // + 1 + 100 = 3101.
    static_cast<Module1::ImageBlock::Base &>(block).resize(3000);
    block.emplace_back();
    block.resize(block.size() + 100);
    ASSERT_EQ(block.size(), 3101u);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; }));
}
