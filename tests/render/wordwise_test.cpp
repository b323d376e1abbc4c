// The Wordwise formatter: command settings, line layout, pages, styles, and hostile documents.

#include "viewers/render/wordwise.h"

#include "tests/render/rendersupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Documents are written as text: '@' is the command introducer 0x02, '~' the terminator 0x07,
// '\n' a CR and '\t' the tab 0xDD; every other character is its own byte.
std::vector<uint8_t> doc(std::string_view text)
{
    // One byte per character, so offsets in the bytes match the text; characters above 0x7F reach
    // the document as their own byte values through the cast.
    std::vector<uint8_t> bytes;
    for (const char c : text)
        bytes.push_back(c == '@'    ? 0x02
                        : c == '~'  ? 0x07
                        : c == '\n' ? 0x0D
                        : c == '\t' ? 0xDD
                                    : static_cast<uint8_t>(c));
    return bytes;
}

std::string sp(int n)
{
    return std::string(static_cast<size_t>(n), ' ');
}

std::string repeat(const std::string &s, int n)
{
    // Appends n copies; n of zero or less gives an empty string.
    std::string all;
    for (int i = 0; i < n; ++i)
        all += s;
    return all;
}

// The view's text with CR shown as '\n' and styled runs as <u:...>, <b:...> or <bu:...>.
std::string shown(const Render::TextSink &sink)
{
    // Runs are taken in order; each has its CRs made LF first, and an unstyled run is appended
    // bare.
    std::string s;
    for (const Render::Run &run : sink.runs()) {
        const std::string text = RenderTest::withLf(run.text);
        if (!run.style.bold && !run.style.underline) {
            s += text;
            continue;
        }
        // Bold's letter comes before underline's, so a run with both reads <bu:...>; a styled run
        // that holds a CR keeps it inside the brackets, as in <u:d\n>.
        s += "<";
        s += run.style.bold ? "b" : "";
        s += run.style.underline ? "u" : "";
        s += ":" + text + ">";
    }
    return s;
}

// The view as shown() writes it, plus every message the formatter reported, in the order reported.
struct Formatted {
    std::string text;
    std::vector<std::string> messages;
};

Formatted formatted(const std::vector<uint8_t> &bytes)
{
    Render::TextSink sink;
    Formatted f;
    // format must return true here; the callback keeps each message so a case can check there were
    // none or count them.
    EXPECT_TRUE(WordWise::format(bytes, sink, [&](const std::string &m) { f.messages.push_back(m); }));
    f.text = shown(sink);
    return f;
}

struct LayoutCase {
    std::string name;
    std::string document;
    std::string expected;
};

// Lets gtest print a failing parameter by its name.
std::ostream &operator<<(std::ostream &os, const LayoutCase &c)
{
    return os << c.name;
}

