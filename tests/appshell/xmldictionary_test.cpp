/*
 * Checks the XML dictionary module: writing a dictionary as xmldict or property-list text, reading
 * text back into a dictionary, the number format for reals, and saving and loading files. Every
 * comparison goes through describe, which prints any value, containers included, so two trees
 * compare by contents rather than by pointer. dictOf and listOf build the inputs, and expectGolden
 * compares whole written texts. Each parameter table pairs a case with the exact result the module
 * must give.
 */
#include "appshell/xmldictionary.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace XMLDictionary;

namespace
{

// A readable dump of a value, deep for containers, so two values compare by contents.
std::string describe(const Value &value);

// Walks a container by index through StorageCount, StorageKey and StorageValue. Keys are printed
// only for a dictionary, so a collection lists its values alone. An empty container gives empty
// text, which describe wraps as {} or [].
std::string describeItems(const Value &storage)
{
    std::string text;
    for (int32_t i = 0; i < StorageCount(storage); ++i) {
        if (i > 0)
            text += ", ";
        if (std::holds_alternative<DictionaryRef>(storage))
            text += describe(StorageKey(storage, i)) + "=";
        text += describe(StorageValue(storage, i));
    }
    return text;
}

// Each kind gets its own prefix so values of different kinds never print alike; for example,
// integer 1 prints as int:1 while real 1.0 prints as real:1.
std::string describe(const Value &value)
{
    struct Describer {
        std::string operator()(std::monostate) const { return "nil"; }
        std::string operator()(int32_t v) const { return "int:" + std::to_string(v); }
        // Seventeen significant digits tell every double apart, so a real that changes in its last
        // bit on a round trip shows as a mismatch.
        std::string operator()(double v) const { return "real:" + QString::number(v, 'g', 17).toStdString(); }
        std::string operator()(const QDateTime &v) const
        {
            // The time spec is appended as its number, so two dates with the same wall-clock text
            // but different specs still compare unequal.
            return "date:" + v.toString(Qt::ISODateWithMs).toStdString() + "/" + std::to_string(v.timeSpec());
        }
        std::string operator()(const QString &v) const { return "str:\"" + v.toStdString() + "\""; }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        // name() gives the #rrggbb form, so blue prints as colour:#0000ff whichever short form the
        // XML used.
        std::string operator()(const QColor &v) const { return "colour:" + v.name().toStdString(); }
        std::string operator()(const DictionaryRef &v) const
        {
            return std::string("{").append(describeItems(v)).append("}");
        }
        std::string operator()(const CollectionRef &v) const
        {
            return std::string("[").append(describeItems(v)).append("]");
        }
        std::string operator()(const QByteArray &v) const { return "data:" + v.toHex().toStdString(); }
        std::string operator()(const QFileInfo &v) const
        {
            return "file:" + v.absoluteFilePath().toStdString();
        }
        // All objects print the same; only the kind is compared.
        std::string operator()(const ObjectRef &) const { return "object"; }
    };
    return std::visit(Describer{}, value);
}

// Entries are assigned in the order given, which is the order the golden texts and describe
// strings list them in.
DictionaryRef dictOf(std::initializer_list<std::pair<Value, Value>> entries)
{
    auto dict = std::make_shared<Dictionary>();
    for (const auto &[key, value] : entries)
        dict->assign(key, value);
    return dict;
}

CollectionRef listOf(std::initializer_list<Value> items)
{
    auto list = std::make_shared<Collection>();
    for (const auto &item : items)
        list->append(item);
    return list;
}

QString str(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Compares a written text with its golden form; a mismatch leaves the actual text in the test output folder.
void expectGolden(const QByteArray &actual, const QByteArray &expected, const char *name)
{
    // A match writes nothing, so the output folder holds texts only from failing comparisons.
    if (actual == expected)
        return;
    // mkpath creates the folder and any missing parents on the first failure.
    QDir().mkpath(TAVISK_TEST_OUTPUT_DIR);
    const QString path = QStringLiteral(TAVISK_TEST_OUTPUT_DIR "/%1.actual.xml").arg(QLatin1String(name));
    QFile out(path);
    // If the copy cannot be opened, only the saved file is lost; the comparison below still fails
    // and reports.
    if (out.open(QIODevice::WriteOnly))
        out.write(actual);
    EXPECT_EQ(actual.toStdString(), expected.toStdString())
        << "actual text written to " << path.toStdString();
}

// Every written text starts with this declaration and one of the two doctypes below, chosen by the
// format flag of ExportXMLString.
const QByteArray kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const QByteArray kXmldictDoctype = "<!DOCTYPE xmldict PUBLIC \"-//Hallowick//DTD XMLDICT 1.1//EN\" "
                                   "\"https://tavisk.example.org/DTDs/XMLDictionary-1.1.dtd\">\n";
const QByteArray kPlistDoctype = "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// One value of every kind the format knows, nested containers included.
DictionaryRef everyKind()
{
    // The i*7 bytes make the data long enough that its encoded form is split over two lines in the
    // golden text.
    QByteArray bytes;
    for (int i = 0; i < 40; ++i)
        bytes.append(static_cast<char>(i * 7));
    // The keys are in the order the golden texts list them. The QObject entry has no XML form of
    // its own: xmldict writes it as null and the property list writes it as false.
    return dictOf({
        {str("nothing"), Value()},
        {str("count"), std::numeric_limits<int32_t>::min()},
        {str("ratio"), -2.25},
        {str("when"), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 6, 789), Qt::UTC)},
        {str("name"), str("<Ærø & \"co\">")},
        {str("on"), true},
        {str("off"), false},
        {str("tint"), QColor(0, 0, 255)},
        {str("inner"), dictOf({{str("a"), 1}, {str("list"), listOf({2, str("two")})}})},
        {str("bytes"), bytes},
        {str("where"), QFileInfo(QStringLiteral("/tmp/disc.adl"))},
        {str("thing"), std::make_shared<QObject>()},
    });
}

