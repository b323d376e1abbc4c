/*
 * Tests the sector stream coding, in which byte 27 opens a code. From the tables: 27 0 n v is a
 * run of n copies of v, 27 1 is a literal 27, 27 2 is an error and 27 3 ends the stream. The
 * encoder uses runs only for four or more equal bytes, at most 255 per run. The decoder is fed one
 * byte at a time and writes into a span it is given; it counts bytes past the span's end without
 * storing them and reports each step.
 */
#include "seriallink/protocol/crc.h"
#include "seriallink/protocol/sectorstream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes repeat(uint8_t v, size_t n)
{
    return Bytes(n, v);
}

// stream is the whole encoding, including the closing 27 3.
struct EncodeCase {
    std::string name;
    Bytes data;
    Bytes stream;
};

class EncodeStream : public ::testing::TestWithParam<EncodeCase>
{
};

TEST_P(EncodeStream, GivesTheExpectedBytes)
{
    EXPECT_EQ(Module7::encodeSectorStream(GetParam().data), GetParam().stream);
}

// A run of 300 becomes 255 plus 45. A run of 257 leaves 2, fewer than four, which are written
// plainly. A run of three 27s becomes three literals, while four become one run.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodeStream,
    ::testing::Values(
        EncodeCase{"FiveAsThenEscapeThenB", {65, 65, 65, 65, 65, 27, 66}, {27, 0, 5, 65, 27, 1, 66, 27, 3}},
        EncodeCase{"OneZeroSector", repeat(0, 256), {27, 0, 255, 0, 0, 27, 3}},
        EncodeCase{"TwoZeroSectors", repeat(0, 512), {27, 0, 255, 0, 27, 0, 255, 0, 0, 0, 27, 3}},
        EncodeCase{"ThreeEscapesThenOne", {27, 27, 27, 1}, {27, 1, 27, 1, 27, 1, 1, 27, 3}},
        EncodeCase{"RunOfFour", repeat(7, 4), {27, 0, 4, 7, 27, 3}},
        EncodeCase{"RunOfThree", repeat(7, 3), {7, 7, 7, 27, 3}},
        EncodeCase{"RunOfFourEscapes", repeat(27, 4), {27, 0, 4, 27, 27, 3}},
        EncodeCase{"RunOfThreeEscapes", repeat(27, 3), {27, 1, 27, 1, 27, 1, 27, 3}},
        EncodeCase{"RunOf300", repeat(9, 300), {27, 0, 255, 9, 27, 0, 45, 9, 27, 3}},
        EncodeCase{"RunOf257", repeat(9, 257), {27, 0, 255, 9, 9, 9, 27, 3}},
        EncodeCase{"Empty", {}, {27, 3}}),
    [](const auto &info) { return info.param.name; });

// Each full run of 255 takes four bytes; a remainder of four or more is one more four-byte run and
// a smaller remainder is that many plain bytes; the end adds 2. Three sectors: 768 = 3 × 255 + 3,
// so 12 + 3 + 2 = 17.
TEST(EncodeStream, BlankBlocksBecomeRunsOf255AndTheRemainder)
{
    for (int sectors : {1, 2, 3, 16, 40}) {
        const size_t size = 256u * sectors;
        const Bytes stream = Module7::encodeSectorStream(repeat(0, size));
        const size_t remainder = size % 255;
        const size_t expected = (size / 255) * 4 + (remainder >= 4 ? 4 : remainder) + 2;
        EXPECT_EQ(stream.size(), expected) << sectors << " sectors";
    }
}

TEST(EncodeStream, WorstCaseDataNeverOverrunsAndStillDecodes)
{
    // Groups of three escapes and one other byte grow to 7/4 of their size,
    // beyond a fixed work buffer of 256 * count + 2001 from 11 sectors on.
    Bytes data;
    for (int i = 0; i < 256 * 64 / 4; ++i)
        data.insert(data.end(), {27, 27, 27, 5});
    const Bytes stream = Module7::encodeSectorStream(data);
    // The 4,096 groups of seven bytes plus the two-byte end make 28,674 bytes.
    EXPECT_EQ(stream.size(), data.size() / 4 * 7 + 2);

    Bytes out(data.size());
    Module7::SectorStreamDecoder decoder(out);
    Module7::SectorStreamDecoder::Step step{};
    for (uint8_t b : stream)
        step = decoder.feed(b);
    EXPECT_EQ(step, Module7::SectorStreamDecoder::Step::End);
    EXPECT_EQ(out, data);
}