// Each case is a document in doc() notation and the view expected through shown(). Defaults seen
// in the cases: a 70-column line, tab stops that put the next character at column 10 and then 20
// (a tab already on a stop writes nothing), "|" as the pad character shown as a blank, and "`"
// shown as itself until DP sets it. A CR-ended document finishes with the next line's margin and
// indent already written.
std::vector<LayoutCase> layoutCases()
{
    // In JustifiedLinesTakeTurns the 19-character first line gets its extra blank in the first gap
    // and the second line in the last, so passes alternate sides; JustifyWidensEveryGapEachPass
    // puts three more blanks in each of two gaps to take 14 characters to 20. A line with no gap
    // still uses its turn. In PagesWithHeaderAndFooter a 12-line page is two top lines with the
    // header on the first, 12 − 2 − 2 = 8 body lines, and two bottom lines with the footer on the
    // second.
    return {
        {"LineLengthBreaksAtLastBlankThatFits", "@LL20\nThe quick brown fox jumps over the lazy dog\n",
         "The quick brown fox\njumps over the lazy\ndog\n"},
        {"LowerCaseCommand", "@ll20\nThe quick brown fox jumps\n", "The quick brown fox\njumps\n"},
        {"WordLongerThanLineIsCut", "@LL12\nabcdefghijklmnopqrstu\n", "abcdefghijkl\nmnopqrstu\n"},
        {"BlankAtFullLineIsDropped", "@LL12\nabcdefghijkl mno\n", "abcdefghijkl\nmno\n"},
        {"BlanksInsideLineStay", "a  b\n", "a  b\n"},
        {"MarginsAndIndents", "@FL3\n@IN2\nab cd\n@TI4\nef\n@CI\ngh\n",
         sp(5) + "ab cd\n" + sp(7) + "ef\n" + sp(3) + "gh\n" + sp(3)},
        {"LeftMarginSetByLM", "@LM4@LM\nab\n", sp(4) + "ab\n" + sp(4)},
        {"DocumentEndingAfterCrEndsWithMarginAndIndent", "@FL2@IN3\nab\n", sp(5) + "ab\n" + sp(5)},
        {"EmptyDocument", "", ""},
        {"JustifiedLinesTakeTurns", "@LL20@JO\naaa bbb ccc ddd eee fff ggg hhh iii jjj kkk\n",
         "aaa  bbb ccc ddd eee\nfff ggg hhh iii  jjj\nkkk\n"},
        {"JustifyWidensEveryGapEachPass", "@LL20@JO\naaaa bbbb cccc dddddddd\n",
         "aaaa    bbbb    cccc\ndddddddd\n"},
        {"JustifyLeavesLinesEndedByCr", "@LL20@JO\naaa bbb\n", "aaa bbb\n"},
        {"GaplessLineStillTakesItsTurn", "@LL20@JO\n abcdefghijklmno pqrst uv wx yz abc de\n",
         " abcdefghijklmno\npqrst uv wx  yz  abc\nde\n"},
        {"CentreOneLine", "@LL20\n@CE\nhello\nworld\n", sp(7) + "hello\nworld\n"},
        {"CentreInMidLineEndsTheLineFirst", "@LL20\nab@CE2\ncd\nef gh\nij\n",
         "ab\n" + sp(9) + "cd\n" + sp(7) + "ef gh\nij\n"},
        {"CentredRunCountsWrappedLines", "@LL20\n@CE2\naaaa bbbb cccc dddd eeee\nff\n",
         "aaaa bbbb cccc dddd\n" + sp(8) + "eeee\nff\n"},
        {"FlushRight", "@LL20\n@FI\nright\nleft\n", sp(15) + "right\nleft\n"},
        {"TabsToDefaultStops", "a\tb\tc\n", "a" + sp(8) + "b" + sp(9) + "c\n"},
        {"TabOntoAStopWritesNothing", "abcdefghi\tj\n", "abcdefghij\n"},
        {"TabBeyondLastStopIsDropped", "@LL200\n" + std::string(111, 'x') + "\ty\n",
         std::string(111, 'x') + "y\n"},
        {"DefinedTabStops", "@DT5,15\na\tb\tc\n", "a   b" + sp(9) + "c\n"},
        {"TabStopPastLastPositionIsSkipped", "@DT300,20\na\tb\n", "a" + sp(18) + "b\n"},
        {"PadCharacterShowsAsBlank", "@PC#\na#b|\tc\n", "a b|" + sp(5) + "c\n"},
        {"DefaultPadCharacterIsBar", "a|b\n", "a b\n"},
        {"LineSpacingTwo", "@LS2\na\nb\n", "a\n\nb\n\n"},
        {"LineSpacingZeroFillsThePage", "@PL12@BS2@LS0\na\nb\n",
         "a" + repeat("\n", 12) + "b" + repeat("\n", 12)},
        {"SpaceAtLineStart", "a\n@SP3\nb\n", "a\n\n\n\nb\n"},
        {"SpaceInMidLine", "ab@SP2\ncd\n", "ab\n\n\ncd\n"},
        {"SpaceZeroRequestsNothing", "a\n@SP0\nb\n@SP\nc\n", "a\nb\nc\n"},
        {"LineFeedCountSurvivesDeferredScanners", "@OC12~@SP3\nb\n", "\n\n\nb\n"},
        {"PagesWithHeaderAndFooter",
         "@PL12@TS2@BS2@HP0@FP1@EP\n@DH~Head @PP~\n@DF~Foot\nL1\nL2\nL3\nL4\nL5\nL6\nL7\nL8\nL9\nL10\n",
         "Head 1\n\nL1\nL2\nL3\nL4\nL5\nL6\nL7\nL8\n\nFoot\nHead 2\n\nL9\nL10\n"},
        {"PageNumberSetByPN", "@PL12@TS2@BS2@HP0@EP@PN7\n@DH~Page @PP~\nL1\n", "Page 7\n\nL1\n"},
        {"FooterWithoutPaging", "@PL12@BS2@FP0@DF~Foot\n" + repeat("L\n", 11),
         repeat("L\n", 10) + "Foot\n\nL\n"},
        {"HeaderDefinedByNextLine", "@PL12@TS2@BS2@HP0@EP\n@DH\nTitle\nbody\n", "Title\n\nTitle\nbody\n"},
        {"CentredHeader", "@PL12@TS2@BS2@HP0@LL20@EP\n@DH~@CE~Top\nbody\n", sp(8) + "Top\n\nbody\n"},
        {"PageBreakAtLineStart", "@PL12@TS2@BS2@EP\nL1\n@BP\nL2\n",
         "\n\nL1\n" + repeat("\n", 7) + repeat("\n", 4) + "L2\n"},
        {"PageBreakInMidLine", "@PL12@TS2@BS2@EP\nab@BP\ncd\n",
         "\n\nab" + repeat("\n", 8) + repeat("\n", 4) + "cd\n"},
        {"PageBreakIgnoredWithoutPaging", "L1\n@BP\nL2\n", "L1\nL2\n"},
        {"ConditionalPageFits", "@PL20@BS2\n" + repeat("a\n", 15) + "@CP3\nX\n", repeat("a\n", 15) + "X\n"},
        {"ConditionalPageBreaks", "@PL20@BS2\n" + repeat("a\n", 16) + "@CP3\nX\n",
         repeat("a\n", 16) + repeat("\n", 2) + repeat("\n", 2) + "X\n"},
        {"UnderlineBetweenCommands", "ab@US~cd@UE~ef\n", "ab<u:cd>ef\n"},
        {"BoldBetweenCommands", "x@DS~y@DE~z\n", "x<b:y>z\n"},
        {"TwoCommandsAtOnePosition", "ab@US@DS~cd@UE@DE~ef\n", "ab<bu:cd>ef\n"},
        {"SecondUnderlineFormsItsOwnGroup", "a@US~b@UE~c@US~d\n", "a<u:b>c<u:d\n>"},
        {"UnderlineFromLineStart", "@US~ab@UE~\n", "<u:ab>\n"},
        {"MarginCarriesAttributesOfLineStart", "@FL2\nab@US~cd\nef\n", "  ab<u:cd\n  ef\n  >"},
        {"CommandEndedByCrConsumesIt", "ab@US\ncd\n", "ab<u:cd\n>"},
        {"DeferredCommandsWithoutEffect", "a@GF\"file\"~b@OC1,2~c@ES~d@EM~e@DM~f@*note~g\n", "abcdefg\n"},
        {"PoundPadAndControlCharacters",
         "a`b|c\x01"
         "d\x7F"
         "e\x8D"
         "f\xAC"
         "g\n",
         "a`b cdef,g\n"},
        {"PoundSignDefined", "@DP35\na`b\n", "a#b\n"},
        {"PoundSignControlCodeShowsNothing", "@DP7\na`b\n", "ab\n"},
        {"ByteEightyOneEndsTheDocument",
         "ab\ncd\x81"
         "ef\n",
         "ab\ncd"},
        {"DocumentEndsInsideCommand", "ab@LL2", "ab"},
        {"DocumentEndsAfterIntroducer", "ab@", "ab"},
        {"DocumentEndsInMidLine", "ab\ncd", "ab\ncd"},
    };
}

