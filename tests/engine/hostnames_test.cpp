/*
 * Tests the two name conversions between catalogue and host. ADFS_TO_MAC turns a catalogue name
 * into a host file name: path separators, control bytes and top-bit bytes become underscores.
 * Device names, and names the import would pass over, gain an underscore, and empty or all-point
 * names become underscores. catalogueName and convertName go the other way: they cut a name to ten
 * characters and drop an extension unless its point is among the first two characters. Further
 * tests try every short name for a way out of the output folder, and check that sidecar lines
 * carry the exact catalogue name back.
 */
#include "tests/engine/enginetest.h"

namespace
{

struct NameCase {
    const char *name;
    std::string from;
    std::string to;
};

// Each row is named in test output by its label alone, since its strings may hold bytes that do
// not print.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostNameOfCatalogueName : public ::testing::TestWithParam<NameCase>
{
};

class CatalogueNameOfHostName : public ::testing::TestWithParam<NameCase>
{
};

std::string rowName(const ::testing::TestParamInfo<NameCase> &info)
{
    return info.param.name;
}

} // namespace

TEST_P(HostNameOfCatalogueName, MapsToASafeHostName)
{
    EXPECT_EQ(Module2::ADFS_TO_MAC(GetParam().from), GetParam().to);
}

// Device names gain an underscore whatever their case, even before an extension, so CON.A becomes
// CON_.A; COM0 and CONSOLE are left alone, and PRN_ already ends in one.
INSTANTIATE_TEST_SUITE_P(
    Names, HostNameOfCatalogueName,
    ::testing::Values(NameCase{"Slash", "A/B", "A_B"}, NameCase{"ColonAndBackslash", "X:Y\\Z", "X_Y_Z"},
                      NameCase{"PlainName", "LOADER", "LOADER"}, NameCase{"PointInside", "A.B", "A.B"},
                      NameCase{"LeadingPoint", ".A", ".A"}, NameCase{"Dollar", "$", "$"},
                      NameCase{"LowerCaseCon", "con", "con_"}, NameCase{"Lpt", "LPT", "LPT_"},
                      NameCase{"Com", "COM", "COM_"}, NameCase{"Prn", "PRN", "PRN_"},
                      NameCase{"PrnUnderscore", "PRN_", "PRN_"}, NameCase{"Console", "CONSOLE", "CONSOLE"},
                      NameCase{"ComWithDigit", "COM1", "COM1_"}, NameCase{"LptWithDigit", "lpt9", "lpt9_"},
                      NameCase{"ComZero", "COM0", "COM0"}, NameCase{"Aux", "AUX", "AUX_"},
                      NameCase{"Nul", "Nul", "Nul_"}, NameCase{"DeviceWithExtension", "CON.A", "CON_.A"},
                      NameCase{"Empty", "", "_"}, NameCase{"OnePoint", ".", "_"},
                      NameCase{"TwoPoints", "..", "__"}, NameCase{"ThreePoints", "...", "___"},
                      NameCase{"Tab", "A\tB", "A_B"}, NameCase{"Delete", "A\x7F", "A_"},
                      NameCase{"Nuls", std::string("AB\0\0", 4), "AB__"},
                      NameCase{"TopBitByte", "A\xC1", "A_"},
                      // Names the import would pass over as a sidecar or a folder record.
                      NameCase{"SidecarName", "Y.INF", "Y.INF_"},
                      NameCase{"SidecarNameLowerCase", "y.inf", "y.inf_"},
                      NameCase{"FolderRecord", ".DS_Store", ".DS_Store_"},
                      NameCase{"EndsInFolderRecord", "A.DS_STORE", "A.DS_STORE_"},
                      NameCase{"DeviceWithSidecarExtension", "CON.INF", "CON_.INF_"},
                      NameCase{"SlashBeforeInf", "X/INF", "X_INF"}, NameCase{"InfAlone", "INF", "INF"},
                      NameCase{"LongerExtension", "X.INFO", "X.INFO"}),
    rowName);

TEST(HostNames, NoCatalogueNameLeavesItsFolder)
{
    // Every one- and two-byte name, and names built from the characters that matter to paths.
    std::vector<std::string> names;
    // This gives 256 one-byte names plus six two-byte names for each first byte, 1792 in all,
    // before the ten hand-picked path tricks are added.
    for (int a = 0; a < 256; ++a) {
        names.emplace_back(1, static_cast<char>(a));
        for (const char b : std::string("./\\:A\0", 6))
            names.push_back(std::string(1, static_cast<char>(a)) + b);
    }
    for (const char *n :
         {"...", "./..", "../A", "A/../B", "\\\\", "C:\\X", "..\\..", "A.INF", ".ds_store", "B:INF"})
        names.emplace_back(n);
    for (const std::string &n : names) {
        const std::string h = Module2::ADFS_TO_MAC(n);
        // A name that maps to empty, "." or ".." would stand for the folder itself or its parent
        // rather than a file inside it.
        EXPECT_FALSE(h.empty() || h == "." || h == "..") << h;
        EXPECT_EQ(h.find_first_of(std::string("/\\:\0", 4)), std::string::npos) << h;
        EXPECT_TRUE(HostNames::isPrintable(h)) << h;
        EXPECT_FALSE(InfSidecar::isPassedOver(h)) << h;
        // Joining must give the same path as joining the strings and must keep "out" as the
        // parent, so no name climbs out of the folder or starts a new root.
        EXPECT_EQ(std::filesystem::path("out") / h, std::filesystem::path("out/" + h));
        EXPECT_EQ((std::filesystem::path("out") / h).parent_path(), std::filesystem::path("out")) << h;
    }
}

