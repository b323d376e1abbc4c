/*
 * Checks how the serial protocol's commands are spelled on the wire and how replies are judged. It
 * covers ready and error banners, the number at the start of a reply, the link buffer size turned
 * into sectors per block, and the two stateful filters fed one read at a time: StarOutput, which
 * separates command output from the banner that ends it, and LineEnds, which rewrites line ends.
 * Replies are built from the banner constants, so the tests hold whatever the banners' text is.
 * Each parameterised table names its cases from their name field.
 */
#include "seriallink/protocol/banners.h"
#include "seriallink/protocol/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace
{

using namespace std::string_literals;

// Copied into a std::string so that cases can append line ends, cut characters off or change case.
std::string ready()
{
    return std::string(Module7::kReadyBanner);
}

std::string error()
{
    return std::string(Module7::kErrorBanner);
}

// The character goes through unsigned char because std::toupper and std::tolower are undefined for
// negative values other than EOF.
std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

TEST(Commands, AreBuiltAsOnTheWire)
{
    // Each command ends in a CR except abort and quit, and each number of a sector command goes on
    // its own CR-ended line: readSectorsCmd(0, 0, 2) gives "A0", "0" and "2", each followed by CR.
    EXPECT_EQ(Module7::speedCmd(9600), " S9600\r");
    EXPECT_EQ(Module7::bufferSizeCmd(), "B\r");
    EXPECT_EQ(Module7::starCmd("MOUNT4"), "*MOUNT4\r");
    EXPECT_EQ(Module7::readSectorsCmd(0, 0, 2), "A0\r0\r2\r");
    EXPECT_EQ(Module7::writeSectorsCmd(5, 2544, 16), "a5\r2544\r16\r");
    EXPECT_EQ(Module7::sectorCrcCmd(1, 16, 16), "c1\r16\r16\r");
    EXPECT_EQ(Module7::abortCmd(), "\x1b\x02"s);
    EXPECT_EQ(Module7::quitCmd(), "Q");
}

// ready is the expected result of the plain call, and readyForConsole the result when the second
// argument is true.
struct ReplyCase {
    std::string name;
    std::string reply;
    bool ready;
    bool readyForConsole;
};

class ReadyReply : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P(ReadyReply, IsJudged)
{
    EXPECT_EQ(Module7::isReadyReply(GetParam().reply), GetParam().ready);
    EXPECT_EQ(Module7::isReadyReply(GetParam().reply, true), GetParam().readyForConsole);
}

// A banner counts when it is alone or followed by one CR or by LF then CR, in any letter case, but
// not after CR LF, two CRs, leading text or a cut end. A banner that has lost its first character
// passes only in the console form.
INSTANTIATE_TEST_SUITE_P(Table, ReadyReply,
                         ::testing::Values(ReplyCase{"Alone", ready(), true, true},
                                           ReplyCase{"WithCR", ready() + "\r", true, true},
                                           ReplyCase{"WithLFCR", ready() + "\n\r", true, true},
                                           ReplyCase{"UpperCase", upper(ready()) + "\r", true, true},
                                           ReplyCase{"LowerCase", lower(ready()) + "\n\r", true, true},
                                           ReplyCase{"WithCRLF", ready() + "\r\n", false, false},
                                           ReplyCase{"WithTwoCRs", ready() + "\r\r", false, false},
                                           ReplyCase{"FirstCharLost", ready().substr(1) + "\r", false, true},
                                           ReplyCase{"LeadingNoise", "x" + ready(), false, false},
                                           ReplyCase{"Truncated", ready().substr(0, 19), false, false},
                                           ReplyCase{"Empty", "", false, false}),
                         [](const auto &info) { return info.param.name; });

// Unlike the ready banner, the error banner counts only with a line end after it; a lost first
// character is accepted only when the second argument is true.
TEST(ErrorReply, NeedsALineEnd)
{
    EXPECT_TRUE(Module7::isErrorReply(error() + "\r"));
    EXPECT_TRUE(Module7::isErrorReply(lower(error()) + "\n\r"));
    EXPECT_FALSE(Module7::isErrorReply(error()));
    EXPECT_FALSE(Module7::isErrorReply(error().substr(1) + "\r"));
    EXPECT_TRUE(Module7::isErrorReply(error().substr(1) + "\r", true));
    EXPECT_FALSE(Module7::isErrorReply(ready() + "\r"));
}

// ESC followed by 0x02 must open the reply, and anything may follow it; ESC alone or the pair
// after another byte does not count.
TEST(Replies, EscErrorIsRecognisedAtTheStartOnly)
{
    EXPECT_TRUE(Module7::startsWithEscError("\x1b\x02"s));
    EXPECT_TRUE(Module7::startsWithEscError("\x1b\x02\r"s));
    EXPECT_FALSE(Module7::startsWithEscError("1\x1b\x02"s));
    EXPECT_FALSE(Module7::startsWithEscError("\x1b"s));
}

// value is std::nullopt where no number can be read.
struct NumberCase {
    std::string name;
    std::string reply;
    std::optional<int64_t> value;
};

class LeadingNumber : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(LeadingNumber, IsRead)
{
    EXPECT_EQ(Module7::leadingNumber(GetParam().reply), GetParam().value);
}

// Blanks before the digits are skipped and reading stops at the first non-digit, so "12ab" gives
// 12; no digit, a minus sign, or 40 nines, which lie beyond any int64_t, give no number.
INSTANTIATE_TEST_SUITE_P(
    Table, LeadingNumber,
    ::testing::Values(NumberCase{"WithLFCR", "35942\n\r", 35942}, NumberCase{"Bare", "0", 0},
                      NumberCase{"LeadingBlanks", "   4096\r", 4096}, NumberCase{"TrailingText", "12ab", 12},
                      NumberCase{"NoDigits", "\r", std::nullopt}, NumberCase{"Empty", "", std::nullopt},
                      NumberCase{"Sign", "-5", std::nullopt},
                      NumberCase{"TooLong", std::string(40, '9'), std::nullopt}),
    [](const auto &info) { return info.param.name; });

// The buffer size in bytes is divided by 256 and rounded down: 4351 gives 16. A result of 1 to 256
// sectors is accepted; 255 bytes gives 0 sectors and 65792 gives 257, and both are refused.
TEST(SectorsPerBlock, RefusesBuffersTooSmallOrAbsurd)
{
    EXPECT_EQ(Module7::sectorsPerBlock("4096\r"), 16);
    EXPECT_EQ(Module7::sectorsPerBlock("4351\n\r"), 16);
    EXPECT_EQ(Module7::sectorsPerBlock("256\r"), 1);
    EXPECT_EQ(Module7::sectorsPerBlock("65536\r"), 256);
    EXPECT_EQ(Module7::sectorsPerBlock("255\r"), std::nullopt);
    EXPECT_EQ(Module7::sectorsPerBlock("65792\r"), std::nullopt);
    EXPECT_EQ(Module7::sectorsPerBlock("\r"), std::nullopt);
}

struct StarOutputCase {
    std::string name;
    std::vector<std::string> chunks; // as the reads return them; an empty one is a read that timed out
    std::string shown;               // everything the console shows
    Module7::StarOutput::End end;
};

class StarOutputTable : public ::testing::TestWithParam<StarOutputCase>
{
};

// Feeds the chunks as the console would and collects the part each take releases. An empty chunk
// stands for a timed-out read, where flush gives up whatever was held back. Reading stops at the
// first end other than More.
TEST_P(StarOutputTable, PartsTheOutputFromTheBanners)
{
    Module7::StarOutput output;
    std::string shown;
    auto end = Module7::StarOutput::End::More;
    for (const std::string &chunk : GetParam().chunks) {
        if (chunk.empty()) {
            shown += output.flush();
            break;
        }
        std::string part;
        end = output.take(chunk, part);
        shown += part;
        if (end != Module7::StarOutput::End::More)
            break;
    }
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(end, GetParam().end);
}

using End = Module7::StarOutput::End;
// Text before a banner is shown, and the banner and anything after it are dropped. A tail that
// could begin a banner is held until the next read decides it: either it completes a banner, or it
// is shown ahead of that read's text ("Quo" then "ts\r" shows "Quots\r"). An error banner ends the
// output only once its line end arrives, so a bare one followed by a timeout is shown as output.
INSTANTIATE_TEST_SUITE_P(
    Table, StarOutputTable,
    ::testing::Values(
        StarOutputCase{"BannerEndsTheOutput", {"A\rB\r" + ready() + "\r"}, "A\rB\r", End::Ready},
        StarOutputCase{"BannerAloneShowsNothing", {ready() + "\r"}, "", End::Ready},
        StarOutputCase{"BannerInTheMiddleDropsTheRest", {"A\r" + ready() + "\rjunk"}, "A\r", End::Ready},
        StarOutputCase{"BannerInAnyCase", {"x" + lower(ready())}, "x", End::Ready},
        StarOutputCase{"BannerSplitAcrossTwoReads",
                       {"out\r" + ready().substr(0, 9), ready().substr(9) + "\r"},
                       "out\r",
                       End::Ready},
        StarOutputCase{
            "BannerSplitAfterItsFirstCharacter", {"out\rQ", ready().substr(1)}, "out\r", End::Ready},
        StarOutputCase{"ErrorAfterOutput", {"partial\r" + error() + "\n\r"}, "partial\r", End::Error},
        StarOutputCase{"ErrorSplitBeforeItsLineEnd", {"p\r" + error(), "\r"}, "p\r", End::Error},
        StarOutputCase{"BareErrorBannerIsOutput", {error(), ""}, error(), End::More},
        StarOutputCase{"HeldTailIsOutputWhenNothingFollows", {"Files: Q", ""}, "Files: Q", End::More},
        StarOutputCase{
            "TailThatIsNoBannerIsShownWithTheNextRead", {"Quo", "ts\r" + ready()}, "Quots\r", End::Ready}),
    [](const auto &info) { return info.param.name; });

struct LineEndCase {
    std::string name;
    std::vector<std::string> chunks;
    std::string shown;
};

class LineEndTable : public ::testing::TestWithParam<LineEndCase>
{
};

// Each LF CR, CR LF, lone CR or lone LF becomes one CR LF. take keeps state between calls, so a
// pair split across chunks still gives a single line end, while two equal ends in a row ("\r\r")
// give two.
TEST_P(LineEndTable, MakesEachBbcLineEndOneCrLf)
{
    Module7::LineEnds lineEnds;
    std::string shown;
    for (const std::string &chunk : GetParam().chunks)
        shown += lineEnds.take(chunk);
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineEndTable,
    ::testing::Values(LineEndCase{"LfCr", {"A\n\rB\n\r"}, "A\r\nB\r\n"},
                      LineEndCase{"CrLf", {"A\r\nB\r\n"}, "A\r\nB\r\n"},
                      LineEndCase{"CrAlone", {"A\rB\r"}, "A\r\nB\r\n"},
                      LineEndCase{"LfAlone", {"A\nB\n"}, "A\r\nB\r\n"},
                      LineEndCase{"EmptyLinesOfLfCr", {"A\n\r\n\r\n\rB"}, "A\r\n\r\n\r\nB"},
                      LineEndCase{"EmptyLinesOfCrAlone", {"A\r\r"}, "A\r\n\r\n"},
                      LineEndCase{"PairSplitAcrossChunks", {"A\n", "\rB\r", "\nC"}, "A\r\nB\r\nC"},
                      LineEndCase{"TextBetweenEndsEndsThePair", {"A\nB\rC"}, "A\r\nB\r\nC"}),
    [](const auto &info) { return info.param.name; });

} // namespace