// One fixture runs both the layout cases and the setting cases, under two instantiation names.
class Layout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(Layout, ShowsDocumentAsPrinted)
{
    const LayoutCase &c = GetParam();
    const Formatted f = formatted(doc(c.document));
    EXPECT_EQ(f.text, c.expected);
    // Every case must format without a message, so a command the formatter does not know fails the
    // case even when the text matches.
    EXPECT_TRUE(f.messages.empty());
}

// Test names come from the case names, so each must be unique and a valid gtest name.
INSTANTIATE_TEST_SUITE_P(WordWise, Layout, ::testing::ValuesIn(layoutCases()),
                         [](const auto &info) { return info.param.name; });

// What a command sets, seen in the text it lays out after it.
std::vector<LayoutCase> settingCases()
{
    // n letters x, used to count columns by eye.
    const auto xs = [](int n) { return std::string(static_cast<size_t>(n), 'x'); };
    // A word of 100 letters is cut at the line length.
    const std::string word = xs(100) + "\n";
    // Eleven three-letter words: at 20 columns they fill two lines of five words and leave kkk,
    // the layout JustifyOff expects with no widening.
    const std::string jobs = "aaa bbb ccc ddd eee fff ggg hhh iii jjj kkk\n";
    // A value out of range leaves the setting as it was: LL below 11, zero or missing (a blank
    // before the number counts as missing) keeps 70, and LL300 is held to 255. An indent is taken
    // only if at least 11 columns remain, so IN59 fits 70 (59 + 11) but IN60 does not, and after
    // IN30 the LL40 is refused, leaving 30 + 40 = 70. Page defaults are 66 lines with six of top
    // and bottom space, which PL9, TS80 and BS80 fall back to.
    return {
        {"LineLengthBlankBeforeNumberIsMissing", "@LL 60\n" + word, xs(70) + "\n" + xs(30) + "\n"},
        {"LineLengthLowerCase", "@ll60\n" + word, xs(60) + "\n" + xs(40) + "\n"},
        {"LineLengthTooShort", "@LL5\n" + word, xs(70) + "\n" + xs(30) + "\n"},
        {"LineLengthShortest", "@LL11\n" + word, repeat(xs(11) + "\n", 9) + "x\n"},
        {"LineLengthZero", "@LL0\n" + word, xs(70) + "\n" + xs(30) + "\n"},
        {"LineLengthAboveLastPosition", "@LL300\n" + xs(300) + "\n", xs(255) + "\n" + xs(45) + "\n"},
        {"LineLengthTooShortForIndent", "@IN30@LL40\n" + word,
         repeat(sp(30) + xs(40) + "\n", 2) + sp(30) + xs(20) + "\n" + sp(30)},
        {"IndentFits", "@IN59\n" + xs(20) + "\n", sp(59) + xs(11) + "\n" + sp(59) + xs(9) + "\n" + sp(59)},
        {"IndentTooWide", "@IN60\n" + xs(20) + "\n", xs(20) + "\n"},
        {"IndentAgainstShortLine", "@LL20@IN15\n" + xs(20) + "\n", xs(20) + "\n"},
        {"IndentCleared", "@IN5@CI\n" + xs(20) + "\n", xs(20) + "\n"},
        {"PageLengthTooShort", "@PL9@BS2@FP0@DF~Foot\n" + repeat("L\n", 65),
         repeat("L\n", 64) + "Foot\n\nL\n"},
        {"PageLengthShortest", "@PL10@BS2@FP0@DF~Foot\n" + repeat("L\n", 9),
         repeat("L\n", 8) + "Foot\n\nL\n"},
        {"TopSpaceLargest", "@PL99@TS79@EP\nL\n", repeat("\n", 79) + "L\n"},
        {"TopSpaceTooLarge", "@TS80@EP\nL\n", repeat("\n", 6) + "L\n"},
        {"BottomSpaceTooLarge", "@PL12@BS80@FP0@DF~Foot\n" + repeat("L\n", 7),
         repeat("L\n", 6) + "Foot\n" + repeat("\n", 5) + "L\n"},
        {"HeadingPositionTooLarge", "@PL20@TS4@BS2@HP80@EP\n@DH~Head\nL\n", "\n\nHead\n\nL\n"},
        // The footer block's line 79 is past its last line, so no footer text is written.
        {"FootingPositionLargest", "@PL99@BS79@FP79@DF~Foot\n" + repeat("L\n", 21),
         repeat("L\n", 20) + repeat("\n", 79) + "L\n"},
        {"PageNumberKeptWithoutNumber", "@PL12@TS2@BS2@HP0@EP@PN5@PN\n@DH~Page @PP~\nL1\n", "Page 5\n\nL1\n"},
        {"MarginKeptByLMWithoutNumber", "@LM5@LM\nab\n", sp(5) + "ab\n" + sp(5)},
        {"MarginClearedByFLWithoutNumber", "@FL5@FL\nab\n", "ab\n"},
        {"PoundSignDefaultWithoutNumber", "@DP35@DP\na`b\n", "a`b\n"},
        {"LineSpacingZero", "@PL12@BS2@LS0\na\n", "a" + repeat("\n", 12)},
        {"LineSpacingWithoutNumber", "@LS0@LS\na\nb\n", "a\nb\n"},
        {"SingleSpacing", "@LS3@SS\na\nb\n", "a\nb\n"},
        {"PadCharacterEndedByCr", "@PC#@PC\na|b#c\n", "a b#c\n"},
        {"PadCharacterHash", "@PC#\na#b|c\n", "a b|c\n"},
        {"TabStopsFirstTwo", "@DT5,15\na\tb\tc\n", "a   b" + sp(9) + "c\n"},
        {"TabStopsOthersKept", "@DT5,15\na\tb\tc\td\n", "a   b" + sp(9) + "c" + sp(14) + "d\n"},
        {"TabStopsRestoredByDT", "@DT5,15@DT\na\tb\n", "a" + sp(8) + "b\n"},
        {"TabStopsRestoredByMissingNumber", "@DT5,x\na\tb\n", "a" + sp(8) + "b\n"},
        // The eleventh stop stays at 11, so a tab after ten letters moves nowhere.
        {"TabStopsTwelfthIgnored", "@DT1,2,3,4,5,6,7,8,9,10,11,12\n" + xs(10) + "\tb\n", xs(10) + "b\n"},
        {"PagingOn", "@TS2@EP\nL\n", "\n\nL\n"},
        {"PagingOff", "@TS2@EP@CO\nL\n", "L\n"},
        {"JustifyOff", "@LL20@JO@NJ\n" + jobs, "aaa bbb ccc ddd eee\nfff ggg hhh iii jjj\nkkk\n"},
    };
}