TEST_P(CatalogueNameOfHostName, TakesTheHostNameWithoutASidecar)
{
    EXPECT_EQ(HostNames::catalogueName(GetParam().from), GetParam().to);
}

// Cutting to ten characters comes before the point is looked for, so LONGFILENAME.TXT gives
// LONGFILENA. Each multi-byte UTF-8 character becomes one underscore, so a two-byte character plus
// ten letters makes eleven characters and is cut to _BCDEFGHIJ.
INSTANTIATE_TEST_SUITE_P(
    Names, CatalogueNameOfHostName,
    ::testing::Values(NameCase{"SpaceAndExtension", "my file.txt", "my_file"},
                      NameCase{"CutBeforeThePointIsLookedFor", "LONGFILENAME.TXT", "LONGFILENA"},
                      NameCase{"PointAtPositionTwoStays", "A.B", "A.B"},
                      NameCase{"PointAtPositionOneStays", ".hidden", ".hidden"},
                      NameCase{"ExportedSlash", "A_B", "A_B"},
                      NameCase{"UpperCaseExample", "MY PROG.TXT", "MY_PROG"},
                      NameCase{"SurroundingSpaces", "  PROG  ", "PROG"}, NameCase{"Blank", "   ", ""},
                      NameCase{"Empty", "", ""}, NameCase{"Utf8Character", "caf\xC3\xA9.txt", "caf_"},
                      NameCase{"Utf8FourBytes", "\xF0\x9F\x98\x80GAME", "_GAME"},
                      NameCase{"StrayTopBitBytes",
                               "\xFF\xFE"
                               "AB",
                               "__AB"},
                      NameCase{"ControlCharacters", "A\tB\x7F", "A_B_"},
                      NameCase{"ElevenAfterMapping",
                               "\xC3\xA9"
                               "BCDEFGHIJK",
                               "_BCDEFGHIJ"}),
    rowName);

TEST(HostNames, ConvertsANameReadForTheCatalogue)
{
    EXPECT_EQ(HostNames::convertName("B.GAME"), "B.GAME");
    EXPECT_EQ(HostNames::convertName("MY PROG"), "MY_PROG");
    // ABC.DEF loses its extension, while the point at position two in B.GAME and both points of
    // ".." stay.
    EXPECT_EQ(HostNames::convertName("ABC.DEF"), "ABC");
    EXPECT_EQ(HostNames::convertName(".."), "..");
    EXPECT_EQ(HostNames::convertName("ABCDEFGHIJ.K"), "ABCDEFGHIJ");
}

TEST(HostNames, CatalogueNamesComeBackThroughTheirSidecarLine)
{
    // The host name may differ; the sidecar carries the catalogue name itself.
    for (const std::string n : {"..", "A/B", "A.B", "X:Y\\Z", "CON", "COM1", "$", "!BOOT", "ABCDEFGHIJ", ".A",
                                "A\x01"
                                "B",
                                "T\tAB", "DEL\x7F", "X.INF", "A.DS_STORE"}) {
        const std::string host = Module2::ADFS_TO_MAC(n);
        EXPECT_FALSE(host.empty() || host == "." || host == "..");
        const auto fields = InfSidecar::parseFileLine(
            InfSidecar::fileLine(n, "00000000", "00000000", "00000000", "WR", false));
        ASSERT_TRUE(fields.has_value()) << n;
        // convertName must leave every one of these names unchanged, including the separators,
        // control bytes and device names.
        EXPECT_EQ(HostNames::convertName(fields->name), n);
    }
}

class HostNamesInImage : public EngineTest
{
};

TEST_F(HostNamesInImage, GetDosNameReadsTheSlotWithoutItsAttributeBits)
{
    Module3::NewDisc(40, 1, 16);
    const int64_t e = Catalogue::entryOffset(2, 0);
    // "A/B:CDEFGH" with every attribute bit and bit 7 set on the bytes after them too.
    const std::string name = "A/B:CDEFGH";
    // Bit 7 must be masked off each name byte before mapping; the slash and the colon then become
    // underscores.
    for (size_t i = 0; i < name.size(); ++i)
        Module1::putByte(e + static_cast<int64_t>(i), static_cast<uint8_t>(name[i] | 0x80));
    EXPECT_EQ(Module2::GetDosName(2, 0), "A_B_CDEFGH");
    // encodeName gives the stored byte form; a lower-case device name is still caught.
    const auto con = Catalogue::encodeName("con");
    for (size_t i = 0; i < con.size(); ++i)
        Module1::putByte(Catalogue::entryOffset(2, 1) + static_cast<int64_t>(i), con[i]);
    EXPECT_EQ(Module2::GetDosName(2, 1), "con_");
}