// The entries that both formats write alike.
const QByteArray kEveryKindScalars = "\n\t<key>count</key>"
                                     "\n\t<integer>-2147483648</integer>"
                                     "\n\t<key>ratio</key>"
                                     "\n\t<real>-2.25</real>"
                                     "\n\t<key>when</key>"
                                     "\n\t<date>2024-02-29T13:45:06.789Z</date>"
                                     "\n\t<key>name</key>"
                                     "\n\t<string>&lt;\xc3\x86r\xc3\xb8 &amp; &quot;co&quot;&gt;</string>"
                                     "\n\t<key>on</key>"
                                     "\n\t<true/>"
                                     "\n\t<key>off</key>"
                                     "\n\t<false/>";
// Nested dict and array lines are indented one tab deeper per level, while the encoded data lines
// stay at the entry's own depth.
const QByteArray kEveryKindContainers = "\n\t<key>inner</key>"
                                        "\n\t<dict>"
                                        "\n\t\t<key>a</key>"
                                        "\n\t\t<integer>1</integer>"
                                        "\n\t\t<key>list</key>"
                                        "\n\t\t<array>"
                                        "\n\t\t\t<integer>2</integer>"
                                        "\n\t\t\t<string>two</string>"
                                        "\n\t\t</array>"
                                        "\n\t</dict>"
                                        "\n\t<key>bytes</key>"
                                        "\n\t<data>"
                                        "\n\tAAcOFRwjKjE4P0ZNVFtiaXB3foWMk5qhqK+2vcTL0tng5"
                                        "\n\t+71/AMKEQ=="
                                        "\n\t</data>";

// xmldict has its own elements for nil, colour and file. The colour drops leading zeros, so blue
// is #FF, and the object entry becomes null.
TEST(XMLDictionaryWrite, WritesEveryValueKindAsXmldict)
{
    const QByteArray expected = kXmlDecl + kXmldictDoctype + "<xmldict version=\"1.1\">" +
                                "\n\t<key>nothing</key>\n\t<null/>" + kEveryKindScalars +
                                "\n\t<key>tint</key>\n\t<color>#FF</color>" + kEveryKindContainers +
                                "\n\t<key>where</key>"
                                "\n\t<file>"
                                "\n\tL3RtcC9kaXNjLmFkbA=="
                                "\n\t</file>"
                                "\n\t<key>thing</key>"
                                "\n\t<null/>"
                                "\n</xmldict>\n";
    expectGolden(ExportXMLString(everyKind(), false), expected, "every-kind-xmldict");
}