// The setting cases share the Layout fixture, so they too must produce no message.
INSTANTIATE_TEST_SUITE_P(WordWiseSetting, Layout, ::testing::ValuesIn(settingCases()),
                         [](const auto &info) { return info.param.name; });

TEST(WordWise, DefaultPagesHaveSixtySixLines)
{
    std::string text = "@EP\n@DH~Header\n@DF~Footer\n";
    for (int i = 1; i <= 120; ++i)
        text += "line " + std::to_string(i) + "\n";
    const Formatted f = formatted(doc(text));
    std::vector<std::string> lines;
    size_t from = 0;
    // Splits at each LF; text after the last LF is not kept as a line.
    for (size_t cr; (cr = f.text.find('\n', from)) != std::string::npos; from = cr + 1)
        lines.push_back(f.text.substr(from, cr - from));
    ASSERT_GE(lines.size(), 133u);
    EXPECT_EQ(lines[2], "Header");
    EXPECT_EQ(lines[6], "line 1");
    EXPECT_EQ(lines[59], "line 54");
    EXPECT_EQ(lines[60], "");
    EXPECT_EQ(lines[62], "Footer");
    EXPECT_EQ(lines[66 + 2], "Header");
    EXPECT_EQ(lines[66 + 6], "line 55");
    // The last page ends with its last line: no footer block.
    EXPECT_EQ(lines.back(), "line 120");
    EXPECT_EQ(f.text.substr(f.text.size() - 9), "line 120\n");
}

