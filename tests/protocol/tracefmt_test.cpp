/*
 * Checks the trace formats. hexDumpLines splits text into lines of 16 bytes, each with a TX or RX
 * prefix chosen by the flag, a four-digit hex offset, the bytes in hex and a character column,
 * ending in CR. traceLogRecords splits an entry into records, each a length byte followed by up to
 * 255 bytes.
 */
#include "seriallink/protocol/tracefmt.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace std::string_literals;

TEST(HexDump, ShortLineKeepsTheCharacterColumnInPlace)
{
    const auto lines = Module7::hexDumpLines("AB\r", true);
    ASSERT_EQ(lines.size(), 1u);
    // Each absent byte is padded with three blanks, so 3 bytes plus 13 × 3 blanks put the
    // characters where a full line has them.
    EXPECT_EQ(lines[0], "TX: 0000 : 41 42 0D " + std::string(13 * 3, ' ') + " AB.\r");
}

TEST(HexDump, SixteenCharactersMakeOneFullLine)
{
    const auto lines = Module7::hexDumpLines("0123456789ABCDEF", false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "RX: 0000 : 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46  0123456789ABCDEF\r");
    // 77 = "RX: " 4 + offset 4 + " : " 3 + 16 × 3 hex + 1 blank + 16 characters + CR.
    EXPECT_EQ(lines[0].size(), 77u);
}

TEST(HexDump, SeventeenCharactersMakeASecondLineAtOffset10)
{
    const auto lines = Module7::hexDumpLines("0123456789ABCDEFG", false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "RX: 0010 : 47 " + std::string(15 * 3, ' ') + " G\r");
}

TEST(HexDump, CharacterColumnUsesTheLowSevenBits)
{
    const std::string text = "\x41\xC1\xA0\x0D\x1B\x7F\x80\xFF"s;
    const auto lines = Module7::hexDumpLines(text, false);
    ASSERT_EQ(lines.size(), 1u);
    // The top bit is dropped, so 0xC1 shows as A and 0xA0 as a blank; control bytes, 0x7F, 0x80
    // and 0xFF (0x7F once masked) show as dots.
    EXPECT_EQ(lines[0], "RX: 0000 : 41 C1 A0 0D 1B 7F 80 FF " + std::string(8 * 3, ' ') + " AA .....\r");
}

TEST(HexDump, OffsetKeepsItsLastFourDigits)
{
    // 0x10010 bytes make 0x1001 lines; the line at 0x10000 shows offset 0000 because only four hex
    // digits are kept.
    const auto lines = Module7::hexDumpLines(std::string(0x10010, 'x'), true);
    ASSERT_EQ(lines.size(), 0x1001u);
    EXPECT_EQ(lines[0xFFF].substr(0, 8), "TX: FFF0");
    EXPECT_EQ(lines[0x1000].substr(0, 8), "TX: 0000");
}

TEST(HexDump, EmptyTextGivesNoLine)
{
    EXPECT_TRUE(Module7::hexDumpLines("", true).empty());
}

TEST(TraceText, LongEntriesAreSplitIntoWholeRecords)
{
    // Four bytes give one record whose length byte is 4.
    EXPECT_EQ(Module7::traceLogRecords("hi\r\n"), "\x04hi\r\n"s);
    const std::string line(600, 'z');
    // 600 = 255 + 255 + 90, so three length bytes at positions 0, 256 and 512 make 603 bytes.
    const std::string records = Module7::traceLogRecords(line);
    ASSERT_EQ(records.size(), 603u);
    EXPECT_EQ(static_cast<uint8_t>(records[0]), 255);
    EXPECT_EQ(static_cast<uint8_t>(records[256]), 255);
    EXPECT_EQ(static_cast<uint8_t>(records[512]), 90);
    std::string joined = records.substr(1, 255) + records.substr(257, 255) + records.substr(513);
    EXPECT_EQ(joined, line);
}

} // namespace