// The property list has no nil, colour, file or object kind, so each of these becomes false. The
// entries also sit inside a dict element below the plist root instead of directly under the root.
TEST(XMLDictionaryWrite, WritesPropertyListWithFalseForKindsItLacks)
{
    const QByteArray expected = kXmlDecl + kPlistDoctype + "<plist version=\"1.0\">\n<dict>" +
                                "\n\t<key>nothing</key>\n\t<false/>" + kEveryKindScalars +
                                "\n\t<key>tint</key>\n\t<false/>" + kEveryKindContainers +
                                "\n\t<key>where</key>"
                                "\n\t<false/>"
                                "\n\t<key>thing</key>"
                                "\n\t<false/>"
                                "\n</dict>"
                                "\n</plist>\n";
    expectGolden(ExportXMLString(everyKind(), true), expected, "every-kind-plist");
}

// Even an empty dictionary writes the declaration, the doctype and an empty root on two lines, and
// that text loads back as a success with no entries.
TEST(XMLDictionaryWrite, EmptyDictionaryIsDeclarationsAndRootAlone)
{
    const DictionaryRef empty = std::make_shared<Dictionary>();
    expectGolden(ExportXMLString(empty, false),
                 kXmlDecl + kXmldictDoctype + "<xmldict version=\"1.1\">\n</xmldict>\n", "empty");
    const DictionaryRef loaded = std::make_shared<Dictionary>();
    EXPECT_TRUE(LoadXML(loaded, ExportXMLString(empty, false)));
    EXPECT_EQ(loaded->count(), 0);
}

// Only the first appearance of a container is written with contents: the second use of shared and
// self's reference to itself both come out as empty dicts, so the cycle stops after one level.
TEST(XMLDictionaryWrite, ContainerMetAgainIsWrittenEmpty)
{
    const DictionaryRef self = dictOf({{str("n"), 1}});
    self->assign(str("me"), self);
    const DictionaryRef shared = dictOf({{str("x"), 2}});
    const DictionaryRef top = dictOf({{str("first"), shared}, {str("second"), shared}, {str("loop"), self}});

    const QByteArray text = ExportXMLString(top, false);
    EXPECT_TRUE(
        text.contains("<key>first</key>\n\t<dict>\n\t\t<key>x</key>\n\t\t<integer>2</integer>\n\t</dict>"));
    EXPECT_TRUE(text.contains("<key>second</key>\n\t<dict>\n\t</dict>"));
    EXPECT_TRUE(text.contains("<key>me</key>\n\t\t<dict>\n\t\t</dict>"));
    self->assign(str("me"), Value()); // break the cycle so the test frees it
}

// Non-string keys are written as their text, 7 as 7 and true as True, and are read back as string
// keys.
TEST(XMLDictionaryWrite, KeysAreWrittenAsTextAndReadBackAsStrings)
{
    const DictionaryRef loaded = std::make_shared<Dictionary>();
    ASSERT_TRUE(LoadXML(loaded, ExportXMLString(dictOf({{7, str("seven")}, {true, 1}}), false)));
    EXPECT_EQ(describe(loaded), "{str:\"7\"=str:\"seven\", str:\"True\"=int:1}");
}

// A control character, the noncharacter U+FFFE and a lone surrogate are not allowed in XML text.
// The writer drops them, so "a...b" reads back as "ab" and the load still succeeds.
TEST(XMLDictionaryWrite, TextXmlCannotHoldIsLeftOutSoTheFileStaysReadable)
{
    const QString text = QStringLiteral("a") + QChar(1) + QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("b");
    const DictionaryRef loaded = std::make_shared<Dictionary>();
    ASSERT_TRUE(LoadXML(loaded, ExportXMLString(dictOf({{str("s"), text}}), false)));
    EXPECT_EQ(describe(loaded), "{str:\"s\"=str:\"ab\"}");
}