TEST(WordWise, UnrecognisedCommandIsReportedEachTimeItIsRead)
{
    // Once on a later line; twice on a page's first line, which is collected in advance.
    EXPECT_EQ(formatted(doc("x\na@ZZ1~b\n")).messages, std::vector<std::string>{"Unrecognised Command ZZ"});
    // A lower-case code is reported in upper case.
    const Formatted first = formatted(doc("a@zz~b\n"));
    EXPECT_EQ(first.text, "ab\n");
    EXPECT_EQ(first.messages, std::vector<std::string>(2, "Unrecognised Command ZZ"));
    // In a header line it is reported every time the header is laid out.
    const Formatted header = formatted(doc("@PL12@TS1@BS1@HP0@EP\n@DH~@QQ~Head\n" + repeat("L\n", 15)));
    EXPECT_EQ(header.messages.size(), 2u);
    // No message for an introducer that starts no command.
    EXPECT_TRUE(formatted(doc("a@\nb\n")).messages.empty());
}

TEST(WordWise, DeferredCommandsBeyondTheStackArePassedOver)
{
    // Each position's group takes two entries of 41: the first twenty groups are kept.
    std::string text;
    std::string expected;
    for (int i = 1; i <= 25; ++i) {
        text += "x@US~y@UE~";
        // Each x@US~y@UE~ uses two groups, one per command position, so twenty groups cover the
        // first ten underlined y's; after that the commands are passed over and the text stays
        // plain.
        expected += i <= 10 ? "x<u:y>" : "xy";
    }
    const Formatted f = formatted(doc(text + "\n"));
    EXPECT_EQ(f.text, expected + "\n");
}

