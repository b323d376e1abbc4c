/*
 * Tests the catalogue readers and editors on the root of a fresh 160K disc. It covers name
 * encoding and lookup, attribute bits, titles, hex text, the BCD sequence number, the marker
 * check, name order and slot shifting. putEntry writes raw entry bytes, so tests can set up cases
 * such as NUL padding or an attribute bit on a terminator.
 */
#include "tests/engine/enginetest.h"

#include <cstring>

namespace
{

class CatalogueTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // A blank 640-sector disc gives each test an empty root at sector 2.
        Module3::NewDisc(40, 1, 16);
    }
    // Writes raw name bytes and attribute bits into a root slot.
    static void putEntry(int slot, const std::vector<uint8_t> &nameBytes, const std::string &attrs = "",
                         uint32_t start = 7)
    {
        const int64_t e = Catalogue::entryOffset(2, slot);
        for (size_t i = 0; i < nameBytes.size() && i < 10; ++i)
            Module1::putByte(e + static_cast<int64_t>(i), nameBytes[i]);
        // Each letter of attrs sets bit 7 of the name byte at its index in RWLDE, so R marks byte
        // 0 and E byte 4. The bit is ORed onto the name byte already written there.
        const std::string letters = "RWLDE";
        for (char a : attrs)
            Module1::putByte(e + static_cast<int64_t>(letters.find(a)),
                             static_cast<uint8_t>(
                                 Module1::GetByte(e + static_cast<int64_t>(letters.find(a)), 0xFF) | 0x80));
        Module1::writeLE(e + Catalogue::kStart, 3, start);
    }
    static std::vector<uint8_t> encoded(const std::string &name)
    {
        const auto a = Catalogue::encodeName(name);
        return {a.begin(), a.end()};
    }
};

} // namespace

TEST_F(CatalogueTest, NameEncodingEndsShortNamesWithCarriageReturn)
{
    EXPECT_EQ(encoded("ABCDEFGHIJ"),
              (std::vector<uint8_t>{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}));
    // Nine letters leave room for a terminating CR; shorter names are padded with zeros after it.
    EXPECT_EQ(encoded("ABCDEFGHI"), (std::vector<uint8_t>{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 13}));
    EXPECT_EQ(encoded("AB"), (std::vector<uint8_t>{'A', 'B', 13, 0, 0, 0, 0, 0, 0, 0}));
    putEntry(0, encoded("ABCDEFGHIJ"));
    EXPECT_EQ(Module2::GetName(2, 0), "ABCDEFGHIJ");
}

TEST_F(CatalogueTest, LockedTwoLetterNameCarriesTheBitOnItsCarriageReturn)
{
    putEntry(0, encoded("AB"), "LR");
    // L is bit 7 of byte 2, which for AB is the CR, giving 0x8D. Readers must strip the bit before
    // they see the terminator.
    EXPECT_EQ(Module1::GetByte(Catalogue::entryOffset(2, 0) + 2, 0xFF), 0x8D);
    EXPECT_EQ(Module2::GetName(2, 0), "AB");
    // FileAttr lists the set bits in the order E, D, L, W, R.
    EXPECT_EQ(Module4::FileAttr(Catalogue::entryOffset(2, 0)), "LR");
}