struct RealCase {
    const char *name;
    double value;
    const char *text;
};

class XMLDictionaryReal : public ::testing::TestWithParam<RealCase>
{
};

// formatReal drops the zero before the point and always keeps one digit after it: 0.5 gives .5, 3
// gives 3.0 and 0 gives .0. Fractions round at the fifteenth place, so 0.1234567890123456 becomes
// .123456789012346, while 1e20 is written in full with no exponent.
TEST_P(XMLDictionaryReal, WritesTheMaskForm)
{
    EXPECT_EQ(formatReal(GetParam().value).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Mask, XMLDictionaryReal,
    ::testing::Values(RealCase{"Three", 3.0, "3.0"}, RealCase{"Half", 0.5, ".5"}, RealCase{"Zero", 0.0, ".0"},
                      RealCase{"MinusQuarter", -0.25, "-.25"},
                      RealCase{"MinusTwoAndAQuarter", -2.25, "-2.25"},
                      RealCase{"Third", 1.0 / 3.0, ".333333333333333"},
                      RealCase{"RoundsAtFifteenthPlace", 0.1234567890123456, ".123456789012346"},
                      RealCase{"LargeWithoutExponent", 1e20, "100000000000000000000.0"},
                      RealCase{"Infinity", std::numeric_limits<double>::infinity(), "inf"}),
    [](const auto &info) { return std::string(info.param.name); });

// make builds a fresh value each time it is called, so a case's containers are never shared
// between runs.
struct RoundTripCase {
    const char *name;
    std::function<Value()> make;
};

class XMLDictionaryRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

// Read, write, read: the value survives and the text is stable.
TEST_P(XMLDictionaryRoundTrip, ValueSurvivesReadWriteRead)
{
    // Wrapping the value under key v lets a value of any kind, not only a dictionary, pass through
    // ExportXMLString.
    const Value original = GetParam().make();
    const QByteArray firstText = ExportXMLString(dictOf({{str("v"), original}}), false);
    const DictionaryRef first = std::make_shared<Dictionary>();
    ASSERT_TRUE(LoadXML(first, firstText));
    EXPECT_EQ(describe(first->valueOf(str("v"))), describe(original));

    // Writing the loaded copy must give byte-identical text; the describe comparison alone would
    // miss a change in formatting, such as a real's digits or a date's zone.
    const QByteArray secondText = ExportXMLString(first, false);
    const DictionaryRef second = std::make_shared<Dictionary>();
    ASSERT_TRUE(LoadXML(second, secondText));
    EXPECT_EQ(describe(second), describe(first));
    EXPECT_EQ(secondText.toStdString(), firstText.toStdString());
}

// Each byte value from 0 to 255 appears once, so the data case covers every byte.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(static_cast<char>(i));
    return bytes;
}

