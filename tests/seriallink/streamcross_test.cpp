// The program's stream coding against the simulated BBC's own, which is written apart from it.
#include "simbbc.h"

#include "linkfixture.h"
#include "seriallink/protocol/crc.h"
#include "seriallink/protocol/sectorstream.h"

#include <gtest/gtest.h>

namespace
{

// Feeds the stream into a decoder that writes into out, one byte at a time, then expects the step
// after the final byte to be End and exactly size bytes decoded; a stream that stops short leaves
// the step at More.
std::vector<uint8_t> decodeWithProgram(const std::vector<uint8_t> &stream, size_t size)
{
    std::vector<uint8_t> out(size);
    Module7::SectorStreamDecoder decoder(out);
    auto step = Module7::SectorStreamDecoder::Step::More;
    for (uint8_t b : stream)
        step = decoder.feed(b);
    EXPECT_EQ(step, Module7::SectorStreamDecoder::Step::End);
    EXPECT_EQ(decoder.decodedLength(), static_cast<int64_t>(size));
    return out;
}

// Every count is run with seeded sample data and with all-zero sectors, and each side's stream
// goes through the other side's decoder, so a difference in either coder shows here.
TEST(StreamCross, RandomAndBlankSectorsRoundTripBothWays)
{
    for (int sectors : {1, 2, 16, 64}) {
        for (const std::vector<uint8_t> &data :
             {sampleDisc(sectors, 99u + sectors),
              std::vector<uint8_t>(static_cast<size_t>(sectors) * 256, 0)}) {
            const std::vector<uint8_t> ours = Module7::encodeSectorStream(data);
            std::vector<uint8_t> decoded;
            ASSERT_TRUE(sim::decode(ours, decoded));
            EXPECT_EQ(decoded, data);
            // Both coders follow one format, so they make the very same stream and CRC.
            const std::vector<uint8_t> theirs = sim::encode(data);
            EXPECT_EQ(theirs, ours);
            EXPECT_EQ(Module7::crcOf(ours), sim::crc16(theirs));
            EXPECT_EQ(decodeWithProgram(theirs, data.size()), data);
        }
    }
}

TEST(StreamCross, CrcOfTheWorkedValuesAgrees)
{
    // Fixed inputs pin the simulator's crc16 by itself, apart from the program's crcOf.
    EXPECT_EQ(sim::crc16({'a', 'b', 'c'}), 35942);
    EXPECT_EQ(sim::crc16({'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 20100);
}

} // namespace