TEST(WordWise, StylesDoNotOutliveThePreview)
{
    Render::TextSink sink;
    // The document ends with underline and bold still on, and its last run keeps both styles.
    ASSERT_TRUE(WordWise::format(doc("a@US@DS~b"), sink));
    EXPECT_EQ(shown(sink), "a<bu:b>");
    sink.clear();
    // A second preview on the cleared sink starts with no style from the first.
    ASSERT_TRUE(WordWise::format(doc("plain"), sink));
    EXPECT_EQ(shown(sink), "plain");
}

TEST(WordWise, OnePreviewAtATime)
{
    Render::TextSink outer;
    Render::TextSink inner;
    bool nested = true;
    // The callback runs while the outer preview is in progress; the format started inside it
    // returns false and writes nothing, while the outer one still finishes its text.
    ASSERT_TRUE(WordWise::format(doc("a@ZZ~b\n"), outer, [&](const std::string &) {
        nested = WordWise::format(doc("other"), inner);
    }));
    EXPECT_FALSE(nested);
    EXPECT_EQ(shown(outer), "ab\n");
    EXPECT_TRUE(inner.runs().empty());
}

TEST(WordWise, RefusesFileWithoutWordwiseAddresses)
{
    const std::vector<uint8_t> image(2048, 'a');
    Render::TextSink sink;
    // A file whose address strings are refused gets only the unstyled kNotWordwise text in the
    // sink and a false result.
    EXPECT_FALSE(WordWise::showWordwise(image, 512, 10, "FFFFFFFF", "FFFF8023", sink));
    ASSERT_EQ(sink.runs().size(), 1u);
    EXPECT_EQ(sink.runs()[0].text, WordWise::kNotWordwise);
    EXPECT_EQ(sink.runs()[0].style, Render::Style{});
    // A different value or a string of seven digits is refused.
    EXPECT_FALSE(WordWise::isWordwiseDocument("00001900", "FFFFFFFF"));
    EXPECT_FALSE(WordWise::isWordwiseDocument("FFFFFFF", "FFFFFFFF"));
}

TEST(WordWise, AcceptsLowerCaseAddressesAndReadsTheDocumentAtItsSector)
{
    std::vector<uint8_t> image(2048, 'x');
    const std::vector<uint8_t> text = doc("@LL20\nhello\n");
    // The document goes at sector 3 (offset 768); the offset and length passed pick it out of the
    // surrounding x bytes, and letter case in the address strings does not matter.
    std::copy(text.begin(), text.end(), image.begin() + 3 * 256);
    Render::TextSink sink;
    EXPECT_TRUE(WordWise::showWordwise(image, 3 * 256, static_cast<int64_t>(text.size()), "ffffffff",
                                       "FfFfFfFf", sink));
    EXPECT_EQ(shown(sink), "hello\n");
}