// The cases cover the ends of each range, dates in three time specs, colours whose short form
// loses leading zeros, empty strings and data, and nested or mixed containers.
INSTANTIATE_TEST_SUITE_P(
    Values, XMLDictionaryRoundTrip,
    ::testing::Values(
        RoundTripCase{"Nil", [] { return Value(); }},
        RoundTripCase{"IntegerMin", [] { return Value(std::numeric_limits<int32_t>::min()); }},
        RoundTripCase{"IntegerMax", [] { return Value(std::numeric_limits<int32_t>::max()); }},
        RoundTripCase{"IntegerZero", [] { return Value(0); }},
        RoundTripCase{"RealThree", [] { return Value(3.0); }},
        RoundTripCase{"RealNegativeFraction", [] { return Value(-0.25); }},
        RoundTripCase{"RealWithManyDigits", [] { return Value(123456.789012345); }},
        RoundTripCase{"RealHuge", [] { return Value(1.5e300); }},
        RoundTripCase{"RealLargestDouble", [] { return Value(std::numeric_limits<double>::max()); }},
        RoundTripCase{"RealMinusInfinity", [] { return Value(-std::numeric_limits<double>::infinity()); }},
        RoundTripCase{"DateUtc",
                      [] { return Value(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)); }},
        RoundTripCase{"DateLocal",
                      [] { return Value(QDateTime(QDate(2001, 6, 15), QTime(8, 0), Qt::LocalTime)); }},
        RoundTripCase{
            "DateWithOffset",
            [] { return Value(QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, 3600)); }},
        RoundTripCase{"ColourBlue", [] { return Value(QColor(0, 0, 255)); }},
        RoundTripCase{"ColourRed", [] { return Value(QColor(255, 0, 0)); }},
        RoundTripCase{"ColourBlack", [] { return Value(QColor(0, 0, 0)); }},
        RoundTripCase{"ColourMixed", [] { return Value(QColor(0x12, 0x34, 0x56)); }},
        RoundTripCase{"BooleanTrue", [] { return Value(true); }},
        RoundTripCase{"BooleanFalse", [] { return Value(false); }},
        RoundTripCase{"StringEmpty", [] { return Value(QString()); }},
        RoundTripCase{"StringMarkup", [] { return Value(str("<a href=\"x\">&amp; 'q' ]]> </a>")); }},
        RoundTripCase{"StringNonAscii", [] { return Value(str("Ærø — 日本語 \xf0\x9f\x8e\xb5")); }},
        RoundTripCase{"StringWhiteSpace", [] { return Value(str("  two\tlines\r\nand CR\r  ")); }},
        RoundTripCase{"DataEmpty", [] { return Value(QByteArray()); }},
        RoundTripCase{"DataEveryByte", [] { return Value(allBytes()); }},
        RoundTripCase{"File", [] { return Value(QFileInfo(str("/tmp/a folder/Ærø.adf"))); }},
        RoundTripCase{"NestedDictionariesAndLists",
                      [] {
                          // The empty list and empty dict inside check that empty containers come
                          // back as containers rather than being dropped.
                          return Value(
                              dictOf({{str("list"), listOf({1, listOf({}), dictOf({{str("deep"), 2.5}})})},
                                      {str("empty"), dictOf({})},
                                      {str("data"), QByteArray("\0\1\2", 3)}}));
                      }},
        RoundTripCase{"ListOfEveryKind",
                      [] {
                          return Value(
                              listOf({Value(), 1, 2.0, str("s"), true, QColor(1, 2, 3), QByteArray("x"),
                                      QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)}));
                      }}),
    [](const auto &info) { return std::string(info.param.name); });

// accepted is the expected result of LoadXML, and contents is the describe text of the dictionary
// afterwards, so a refused document must also leave the dictionary empty.
struct LoadCase {
    const char *name;
    const char *xml;
    bool accepted;
    const char *contents;
};

class XMLDictionaryLoad : public ::testing::TestWithParam<LoadCase>
{
};

// Each case loads into a fresh dictionary, so contents shows only what the load stored. Rejected
// text, whether malformed, truncated, not XML, empty or nested too deeply, must store nothing at
// all rather than the entries read before the failure.
TEST_P(XMLDictionaryLoad, ReadsAsTheFormatSays)
{
    const DictionaryRef dict = std::make_shared<Dictionary>();
    EXPECT_EQ(LoadXML(dict, QByteArray(GetParam().xml)), GetParam().accepted);
    EXPECT_EQ(describe(dict), GetParam().contents);
}

// depth dict levels, each under key k, are nested inside one xmldict root.
std::string deeplyNested(int depth)
{
    std::string xml = "<xmldict>";
    for (int i = 0; i < depth; ++i)
        xml += "<key>k</key><dict>";
    for (int i = 0; i < depth; ++i)
        xml += "</dict>";
    return xml + "</xmldict>";
}

// This is a global because the table keeps only its c_str pointer, which must stay valid for the
// whole run. It is defined above the table so it is built first.
const std::string kTooDeep = deeplyNested(1000);

