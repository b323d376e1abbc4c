/*
 * Checks the edits that change a catalogue in place: directory titles, the load and exec addresses
 * of a file, and attribute bits. Each accepted edit raises the sequence number at 0x200, stamps it
 * into the entry it touched and sets the dirty flag. Bad address text or a missing name leaves
 * every byte alone without a message. A block without the marker is refused with the
 * damaged-directory message.
 */
#include "tests/engine/edittest.h"

namespace
{

class PropertiesTest : public EditTest
{
};

std::vector<uint8_t> titleBytes(int32_t dir)
{
    // The title field is the 19 bytes at 0x4D9 of the directory's block.
    const int64_t o = Catalogue::dirOffset(dir) + 0x4D9;
    return {Module1::DiscImg.begin() + o, Module1::DiscImg.begin() + o + 19};
}

// Builds the expected title field: the text, then a CR only if the text is shorter than 19, then
// zeros up to 19 bytes. For example, "My Games" gives 8 letters, a CR and 10 zeros, while a
// 19-character title fills the field with no CR.
std::vector<uint8_t> field(const std::string &text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (bytes.size() < 19)
        bytes.push_back(0x0D);
    bytes.resize(19, 0);
    return bytes;
}

struct TitleRow {
    const char *name;
    const char *typed;
    const char *stored;
};

class TitleTest : public EditTest, public ::testing::WithParamInterface<TitleRow>
{
};

TEST_P(TitleTest, StoresTheCutAndTrimmedTitle)
{
    ASSERT_TRUE(TestSupport::buildImage(""));
    // This is the sequence number before the edit, and an accepted title must raise it by exactly
    // one.
    const int sequence = Module1::GetByte(0x200, 0xFF);
    Module2::SetTitle(2, GetParam().typed);
    EXPECT_EQ(titleBytes(2), field(GetParam().stored));
    EXPECT_EQ(Module2::GetTitle(2), GetParam().stored);
    EXPECT_EQ(Module1::GetByte(0x200, 0xFF), sequence + 1);
    EXPECT_TRUE(Module1::gDirty);
    EXPECT_TRUE(ui.messages.empty());
}

// Titles are trimmed of spaces and cut to 19 characters, and '$' is allowed. The cut comes before
// the character test, so the '-' and '.' past position 19 do no harm, although the illegal rows
// refuse both characters.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleTest,
    ::testing::Values(TitleRow{"Trimmed", "  My Games  ", "My Games"}, TitleRow{"Empty", "", ""},
                      TitleRow{"SpacesOnly", "    ", ""}, TitleRow{"Dollar", "A$B", "A$B"},
                      TitleRow{"ExactlyNineteen", "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},
                      TitleRow{"CutBeforeTheTest", "ABCDEFGHIJKLMNOPQRS-.:*#", "ABCDEFGHIJKLMNOPQRS"}),
    [](const auto &info) { return std::string(info.param.name); });

struct IllegalTitleRow {
    const char *name;
    const char *typed;
};

class IllegalTitleTest : public EditTest, public ::testing::WithParamInterface<IllegalTitleRow>
{
};

TEST_P(IllegalTitleTest, IsRefusedWithTheTrimmedTitle)
{
    ASSERT_TRUE(TestSupport::buildImage(""));
    const std::vector<uint8_t> before(Module1::DiscImg);
    Module2::SetTitle(2, GetParam().typed);
    // The message quotes the title after trimming, so " 1-2 " is reported as 1-2.
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Title " + Properties::trimmed(GetParam().typed) +
                                                    " Contains Illegal Characters"});
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_FALSE(Module1::gDirty);
}