TEST_F(CatalogueTest, NulPaddedNameKeepsItsNulsAndIsNotFoundWithoutThem)
{
    putEntry(0, {'A', 'B', 'C', 0, 0, 0, 0, 0, 0, 0});
    // Only CR ends a name, so the seven NULs stay part of it and a lookup of plain ABC misses.
    EXPECT_EQ(Module2::GetName(2, 0), std::string("ABC\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(Module2::GetPos(2, "ABC"), -1);
}

TEST_F(CatalogueTest, FindByNameIgnoresCaseButNotSpaces)
{
    putEntry(0, encoded("ABC"), "", 0x123);
    EXPECT_EQ(Module2::GetPos(2, "abc"), 0);
    // Case is folded, but a trailing space counts as a character.
    EXPECT_EQ(Module2::GetPos(2, "ABC "), -1);
    EXPECT_EQ(Module2::GetSector(2, "abc"), 0x123);
    EXPECT_EQ(Module2::GetSector(2, "XYZ"), -1);
}

TEST_F(CatalogueTest, EmptyDirectoryFindsNothing)
{
    EXPECT_EQ(Module2::GetPos(2, "A"), -1);
    EXPECT_FALSE(Module6::DirectoryContainsDirectories(2));
    EXPECT_FALSE(Catalogue::directoryFull(2));
}

TEST_F(CatalogueTest, FullDirectoryScansAllSlots)
{
    // 47 entries fill every slot of the directory.
    for (int i = 0; i < 47; ++i)
        putEntry(i, encoded(std::string("F").append(std::to_string(100 + i))));
    EXPECT_TRUE(Catalogue::directoryFull(2));
    EXPECT_EQ(Module2::GetPos(2, "MISSING"), -1);
    EXPECT_EQ(Module2::GetPos(2, "F146"), 46);
    EXPECT_FALSE(Module6::DirectoryContainsDirectories(2));
    // Bit 7 of byte 3 is the D attribute, which makes slot 46 a subdirectory.
    putEntry(46, encoded("F146"), "D");
    EXPECT_TRUE(Module6::DirectoryContainsDirectories(2));
}

TEST_F(CatalogueTest, DirectoryNameAndTitle)
{
    const int64_t d = Catalogue::dirOffset(2);
    for (int i = 0; i < 10; ++i)
        Module1::putByte(d + Catalogue::kOwnName + i, 0);
    EXPECT_EQ(Module2::GetDirName(2), "$");
    Module3::NewDisc(40, 1, 16);
    const std::string t = "  Games  \r";
    for (size_t i = 0; i < t.size(); ++i)
        Module1::putByte(d + Catalogue::kTitle + static_cast<int64_t>(i), static_cast<uint8_t>(t[i]));
    // The title ends at the CR and loses its surrounding spaces.
    EXPECT_EQ(Module2::GetTitle(2), "Games");
    const std::string full = "0123456789012345678";
    for (size_t i = 0; i < full.size(); ++i)
        Module1::putByte(d + Catalogue::kTitle + static_cast<int64_t>(i),
                         static_cast<uint8_t>(full[i] | 0x80));
    // A title filling all 19 bytes needs no terminator, and bit 7 is stripped from each byte.
    EXPECT_EQ(Module2::GetTitle(2), full);
    // Another directory with an empty own-name field has an empty name.
    Module1::putByte(Catalogue::dirOffset(7) + Catalogue::kOwnName, 13);
    EXPECT_EQ(Module2::GetDirName(7), "");
}

TEST_F(CatalogueTest, HexAndAttributeTexts)
{
    const int64_t e = Catalogue::entryOffset(2, 0);
    Module1::writeLE(e + Catalogue::kLoad, 4, 0x00001900);
    Module1::putByte(e + Catalogue::kSequence, 0x0A);
    Module1::writeLE(e + Catalogue::kStart, 3, 0x0123AB);
    // Multi-byte fields are read low byte first and shown most significant digit first.
    EXPECT_EQ(Module3::Get4Hex(e + Catalogue::kLoad), "00001900");
    EXPECT_EQ(Module3::Get1Hex(e + Catalogue::kSequence), "0A");
    EXPECT_EQ(Module3::Get3Hex(e + Catalogue::kStart), "0123AB");
    EXPECT_EQ(Module4::FileAttr(e), "");
    putEntry(0, encoded("X"), "RWLDE");
    EXPECT_EQ(Module4::FileAttr(e), "EDLWR");
    putEntry(1, encoded("Y"), "RWD");
    EXPECT_EQ(Module4::FileAttr(Catalogue::entryOffset(2, 1)), "DWR");
}

TEST_F(CatalogueTest, MyStringRepeats)
{
    // A zero or negative count gives an empty string.
    EXPECT_EQ(Module2::MyString(0, "ab"), "");
    EXPECT_EQ(Module2::MyString(-2, "ab"), "");
    EXPECT_EQ(Module2::MyString(3, "ab"), "ababab");
}

TEST_F(CatalogueTest, SequenceBumpStepsInBcd)
{
    const struct {
        uint8_t before, after;
    } cases[] = {{0x99, 0x00}, {0x19, 0x20}, {0x09, 0x10}, {0x3C, 0x43}, {0x01, 0x02}};
    for (const auto &c : cases) {
        Module1::gDirty = false;
        Module1::putByte(0x200, c.before);
        EXPECT_EQ(Catalogue::sequenceBump(2), c.after) << int(c.before);
        EXPECT_EQ(Module1::GetByte(0x200, 0xFF), c.after);
        EXPECT_EQ(Module1::GetByte(0x200 + Catalogue::kSequenceCopy, 0xFF), c.after);
        EXPECT_TRUE(Module1::gDirty);
    }
}

TEST_F(CatalogueTest, MarkerTestReadsOnlyTheFirstCopy)
{
    EXPECT_TRUE(Catalogue::markerTest(2));
    Module1::putByte(0x202, 'x');
    EXPECT_FALSE(Catalogue::markerTest(2));
    // A block that would run past the image is no directory.
    EXPECT_FALSE(Catalogue::markerTest(639));
}

TEST_F(CatalogueTest, NameOrderAndSortedPosition)
{
    EXPECT_LT(Catalogue::compareNames("abc", "ABD"), 0);
    EXPECT_EQ(Catalogue::compareNames("abc", "ABC"), 0);
    // Comparison ignores case and puts a prefix before the longer name.
    EXPECT_LT(Catalogue::compareNames("AB", "ABC"), 0);
    EXPECT_GT(Catalogue::compareNames("B", "a"), 0);
    putEntry(0, encoded("APPLE"));
    putEntry(1, encoded("cherry"));
    // sortedPosition gives the slot a new name would take among the existing entries in name
    // order.
    EXPECT_EQ(Catalogue::sortedPosition(2, "banana"), 1);
    EXPECT_EQ(Catalogue::sortedPosition(2, "ZEBRA"), 2);
    EXPECT_EQ(Catalogue::sortedPosition(2, "AAA"), 0);
}

TEST_F(CatalogueTest, OpeningAndClosingSlotsShiftEntries)
{
    putEntry(0, encoded("A"));
    putEntry(1, encoded("C"));
    // openSlot moves the entries from the slot onward down one place, freeing it for the new
    // entry.
    Catalogue::openSlot(2, 1);
    putEntry(1, encoded("B"));
    EXPECT_EQ(Module2::GetName(2, 0), "A");
    EXPECT_EQ(Module2::GetName(2, 1), "B");
    EXPECT_EQ(Module2::GetName(2, 2), "C");
    Catalogue::closeSlot(2, 0);
    EXPECT_EQ(Module2::GetName(2, 0), "B");
    EXPECT_EQ(Module2::GetName(2, 1), "C");
    EXPECT_TRUE(Catalogue::unusedSlot(2, 2));
    // closeSlot moves later entries up and zeroes all 26 bytes of the last slot, 46.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(Module1::GetByte(Catalogue::entryOffset(2, 46) + i, 0xFF), 0);
}

TEST_F(CatalogueTest, SectorCountOfASize)
{
    // Sizes round up to whole 256-byte sectors, with a minimum of one for an empty file.
    EXPECT_EQ(Catalogue::sectorsFor(0), 1);
    EXPECT_EQ(Catalogue::sectorsFor(1), 1);
    EXPECT_EQ(Catalogue::sectorsFor(256), 1);
    EXPECT_EQ(Catalogue::sectorsFor(257), 2);
}