// A version is read as a number, so 1.10 equals 1.1 and is accepted, while 1.2 is refused; a
// missing or non-numeric version counts as zero. A root other than plist reads as xmldict, and
// plist is matched in any case and must begin with dict. A later pair with the same key wins, but
// two dicts under one key merge. A value with no pending key is dropped, and an unknown element or
// a second key discards the pending key. Integers are clamped to the int32 range and lose any
// fraction, and arrays skip key elements.
INSTANTIATE_TEST_SUITE_P(
    Documents, XMLDictionaryLoad,
    ::testing::Values(
        LoadCase{"VersionWithTrailingZeroAccepted",
                 "<xmldict version=\"1.10\"><key>a</key><integer>1</integer></xmldict>", true,
                 "{str:\"a\"=int:1}"},
        LoadCase{"HigherVersionRefused",
                 "<xmldict version=\"1.2\"><key>a</key><integer>1</integer></xmldict>", false, "{}"},
        LoadCase{"MissingVersionAccepted", "<xmldict><key>a</key><true/></xmldict>", true,
                 "{str:\"a\"=true}"},
        LoadCase{"VersionWithoutNumberCountsAsZero", "<xmldict version=\"new\"><key>a</key><true/></xmldict>",
                 true, "{str:\"a\"=true}"},
        LoadCase{"AnyOtherRootReadAsXmldict", "<prefs version=\"1\"><key>a</key><string>x</string></prefs>",
                 true, "{str:\"a\"=str:\"x\"}"},
        LoadCase{
            "PropertyList",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<!-- c -->\n<dict>"
            "<key>a</key><real>.5</real><key>b</key><false/></dict>\n</plist>\n",
            true, "{str:\"a\"=real:0.5, str:\"b\"=false}"},
        LoadCase{"UpperCasePlistRoot", "<PLIST><Dict><KEY>a</KEY><Integer>-3</Integer></Dict></PLIST>", true,
                 "{str:\"a\"=int:-3}"},
        LoadCase{"PlistVersionAboveOneRefused",
                 "<plist version=\"1.1\"><dict><key>a</key><true/></dict></plist>", false, "{}"},
        LoadCase{"PlistWithoutElementRefused", "<plist version=\"1.0\">  <!-- none --> </plist>", false,
                 "{}"},
        LoadCase{"PlistStartingWithArrayRefused", "<plist><array><true/></array><dict/></plist>", false,
                 "{}"},
        LoadCase{"NotWellFormedStoresNothing",
                 "<xmldict><key>a</key><integer>1</integer><key>b</key></xmldct>", false, "{}"},
        LoadCase{"TruncatedStoresNothing", "<xmldict><key>a</key><integer>1</integer>", false, "{}"},
        LoadCase{"NotXmlAtAll", "Tavisk preferences", false, "{}"}, LoadCase{"EmptyText", "", false, "{}"},
        LoadCase{"NestingTooDeepRefused", kTooDeep.c_str(), false, "{}"},
        LoadCase{"LaterPairWins",
                 "<xmldict><key>a</key><integer>1</integer><key>a</key><string>2</string></xmldict>", true,
                 "{str:\"a\"=str:\"2\"}"},
        LoadCase{"SameKeyDictionariesMerge",
                 "<xmldict><key>d</key><dict><key>x</key><true/></dict>"
                 "<key>d</key><dict><key>y</key><false/></dict></xmldict>",
                 true, "{str:\"d\"={str:\"x\"=true, str:\"y\"=false}}"},
        LoadCase{"UnknownElementLosesItsKey",
                 "<xmldict><key>a</key><widget>1</widget><key>b</key><integer>2</integer></xmldict>", true,
                 "{str:\"b\"=int:2}"},
        LoadCase{
            "KeyAfterKeyLosesBothAndTheValue",
            "<xmldict><key>a</key><key>b</key><integer>1</integer><key>c</key><integer>3</integer></xmldict>",
            true, "{str:\"c\"=int:3}"},
        LoadCase{"ValueWithoutKeyDropped", "<xmldict><integer>1</integer><key>c</key><true/></xmldict>", true,
                 "{str:\"c\"=true}"},
        LoadCase{"NullKeepsItsKey", "<xmldict><key>n</key><null/></xmldict>", true, "{str:\"n\"=nil}"},
        LoadCase{"StringKeepsSpacesAndChildMarkup",
                 "<xmldict><key> k </key><string>  a<b x=\"1\">c</b><i/>&amp;  </string></xmldict>", true,
                 "{str:\" k \"=str:\"  a<b x=\"1\">c</b><i/>&  \"}"},
        LoadCase{"CharacterReferenceCarriesCR", "<xmldict><key>s</key><string>a&#13;b</string></xmldict>",
                 true, "{str:\"s\"=str:\"a\rb\"}"},
        LoadCase{"BadDateStoresNil",
                 "<xmldict><key>d</key><date>yesterday</date><key>e</key><true/></xmldict>", true,
                 "{str:\"d\"=nil, str:\"e\"=true}"},
        LoadCase{
            "IntegerOutOfRangeIsClamped",
            "<xmldict><key>a</key><integer>99999999999</integer><key>b</key><integer>1.9</integer></xmldict>",
            true, "{str:\"a\"=int:2147483647, str:\"b\"=int:1}"},
        LoadCase{"ColourWithoutLeadingZeros", "<xmldict><key>c</key><color>#ff</color></xmldict>", true,
                 "{str:\"c\"=colour:#0000ff}"},
        LoadCase{"ArrayIgnoresKeys",
                 "<xmldict><key>l</key><array><key>x</key><integer>1</integer><null/></array></xmldict>",
                 true, "{str:\"l\"=[int:1, nil]}"}),
    [](const auto &info) { return std::string(info.param.name); });