INSTANTIATE_TEST_SUITE_P(Titles, IllegalTitleTest,
                         ::testing::Values(IllegalTitleRow{"FullStop", "A.B"},
                                           IllegalTitleRow{"Minus", " 1-2 "}, IllegalTitleRow{"Caret", "A^"},
                                           IllegalTitleRow{"Control", "A\x01"},
                                           IllegalTitleRow{"TopBitSet", "\xC3\xA9t\xC3\xA9"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PropertiesTest, TwoTitlesRaiseTheSequenceNumberByTwoInDecimal)
{
    ASSERT_TRUE(TestSupport::buildImage(""));
    // The sequence byte counts in decimal digits: 0x98 goes to 0x99 and then wraps to 0x00 rather
    // than 0x9A. The copy at 0x4FA follows it.
    Module1::DiscImg[0x200] = 0x98;
    Module2::SetTitle(2, "ONE");
    EXPECT_EQ(Module1::GetByte(0x200, 0xFF), 0x99);
    Module2::SetTitle(2, "TWO");
    EXPECT_EQ(Module1::GetByte(0x200, 0xFF), 0x00);
    EXPECT_EQ(Module1::GetByte(0x200 + 0x4FA, 0xFF), 0x00);
}

TEST_F(PropertiesTest, AddressesAreStoredLittleEndianAndStamped)
{
    ASSERT_TRUE(TestSupport::buildImage("$.GAME 0 0 100 LWR"));
    // The name is matched ignoring case. Each eight-digit hex text is stored as four bytes, lowest
    // first, so 00001900 becomes 00 19 00 00.
    Module2::SetFileAddr(2, "game", "00001900", "0000801F");
    const int64_t e = Catalogue::entryOffset(2, 0);
    EXPECT_EQ(std::vector<uint8_t>(Module1::DiscImg.begin() + e + 0x0A, Module1::DiscImg.begin() + e + 0x12),
              (std::vector<uint8_t>{0x00, 0x19, 0x00, 0x00, 0x1F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(Module3::Get4Hex(e + 0x0A), "00001900");
    EXPECT_EQ(Module3::Get4Hex(e + 0x0E), "0000801F");
    EXPECT_EQ(Module1::GetByte(e + 0x19, 0xFF), Module1::GetByte(0x200, 0xFF));
    EXPECT_TRUE(Module1::gDirty);
}

TEST_F(PropertiesTest, AddressTextsThatAreNotHexLeaveTheEntryAlone)
{
    ASSERT_TRUE(TestSupport::buildImage("$.GAME 1900 801F 100"));
    const std::vector<uint8_t> before(Module1::DiscImg);
    // Text that is not hex, text of nine digits and a name not in the catalogue are each turned
    // away silently.
    Module2::SetFileAddr(2, "GAME", "XYZ", "0000801F");
    Module2::SetFileAddr(2, "GAME", "00001900", "123456789");
    Module2::SetFileAddr(2, "NOSUCH", "00001900", "0000801F");
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PropertiesTest, AttributesSetAndClearRWAndL)
{
    ASSERT_TRUE(TestSupport::buildImage("$.GAME 0 0 100"));
    const int64_t e = Catalogue::entryOffset(2, 0);
    // Compared with the directory call below, the first flag gives R and the third gives L. The
    // name reads back unchanged, so the attribute letters never show in it.
    Module2::SetFileAttr(2, "GAME", true, false, true);
    EXPECT_EQ(Module4::FileAttr(e), "LR");
    EXPECT_EQ(Module2::GetName(2, 0), "GAME");
    const int sequence = Module1::GetByte(0x200, 0xFF);
    // Setting the same attributes again still counts as an edit: the sequence number rises and the
    // entry is stamped with it.
    Module2::SetFileAttr(2, "GAME", true, false, true);
    EXPECT_EQ(Module4::FileAttr(e), "LR");
    EXPECT_EQ(Module1::GetByte(0x200, 0xFF), sequence + 1);
    EXPECT_EQ(Module1::GetByte(e + 0x19, 0xFF), sequence + 1);
}

TEST_F(PropertiesTest, ADirectorysOwnNameCarriesTheSameAttributes)
{
    ASSERT_TRUE(TestSupport::buildImage("$.GAMES/"));
    const int32_t d = TestSupport::directorySector("$.GAMES");
    // A directory entry also reports D. After the change, the ten name bytes at 0x4CC of the
    // directory's own block match the entry's bytes one for one.
    Module2::SetFileAttr(2, "GAMES", false, false, true);
    const int64_t e = Catalogue::entryOffset(2, 0);
    EXPECT_EQ(Module4::FileAttr(e), "DL");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Module1::GetByte(Catalogue::dirOffset(d) + 0x4CC + i, 0xFF), Module1::GetByte(e + i, 0xFF))
            << i;
    EXPECT_EQ(Module2::GetDirName(d), "GAMES");
}

TEST_F(PropertiesTest, AMissingNameChangesNothing)
{
    ASSERT_TRUE(TestSupport::buildImage("$.GAME 0 0 100"));
    const std::vector<uint8_t> before(Module1::DiscImg);
    Module2::SetFileAttr(2, "NOSUCH", true, true, true);
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_FALSE(Module1::gDirty);
}

TEST_F(PropertiesTest, EditsOfABlockWithoutTheMarkerAreRefused)
{
    ASSERT_TRUE(TestSupport::buildImage("$.DATA 0 0 500"));
    const std::vector<uint8_t> before(Module1::DiscImg);
    // Sector 7 lies inside the contents of DATA. Each of the five edits shows the
    // damaged-directory message once, Rename and Delete also return Refused, and the image stays
    // unchanged.
    Module2::SetTitle(7, "T");
    Module2::SetFileAddr(7, "X", "0", "0");
    Module2::SetFileAttr(7, "X", true, true, true);
    EXPECT_EQ(Module2::RenameFile("Y", "X", 7, false), Engine::Outcome::Refused);
    EXPECT_EQ(Module2::DeleteFile(7, "X", false, false), Engine::Outcome::Refused);
    EXPECT_EQ(ui.messages, std::vector<std::string>(5, "Cannot Change a Damaged Directory"));
    EXPECT_EQ(Module1::DiscImg, before);
}

} // namespace