struct DecodeCase {
    std::string name;
    Bytes stream;
    Module7::SectorStreamDecoder::Step last;
    int64_t length;
};

class DecodeStream : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeStream, EndsAsExpected)
{
    // The decoder gets only the first four of eight bytes filled with 0xEE; the other four serve
    // as a guard.
    Bytes out(8, 0xEE);
    Bytes guard = out;
    Module7::SectorStreamDecoder decoder(std::span<uint8_t>(out).first(4));
    auto step = Module7::SectorStreamDecoder::Step::More;
    for (uint8_t b : GetParam().stream) {
        step = decoder.feed(b);
        if (step != Module7::SectorStreamDecoder::Step::More)
            break;
    }
    EXPECT_EQ(step, GetParam().last);
    EXPECT_EQ(decoder.decodedLength(), GetParam().length);
    // Nothing is written past the four bytes the decoder was given.
    EXPECT_TRUE(std::equal(out.begin() + 4, out.end(), guard.begin() + 4));
}

using Step = Module7::SectorStreamDecoder::Step;
// A run with count 0 writes nothing. 27 2 stops the stream with the bytes after it unread. An
// unknown code stops it at once. A run of 200 into four bytes ends normally with a length of 200,
// and a short stream ends normally too, so only decodedLength shows the mismatch. A stream that
// stops inside an escape is still More.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeStream,
    ::testing::Values(DecodeCase{"PlainBytes", {1, 2, 3, 4, 27, 3}, Step::End, 4},
                      DecodeCase{
                          "RunWithCountZeroAddsNothing", {1, 2, 27, 0, 0, 9, 3, 4, 27, 3}, Step::End, 4},
                      DecodeCase{"Literal", {27, 1, 27, 1, 2, 3, 27, 3}, Step::End, 4},
                      DecodeCase{"ErrorEndsTheStream", {1, 27, 2, 5, 5}, Step::EscError, 1},
                      DecodeCase{"UnknownEscape", {1, 27, 7}, Step::UnknownEscape, 1},
                      DecodeCase{"TooLongIsCountedNotStored", {27, 0, 200, 1, 27, 3}, Step::End, 200},
                      DecodeCase{"TooShort", {1, 27, 3}, Step::End, 1},
                      DecodeCase{"Unfinished", {1, 2, 27, 0}, Step::More, 2}),
    [](const auto &info) { return info.param.name; });

// inEscape stays true from the 27 through the last byte of its code: after 27, 0 and 6 of the run,
// and after the 27 of the literal, but not once the run's value 7 or the literal's 1 has arrived.
TEST(DecodeStream, KnowsWhenItIsInsideAnEscape)
{
    Bytes out(16);
    Module7::SectorStreamDecoder decoder(out);
    std::vector<bool> inside;
    for (uint8_t b : Bytes{5, 27, 0, 6, 7, 27, 1, 9}) {
        decoder.feed(b);
        inside.push_back(decoder.inEscape());
    }
    EXPECT_EQ(inside, (std::vector<bool>{false, true, true, true, false, true, false, false}));
}

// The fixed seed makes the data repeatable. About one byte in eight is forced to 27 so that
// literals and escape runs occur often.
TEST(SectorStream, RoundTripsRandomAndBlankSectors)
{
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int sectors : {1, 2, 16, 64}) {
        for (bool blank : {false, true}) {
            Bytes data(256u * sectors, 0);
            if (!blank) {
                for (uint8_t &b : data)
                    b = static_cast<uint8_t>(byte(rng) < 32 ? 27 : byte(rng));
            }
            const Bytes stream = Module7::encodeSectorStream(data);
            Bytes out(data.size());
            Module7::SectorStreamDecoder decoder(out);
            auto step = Step::More;
            for (uint8_t b : stream)
                step = decoder.feed(b);
            EXPECT_EQ(step, Step::End);
            EXPECT_EQ(decoder.decodedLength(), static_cast<int64_t>(data.size()));
            EXPECT_EQ(out, data) << sectors << (blank ? " blank" : " random");
        }
    }
}

} // namespace