TEST(WordWise, DocumentLengthIsCutToTheImage)
{
    const std::vector<uint8_t> image(1024, 'y');
    Render::TextSink sink;
    // An entry claiming 64K from the last sector gets the 256 bytes there are.
    EXPECT_TRUE(WordWise::showWordwise(image, 768, 0x10000, "FFFFFFFF", "FFFFFFFF", sink));
    EXPECT_EQ(shown(sink), repeat(std::string(70, 'y') + "\n", 3) + std::string(46, 'y'));
    sink.clear();
    // A start past the image shows nothing but still returns true.
    EXPECT_TRUE(WordWise::showWordwise(image, 4096, 100, "FFFFFFFF", "FFFFFFFF", sink));
    EXPECT_TRUE(sink.runs().empty());
    // documentInImage gives nothing for a negative offset and cuts 1000 + 100 to the 24 bytes
    // before 1024.
    EXPECT_TRUE(WordWise::documentInImage(image, -256, 100).empty());
    EXPECT_EQ(WordWise::documentInImage(image, 1000, 100).size(), 24u);
}

// ---- Hostile documents: every one must end, within the output limit, with nothing but
// printable characters and CRs in the view.

void expectBounded(const std::vector<uint8_t> &bytes, size_t limit = WordWise::kOutputLimit)
{
    Render::TextSink sink;
    // The messages are ignored and the limit is passed through, so a case checks only that format
    // returns, stays within the limit and writes allowed bytes.
    ASSERT_TRUE(WordWise::format(
        bytes, sink, [](const std::string &) {}, limit));
    const std::string text = sink.text();
    EXPECT_LE(text.size(), limit);
    for (const char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        // Allowed bytes are CR, printable ASCII and 0xA0 upwards; the first other byte stops the
        // loop and its value is printed.
        ASSERT_TRUE(c == 0x0D || (c >= 0x20 && c <= 0x7E) || c >= 0xA0) << "byte " << int(c);
    }
    // Nothing of the document's styles carries into the next preview.
    Render::TextSink next;
    ASSERT_TRUE(WordWise::format(doc("plain"), next));
    EXPECT_EQ(shown(next), "plain");
}

struct HostileCase {
    std::string name;
    std::vector<uint8_t> document;
};

std::ostream &operator<<(std::ostream &os, const HostileCase &c)
{
    return os << c.name;
}

std::vector<uint8_t> everyByteValue(int rounds, bool withEnd)
{
    // One block of all 256 values per round; without the end byte, 0x81, which ends a document,
    // becomes 0x80 so the formatter reads every round.
    std::vector<uint8_t> bytes;
    for (int r = 0; r < rounds; ++r)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<uint8_t>(!withEnd && b == 0x81 ? 0x80 : b));
    return bytes;
}

std::vector<uint8_t> randomBytes(size_t n, unsigned seed)
{
    // A fixed seed gives the same bytes on every run; each number keeps only its low eight bits.
    std::mt19937 gen(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t &b : bytes) {
        b = static_cast<uint8_t>(gen());
        if (b == 0x81)
            b = 0x02; // keep going to the end, and meet more commands on the way
    }
    return bytes;
}

