/*
 * Checks the plain-text and hex views of a file's bytes, and how those bytes are taken from the
 * disc image. The text view is judged by the pieces each ShowData call receives, the hex view
 * character by character through a TextSink, and fileBytes by the length and address of the span
 * it returns for a start sector and a length.
 */
#include "viewers/render/text.h"

#include "engine/blank.h"
#include "engine/image.h"

#include "tests/render/rendersupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// Gives the whole dump as one string, so each case compares it in a single check.
std::string hexView(std::span<const uint8_t> file)
{
    Render::TextSink sink;
    Render::ShowHex(sink, file);
    return sink.text();
}

struct TextCase {
    const char *name;
    Bytes file;
    std::vector<std::string> pieces; // what each call of ShowData receives
};

class TextView : public testing::TestWithParam<TextCase>
{
};

// The cases show that each CR stays at the end of its piece and every LF is dropped, even right
// after a CR; control and top-bit bytes pass unchanged.
TEST_P(TextView, SplitsAtCrAndDropsLf)
{
    RenderTest::PieceSink sink;
    Render::ShowText(sink, GetParam().file);
    EXPECT_EQ(sink.pieces, GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextView,
    testing::Values(TextCase{"CrEndsLineLfDropped", {0x41, 0x0D, 0x0A, 0x42}, {"A\r", "B"}},
                    TextCase{"LfOnlyIsOneLine", {'A', 10, 'B', 10, 'C'}, {"ABC"}},
                    TextCase{"TwoCrsAreTwoEmptyLines", {13, 13}, {"\r", "\r"}},
                    TextCase{"CrLfLfIsOneEmptyLine", {13, 10, 10}, {"\r"}},
                    TextCase{"ControlAndTopBitBytesKept", {0, 7, 0xC1, 13}, {std::string("\0\7\xC1\r", 4)}},
                    TextCase{"EmptyFileIsEmpty", {}, {}}),
    [](const testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

struct HexCase {
    const char *name;
    Bytes file;
    std::string expected;
};

class HexView : public testing::TestWithParam<HexCase>
{
};

TEST_P(HexView, GivesTheDumpToTheCharacter)
{
    EXPECT_EQ(hexView(GetParam().file), GetParam().expected);
}

// Bytes cycle through 0x30 to 0x3F, all printable, so every 16-byte line shows the same sixteen
// characters.
Bytes counting(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(0x30 + i % 16);
    return b;
}

// A line is a six-digit offset, " : ", three columns per byte padded to sixteen bytes, one blank,
// the characters and a CR: one byte gives "41 " plus 45 blanks, since 16 × 3 = 48. 0xC1 shows as A
// with its top bit cleared, while 0x7F, 0xFF, CR and NUL show as dots.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexView,
    testing::Values(HexCase{"OneByte", {0x41}, "000000 : 41 " + std::string(45, ' ') + " A\r"},
                    HexCase{"SixteenBytesOneFullLine", counting(16),
                            "000000 : 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F  0123456789:;<=>?\r"},
                    HexCase{"SeventeenBytesSecondLine", counting(17),
                            "000000 : 30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F  0123456789:;<=>?\r"
                            "000010 : 30 " +
                                std::string(45, ' ') + " 0\r"},
                    HexCase{"TopBitClearedControlsAsDots",
                            {0xC1, 0x7F, 0xFF, 0x0D, 0x00},
                            "000000 : C1 7F FF 0D 00 " + std::string(33, ' ') + " A....\r"},
                    HexCase{"EmptyFileIsEmpty", {}, ""}),
    [](const testing::TestParamInfo<HexCase> &info) { return std::string(info.param.name); });

// 0x1000001 bytes put the last line's single byte at offset 0x1000000, whose seven hex digits show
// as their last six; byte 0x20 is a blank, so two blanks precede the CR.
TEST(HexView, OffsetPastSixDigitsShowsItsLastSix)
{
    struct LastLine : Render::Sink {
        std::string last;
        void ShowData(std::string_view text, Render::Style) override { last = text; }
    } sink;
    Render::ShowHex(sink, Bytes(0x1000001, 0x20));
    EXPECT_EQ(sink.last, "000000 : 20 " + std::string(45, ' ') + "  \r");
}

TEST(HexView, DirectoryBlockIsEightyLines)
{
    Module3::NewDisc(80, 1, 16);
    // 1280 bytes are 80 full lines, so 80 CRs; a full line is 75 characters, so the last one
    // starts 75 from the end, at offset 0x4F0 (1264).
    const std::string dump = hexView(Render::fileBytes(2, 1280));
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\r'), 80);
    EXPECT_EQ(dump.substr(0, 24), "000000 : 01 48 75 67 6F "); // sequence number and "Hugo"
    EXPECT_EQ(dump.substr(dump.size() - 75, 9), "0004F0 : ");
}

TEST(FileBytes, StopsAtTheEndOfTheImage)
{
    Module3::NewDisc(80, 1, 16);
    const int64_t lastSector = 1279;
    // The last sector yields just its 256 bytes however long the request; a start at the image end
    // or below zero yields nothing.
    EXPECT_EQ(Render::fileBytes(lastSector, 0x7FFFFFFF).size(), 256u);
    EXPECT_EQ(Render::fileBytes(1280, 10).size(), 0u);
    EXPECT_EQ(Render::fileBytes(-1, 10).size(), 0u);
    EXPECT_EQ(Render::fileBytes(2, 1280).size(), 1280u);
    // The span points into Module1::DiscImg at sector × 256 (2 × 256 = 512) rather than holding a
    // copy.
    EXPECT_EQ(Render::fileBytes(2, 1280).data(), Module1::DiscImg.data() + 512);
}

} // namespace
