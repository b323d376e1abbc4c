/*
 * Tests the tokenised BASIC lister, Render::Show_Basic, by feeding it byte images and comparing
 * the text it writes to a sink. A table of hand-built programs checks token expansion, quoting,
 * control bytes, in-line line numbers and the ways a file can end. A second table round-trips
 * stored GOTO-style targets through encodeLineNumber. A third compares whole listings of fixture
 * files with captured LIST output, after inListForm undoes the viewer's own layout. Every listing
 * goes through listing(), which collects everything sent to a fresh TextSink.
 */
#include "viewers/render/basic.h"

#include "tests/render/rendersupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// Runs Show_Basic into a new sink and returns the whole text, so each test sees only its own
// output.
std::string listing(const Bytes &file)
{
    Render::TextSink sink;
    Render::Show_Basic(sink, file);
    return sink.text();
}

// A program: the start CR, the lines given as their bytes after the line header, the end marker.
Bytes program(const std::vector<std::pair<unsigned, Bytes>> &lines, bool endMarker = true)
{
    // The file begins with a CR before the first line header; OnlyTheStartCr shows that this byte
    // alone lists nothing.
    Bytes b = {13};
    for (const auto &[number, text] : lines) {
        b.push_back(static_cast<uint8_t>(number >> 8));
        b.push_back(static_cast<uint8_t>(number & 0xFF));
        // The length byte is the text plus four. One text byte gives 5, which matches the 0x05
        // written by hand in the other cases. WrongLengthByteHasNoEffect shows the lister does not
        // depend on this byte.
        b.push_back(static_cast<uint8_t>(text.size() + 4));
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(13);
    }
    // Leaving the marker out lets NoEndMarkerEndsAtTheFileEnd check a program that simply stops
    // after its last CR.
    if (endMarker)
        b.push_back(0xFF);
    return b;
}

// One table row: name becomes the test name through the lambda at the end of the instantiation,
// file is fed to the lister unchanged, and expected is the exact sink text.
struct Case {
    const char *name;
    Bytes file;
    std::string expected;
};

class BasicLister : public testing::TestWithParam<Case>
{
};