std::vector<HostileCase> hostileCases()
{
    // Cases push settings to extremes: numbers far above their ranges, thousands of repeated
    // commands, command text, comments and quotes tens of thousands of bytes long, and page
    // settings that leave no body lines.
    std::vector<HostileCase> cases = {
        {"EveryByteValue", everyByteValue(64, true)},
        {"EveryByteValueWithoutEnd", everyByteValue(64, false)},
        {"RandomBytes", randomBytes(65536, 1)},
        {"RandomBytesAgain", randomBytes(65536, 2)},
        {"ManyUnderlines", doc(repeat("@US", 5000) + "text\n")},
        {"ManyDeferredGroups", doc(repeat("a@US~", 3000) + "\n")},
        {"ManyCentres", doc(repeat("@CE", 3000) + "text\n")},
        {"ManyPageNumbers", doc("@LL255@PN999\n" + repeat("@PP", 3000) + "\n")},
        {"PageNumbersPastLastPosition", doc("@LL255\n" + std::string(250, 'x') + repeat("@PP~", 20) + "y\n")},
        {"ManyPageBreaks", doc("@EP@PL10@TS79@BS79\n" + repeat("@BP\n", 2000))},
        {"ManySpaces", doc(repeat("@SP999\n", 2000))},
        {"WideMarginsAndSpacing", doc("@FL999@LS999@PL999@BS0@EP@TS79@HP0\n@DH~@PP~\n" + repeat("a\n", 200))},
        {"NoBodyLinesPerPage", doc("@PL10@BS79@TS79@EP@HP3@FP4\n@DH~h\n@DF~f\n" + repeat("ab\n", 500))},
        {"CentreZero", doc("@CE0\n" + repeat("centred\n", 500))},
        {"IndentWiderThanLine", doc("@LL255@IN200@LL50\n" + repeat("abc def\n", 100))},
        {"IndentWithoutNumber", doc(repeat("@IN\n@TI\n@CI\n", 1000) + "text\n")},
        {"TabStopsFarAway", doc("@LL255@DT999,256,255,254,0,1\n" + repeat("\t", 3000) + "x\n")},
        {"TabsPastLineLength", doc("@DT200,250\n" + repeat("a\tb\t\t", 500))},
        {"LongCommandText", doc("@DT1" + std::string(70000, '5') + "\n")},
        {"LongCommentWithCommas", doc("@*" + repeat("a,", 40000) + "\nx\n")},
        {"LongHeaderWithoutEnd", doc("@EP@PL10@TS3@HP0\n@DH~" + std::string(60000, 'h'))},
        {"NumbersWithManyCommas", doc("@OC" + repeat("1,", 30000) + "~x\n@DT" + repeat("9,", 30000))},
        {"QuoteNeverClosed", doc("a@GF\"" + std::string(70000, 'q'))},
        {"PoundCodes", doc(repeat("@DP999\n`@DP0\n`@DP127\n`@DP13\n`", 200))},
    };
    // Each ending stops the document partway through a command or its argument.
    const std::pair<const char *, const char *> endings[] = {
        {"Introducer", "@"},
        {"OneCodeLetter", "@L"},
        {"LineLength", "@LL"},
        {"LineLengthNumber", "@LL9"},
        {"Header", "@DH"},
        {"FooterTerminator", "@DF~"},
        {"OpenQuote", "@GF\"ab"},
        {"PadCharacter", "@PC"},
        {"TabStopComma", "@DT5,"},
        {"ControlComma", "@OC1,"},
        {"Space", "@SP"},
        {"PageBreak", "@BP"},
        {"ConditionalPage", "@CP"},
        {"Underline", "@US"},
        {"Centre", "@CE"},
        {"TemporaryIndent", "@TI"},
        {"Comment", "@*"},
        {"PageNumber", "@PP"},
        {"IntroducerAndControl", "@\x01"},
    };
    // Each ending follows paging turned on and a 20-column line with words already on it, so the
    // document stops in the middle of a paged line.
    for (const auto &[name, ending] : endings)
        cases.push_back(
            {std::string("EndsWith") + name, doc(std::string("@EP@LL20\nsome words here ") + ending)});
    return cases;
}

class Hostile : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(Hostile, FinishesWithBoundedOutput)
{
    // The same checks apply to every case.
    expectBounded(GetParam().document);
}

INSTANTIATE_TEST_SUITE_P(WordWise, Hostile, ::testing::ValuesIn(hostileCases()),
                         [](const auto &info) { return info.param.name; });

TEST(WordWise, IndentWiderThanLineMovesOnOneCharacterPerLine)
{
    // The indent was accepted under a longer line length; reading the character that does not
    // fit again would never end, so it stands after the indent on a line of its own.
    const Formatted f = formatted(doc("@LL255@IN200@LL50\nab\n"));
    // The expected text has an indent-only line before and after the two single-letter lines, then
    // ends with the indent as CR-ended documents end with margin and indent.
    const std::string indent = sp(200);
    EXPECT_EQ(f.text, indent + "\n" + indent + "a\n" + indent + "b\n" + indent + "\n" + indent);
}

TEST(WordWise, OutputStopsAtTheLimit)
{
    Render::TextSink sink;
    // LS0 makes every line fill its page, as LineSpacingZeroFillsThePage shows, so a thousand
    // lines give far more text than the limit, and the output stops at exactly 100000 characters.
    ASSERT_TRUE(WordWise::format(doc("@FL999@LS0@PL999@BS0\n" + repeat("a\n", 1000)), sink, {}, 100000));
    EXPECT_EQ(sink.text().size(), 100000u);
}

} // namespace