// LoadXML adds to what the dictionary already holds: unrelated entries stay, and a dict read under
// an existing dictionary's key is merged into that same inner object, which the pointer check
// confirms.
TEST(XMLDictionaryLoad, AddsToTheDictionaryItIsGiven)
{
    const DictionaryRef inner = dictOf({{str("kept"), 1}});
    const DictionaryRef dict = dictOf({{str("other"), true}, {str("d"), inner}});
    ASSERT_TRUE(LoadXML(
        dict, QByteArray("<xmldict><key>d</key><dict><key>new</key><integer>2</integer></dict></xmldict>")));
    EXPECT_EQ(describe(dict), "{str:\"other\"=true, str:\"d\"={str:\"kept\"=int:1, str:\"new\"=int:2}}");
    EXPECT_EQ(std::get<DictionaryRef>(dict->valueOf(str("d"))), inner);
}

// SaveXML writes exactly the text ExportXMLString returns. Loading the file must then give back
// the nested containers with the same contents.
TEST(XMLDictionaryFile, SavesTheExportedTextAndLoadsItBack)
{
    QTemporaryDir dir;
    const QFileInfo file(dir.filePath(QStringLiteral("prefs.xml")));
    ASSERT_TRUE(SaveXML(everyKind(), file, false));
    QFile written(file.filePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), ExportXMLString(everyKind(), false));

    const DictionaryRef loaded = std::make_shared<Dictionary>();
    ASSERT_TRUE(LoadXML(loaded, file));
    EXPECT_EQ(describe(loaded->valueOf(str("inner"))), describe(everyKind()->valueOf(str("inner"))));
}

// A path inside a folder that does not exist makes SaveXML fail without creating a file, and
// LoadXML on that path reports failure rather than loading nothing successfully.
TEST(XMLDictionaryFile, ReportsFilesThatCannotBeCreatedOrOpened)
{
    QTemporaryDir dir;
    const QFileInfo nowhere(dir.filePath(QStringLiteral("missing-folder/prefs.xml")));
    EXPECT_FALSE(SaveXML(everyKind(), nowhere, false));
    EXPECT_FALSE(QFileInfo::exists(nowhere.filePath()));
    EXPECT_FALSE(LoadXML(std::make_shared<Dictionary>(), nowhere));
}

} // namespace
