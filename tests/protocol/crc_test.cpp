/*
 * Checks the ADFS CRC against worked values, shows that the block form crcOf gives the same result
 * as the byte steps and can carry on from a running value, and shows that the value stays within
 * 16 bits.
 */
#include "seriallink/protocol/crc.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace
{

// Starts from 0 and updates crc in place with each byte; the cast to uint8_t keeps bytes above
// 0x7F from being sign-extended.
int32_t crcOfText(std::string_view text)
{
    int32_t crc = 0;
    for (char c : text)
        Module7::ADFSCalcCrc(crc, static_cast<uint8_t>(c));
    return crc;
}

TEST(Crc, GivesTheWorkedValues)
{
    EXPECT_EQ(crcOfText("abc"), 35942);
    EXPECT_EQ(crcOfText("123456789"), 20100);
    EXPECT_EQ(crcOfText(""), 0);
}

TEST(Crc, BlockFormAgreesWithByteSteps)
{
    const std::vector<uint8_t> bytes = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Module7::crcOf(bytes), 20100);
    // Continuing from a running value is the same as one pass over both parts.
    const int32_t first = Module7::crcOf(std::span(bytes).first(4));
    EXPECT_EQ(Module7::crcOf(std::span(bytes).subspan(4), first), 20100);
}

// Starting from 0xFFFF, every byte value from 0 to 255 must leave crc in the range 0 to 0xFFFF.
TEST(Crc, StaysSixteenBitsWhateverTheRunningValue)
{
    int32_t crc = 0xFFFF;
    for (int b = 0; b < 256; ++b) {
        Module7::ADFSCalcCrc(crc, b);
        ASSERT_GE(crc, 0);
        ASSERT_LE(crc, 0xFFFF);
    }
}

} // namespace
