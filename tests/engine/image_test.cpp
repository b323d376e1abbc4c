#include "tests/engine/enginetest.h"

using ImageStore = EngineTest;

TEST_F(ImageStore, GetByteMasksTheImageByte)
{
    Module1::replaceImage(std::vector<uint8_t>(512));
    Module1::DiscImg[10] = 0xC1;
    Module1::DiscImg[11] = 0x25;
    EXPECT_EQ(Module1::GetByte(10, 0x7F), 0x41);
    EXPECT_EQ(Module1::GetByte(11, 0x0F), 5);
}

TEST_F(ImageStore, ReadsOutsideTheImageGiveZeroAndWritesAreDropped)
{
    Module1::replaceImage(std::vector<uint8_t>(256, 0xFF));
    EXPECT_EQ(Module1::GetByte(256, 0xFF), 0);
    EXPECT_EQ(Module1::GetByte(-1, 0xFF), 0);
    EXPECT_EQ(Module1::readLE(254, 4), 0xFFFFu);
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
    EXPECT_EQ(Module1::DiscImg.size(), 655360u);
}