// Each line of the view is the number right-aligned in five columns, a blank, the text, then CR.
TEST_P(BasicLister, ListsAsSpecified)
{
    EXPECT_EQ(listing(GetParam().file), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BasicLister,
    testing::Values(
        Case{"EmptyProgram", {0x0D, 0xFF}, ""}, Case{"OnlyTheStartCr", {0x0D}, ""},
        Case{"PrintOfAString",
             {0x0D, 0x00, 0x0A, 0x0B, 0xF1, 0x20, 0x22, 0x48, 0x49, 0x22, 0x0D, 0xFF},
             "   10 PRINT \"HI\"\r"},
        Case{"TokenInsideQuotesIsItsCharacter", program({{20, {0xF1, '"', 0xF1, '"', 0xF1}}}),
             "   20 PRINT\"\xF1\"PRINT\r"},
        Case{"OddQuoteLeavesTheRestUnexpanded", program({{30, {0xF1, '"', 'A', 0xF1, 0xE5}}}),
             "   30 PRINT\"A\xF1\xE5\r"},
        Case{"TokenCEShowsNothing", program({{40, {'A', 0xCE, 'B'}}}), "   40 AB\r"},
        Case{"SecondPtrToHimemListAsTheFirst",
             program({{50, {0xCF, ' ', 0xD0, ' ', 0xD1, ' ', 0xD2, ' ', 0xD3}}}),
             "   50 PTR PAGE TIME LOMEM HIMEM\r"},
        Case{"GotoInLineNumber", program({{60, {0xE5, 0x20, 0x8D, 0x44, 0x64, 0x40}}}), "   60 GOTO 100\r"},
        Case{"InLineNumberZero", program({{70, {0x8D, 0x54, 0x40, 0x40}}}), "   70 0\r"},
        Case{"ControlByteShownAsHex", program({{80, {'A', 0x07, 'B'}}}), "   80 A [0x07] B\r"},
        Case{"ControlByteInsideQuotes", program({{90, {'"', 0x07, '"'}}}), "   90 \" [0x07] \"\r"},
        Case{"FiveDigitNumberFillsTheColumns", program({{32767, {0xE0}}}), "32767 END\r"},
        Case{"EmptyLineShowsItsNumber", program({{100, {}}}), "  100 \r"},
        Case{"WrongLengthByteHasNoEffect",
             {0x0D, 0x00, 0x0A, 0x00, 'A', 0x0D, 0x00, 0x14, 0xEE, 'B', 0x0D, 0xFF},
             "   10 A\r   20 B\r"},
        Case{"EndMarkerEndsEvenWithBytesAfter",
             {0x0D, 0x00, 0x0A, 0x05, 'A', 0x0D, 0xFF, 0x00, 0x14, 0x05, 'B', 0x0D},
             "   10 A\r"},
        Case{"MachineCodeAfterTheEndMarker",
             {0x0D, 0x00, 0x0A, 0x05, 'A', 0x0D, 0xFF, 0xA9, 0x00, 0x8D, 0x00, 0x70, 0x60},
             "   10 A\r"},
        Case{"LastLineWithoutItsCrIsNotShown",
             {0x0D, 0x00, 0x0A, 0x05, 'A', 0x0D, 0x00, 0x14, 0x05, 'B'},
             "   10 A\r"},
        Case{"NoEndMarkerEndsAtTheFileEnd", program({{10, {'A'}}}, false), "   10 A\r"},
        Case{"CutInLineNumberEndsTheListing", {0x0D, 0x00, 0x0A, 0x08, 0xE5, 0x8D, 0x54, 0x4A}, ""},
        Case{"HeaderCutByTheFileEnd", {0x0D, 0x00, 0x0A, 0x05, 'A', 0x0D, 0x00}, "   10 A\r"},
        Case{"TypedWordsAfterRemAndDataListAsTyped",
             program({{10, {0xF4, ' ', 'P', 'R', 'I', 'N', 'T'}}, {20, {0xDC, ' ', 'G', 'O', 'T', 'O'}}}),
             "   10 REM PRINT\r   20 DATA GOTO\r"},
        Case{"NotAProgram", {'P', 'R', 'I', 'N', 'T'}, "This does not appear to be a BASIC program"},
        Case{"EmptyFileIsNotAProgram", {}, "This does not appear to be a BASIC program"}),
    [](const testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The way BASIC stores the target of GOTO and the like: the top two bits of both bytes of the
// number gathered into the first byte, and the low six bits of each in the next two.
Bytes encodeLineNumber(unsigned n)
{
    // Worked example for 100: low is 0x64 and high is 0. (0x40 >> 2) ^ 0x54 gives 0x44, then 0x24
    // | 0x40 gives 0x64, and 0 | 0x40 gives 0x40. That is the same 0x8D 0x44 0x64 0x40 used by
    // GotoInLineNumber.
    const unsigned low = n & 0xFF, high = n >> 8;
    return {0x8D, static_cast<uint8_t>((((low & 0xC0) >> 2) | ((high & 0xC0) >> 4)) ^ 0x54),
            static_cast<uint8_t>((low & 0x3F) | 0x40), static_cast<uint8_t>((high & 0x3F) | 0x40)};
}

class InLineLineNumber : public testing::TestWithParam<unsigned>
{
};

TEST_P(InLineLineNumber, DecodesEveryStoredNumber)
{
    const unsigned n = GetParam();
    // 0xE4 lists as GOSUB, and the target follows after a blank, so the line refers to its own
    // number.
    Bytes text = {0xE4, ' '};
    const Bytes target = encodeLineNumber(n);
    text.insert(text.end(), target.begin(), target.end());
    // Numbers under 10000 are padded to five columns; larger ones already have five digits, so
    // they get no padding.
    EXPECT_EQ(listing(program({{n, text}})), std::string(n < 10000 ? 5 - std::to_string(n).size() : 0, ' ') +
                                                 std::to_string(n) + " GOSUB " + std::to_string(n) + "\r");
}

// The values sit at the edges of the encoded fields: 63/64 and 255/256 cross the six-bit parts,
// 191/192 and 16383/16384 change the top two bits, and 32768 and above set the top bit of the high
// byte.
INSTANTIATE_TEST_SUITE_P(Numbers, InLineLineNumber,
                         testing::Values(0u, 1u, 63u, 64u, 100u, 191u, 192u, 255u, 256u, 16383u, 16384u,
                                         20000u, 32767u, 32768u, 40000u, 65279u),
                         [](const testing::TestParamInfo<unsigned> &info) {
                             return "Line" + std::to_string(info.param);
                         });

// Listings printed by a real BBC (or its BASIC ROM in emulation) are in LIST's own form: the
// line number in five columns directly followed by the text, and control characters as
// themselves (a LF inside a line included). The view puts a blank after the number and shows
// a control character as " [0xNN] "; undoing just those two differences gives LIST's text.
std::string inListForm(const std::string &view)
{
    // Rebuilds each CR-ended view line as a LF-ended LIST line.
    std::string out;
    size_t start = 0;
    for (size_t end = view.find('\r'); end != std::string::npos;
         start = end + 1, end = view.find('\r', start)) {
        const std::string line = view.substr(start, end - start);
        // Column six must be the blank the view inserts; any other character means the number
        // field is not five wide.
        EXPECT_EQ(line.substr(5, 1), " ") << line;
        const std::string text = line.substr(6);
        out += line.substr(0, 5);
        for (size_t i = 0; i < text.size(); ++i) {
            // Only a complete eight-character " [0xNN] " group is turned back; the bound check
            // needs all eight characters to lie inside the text.
            if (text.compare(i, 4, " [0x") == 0 && i + 7 < text.size() && text.compare(i + 6, 2, "] ") == 0) {
                // Parses the two hex digits back into the control byte itself, so an embedded LF
                // comes back as a raw LF inside the line.
                out.push_back(static_cast<char>(std::stoi(text.substr(i + 4, 2), nullptr, 16)));
                // Skips the rest of the group; the loop's own increment passes the final blank.
                i += 7;
            } else {
                out.push_back(text[i]);
            }
        }
        out.push_back('\n');
    }
    // If text is left after the last CR, start stops short of the end and the check fails.
    EXPECT_EQ(start, view.size()) << "every listed line ends with a CR";
    return out;
}

struct FixtureCase {
    const char *name;
    const char *program;
    const char *listing;
    // Line numbers of empty lines that the listing tool left out, shown after the line before.
    std::vector<std::pair<std::string, std::string>> missingAfter;
};

class BasicFixture : public testing::TestWithParam<FixtureCase>
{
};

TEST_P(BasicFixture, ListsLineForLineAsTheBbc)
{
    // The fixture programs and their captured listings live in the basic subdirectory of the
    // fixtures directory.
    const std::filesystem::path dir = std::filesystem::path(TAVISK_FIXTURES_DIR) / "basic";
    const FixtureCase &c = GetParam();
    const Bytes file = RenderTest::readBytes(dir / c.program);
    ASSERT_FALSE(file.empty()) << dir / c.program;
    std::string expected = RenderTest::readText(dir / c.listing);
    ASSERT_FALSE(expected.empty());
    // Finds the line that starts with before, after a LF so that only a line start matches, and
    // inserts missing as a line of its own after it. For Loader, "  100" is placed after the line
    // numbered 5.
    for (const auto &[before, missing] : c.missingAfter) {
        const size_t at = expected.find("\n" + before);
        ASSERT_NE(at, std::string::npos);
        expected.insert(expected.find('\n', at + 1) + 1, missing + "\n");
    }
    // The test expects an empty string from compareListing; the name passed in labels the
    // comparison.
    EXPECT_EQ(RenderTest::compareListing(std::string("basic_") + c.name, inListForm(listing(file)), expected),
              "");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BasicFixture,
    testing::Values(FixtureCase{"Bells", "disk04_drive0_BELLS.tok", "disk04_drive0_BELLS.LIST.txt", {}},
                    FixtureCase{"Draw", "disk04_drive0_DRAW.tok", "disk04_drive0_DRAW.LIST.txt", {}},
                    FixtureCase{"Fourier", "disk04_drive0_FOURIER.tok", "disk04_drive0_FOURIER.LIST.txt", {}},
                    FixtureCase{"Graph", "disk04_drive0_GRAPH.tok", "disk04_drive0_GRAPH.LIST.txt", {}},
                    FixtureCase{"Koch", "disk04_drive0_KOCH.tok", "disk04_drive0_KOCH.LIST.txt", {}},
                    FixtureCase{"Prime", "disk04_drive0_PRIME.tok", "disk04_drive0_PRIME.LIST.txt", {}},
                    FixtureCase{"EmbeddedLf", "embedded-lf.tok", "embedded-lf.tok-a.mst", {}},
                    FixtureCase{"TrailingData",
                                "embedded-nul-and-trailing-data.tok",
                                "embedded-nul-and-trailing-data.tok-a.mst",
                                {}},
                    FixtureCase{"LoaderPacked", "loader-packed.tok", "loader-packed.tok-a.mst", {}},
                    FixtureCase{"Loader", "loader.tok", "loader.tok-a.mst", {{"    5", "  100"}}}),
    [](const testing::TestParamInfo<FixtureCase> &info) { return std::string(info.param.name); });

// A plain-text source file gets the same refusal message as the NotAProgram case.
TEST(BasicLister, PlainTextIsRefused)
{
    const Bytes file =
        RenderTest::readBytes(std::filesystem::path(TAVISK_FIXTURES_DIR) / "basic" / "hello.bas");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(listing(file), "This does not appear to be a BASIC program");
}

// PieceSink keeps each piece separately, which shows that every listed line is sent as one piece
// ending in CR.
TEST(BasicLister, OneShowDataCallPerLine)
{
    RenderTest::PieceSink sink;
    Render::Show_Basic(sink, program({{10, {'A'}}, {20, {'B'}}}));
    EXPECT_EQ(sink.pieces, (std::vector<std::string>{"   10 A\r", "   20 B\r"}));
}

} // namespace
