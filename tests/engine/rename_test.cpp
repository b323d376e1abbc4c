/*
 * Checks Module2::RenameFile, which takes the new name, the old name, the directory sector and a
 * force flag. The tests cover the accepted forms of a new name, each refusal with its message or
 * silence, forcing past a lock, and renaming a directory. A successful rename keeps the entry's
 * other fields, moves it to its place in name order and stamps it with the current sequence
 * number. For a directory it also rewrites the name held in the directory's own block.
 */
#include "tests/engine/edittest.h"

namespace
{

class RenameTest : public EditTest
{
};

std::vector<uint8_t> bytesAt(int64_t offset, int count)
{
    // Copies the bytes straight from the image vector rather than through GetByte.
    return {Module1::DiscImg.begin() + offset, Module1::DiscImg.begin() + offset + count};
}

TEST_F(RenameTest, MovesTheEntryToItsPlaceInNameOrderWithANewSequenceNumber)
{
    ASSERT_TRUE(TestSupport::buildImage("$.APPLE 0 0 1\n$.MANGO 0 0 1\n$.ZEBRA 1900 801F 345"));
    // Bytes 10 to 24 of ZEBRA's entry are saved to compare after the move: everything after the
    // ten name bytes, up to the stamp at 0x19.
    const std::vector<uint8_t> fields = bytesAt(Catalogue::entryOffset(2, 2) + 10, 15);
    // The old name is matched ignoring case. BANANA sorts between APPLE and MANGO, so the entry
    // moves from slot 2 to slot 1.
    EXPECT_EQ(Module2::RenameFile("BANANA", "zebra", 2, false), Engine::Outcome::Done);
    EXPECT_EQ(catalogueNames(2), (std::vector<std::string>{"APPLE", "BANANA", "MANGO"}));
    const int64_t e = Catalogue::entryOffset(2, 1);
    EXPECT_EQ(bytesAt(e + 10, 15), fields);
    EXPECT_EQ(Module1::GetByte(e + 0x19, 0xFF), Module1::GetByte(0x200, 0xFF));
    EXPECT_EQ(Module4::FileAttr(e), "WR");
    EXPECT_TRUE(Module1::gDirty);
    EXPECT_TRUE(ui.messages.empty());
}

struct AcceptedRow {
    const char *name;
    const char *typed;
    const char *stored;
};

class RenameAcceptedTest : public EditTest, public ::testing::WithParamInterface<AcceptedRow>
{
};

TEST_P(RenameAcceptedTest, StoresTheTrimmedAndCutName)
{
    ASSERT_TRUE(TestSupport::buildImage("$.OLD 0 0 1"));
    EXPECT_EQ(Module2::RenameFile(GetParam().typed, "OLD", 2, false), Engine::Outcome::Done);
    EXPECT_EQ(Module2::GetName(2, 0), GetParam().stored);
    EXPECT_TRUE(ui.messages.empty());
}

// Spaces around the name are trimmed and it is cut to ten. Unlike in titles, a full stop is legal
// here, and so is the delete byte 0x7F.
INSTANTIATE_TEST_SUITE_P(Names, RenameAcceptedTest,
                         ::testing::Values(AcceptedRow{"Plain", "NEWNAME", "NEWNAME"},
                                           AcceptedRow{"Trimmed", "  NEWNAME  ", "NEWNAME"},
                                           AcceptedRow{"CutToTen", "ABCDEFGHIJKLMN", "ABCDEFGHIJ"},
                                           AcceptedRow{"FullStop", "A.B", "A.B"},
                                           AcceptedRow{"Delete", "A\x7F", "A\x7F"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each row holds the typed new name, the existing root name to rename and the message expected.
struct RefusalRow {
    const char *name;
    const char *typed;
    const char *old;
    const char *message; // "" for a silent refusal
};

class RenameRefusalTest : public EditTest, public ::testing::WithParamInterface<RefusalRow>
{
};

TEST_P(RenameRefusalTest, ShowsItsMessageAndChangesNothing)
{
    const RefusalRow row = GetParam();
    ASSERT_TRUE(
        TestSupport::buildImage("$.GAMES/\n$.LIB/ LWR\n$.FILE 0 0 1\n$.SAFE 0 0 1 LR\n$.ABCDEFGHIJ 0 0 1"));
    const std::vector<uint8_t> before(Module1::DiscImg);
    EXPECT_EQ(Module2::RenameFile(row.typed, row.old, 2, false), Engine::Outcome::Refused);
    if (*row.message)
        EXPECT_EQ(ui.messages, std::vector<std::string>{row.message});
    else
        EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_FALSE(Module1::gDirty);
}

// The rows show the order of the checks. A missing old name is refused silently, and a lock is
// checked before the new name's existence. The locked-directory message echoes the old name as
// typed. Existence ignores case, applies after the cut to ten and includes the entry's own name.
// Space, minus, dollar, tab and top-bit bytes are illegal, and the illegal-character message
// quotes the name cut to ten. A name of only spaces is empty once trimmed.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RenameRefusalTest,
    ::testing::Values(RefusalRow{"MissingOldName", "NEW", "NOSUCH", ""},
                      RefusalRow{"LockedFile", "NEW", "SAFE", "Cannot Rename Locked File : SAFE"},
                      RefusalRow{"LockedDirectory", "NEW", "lib", "Cannot Rename Locked Directory : lib"},
                      RefusalRow{"LockBeforeExisting", "FILE", "SAFE", "Cannot Rename Locked File : SAFE"},
                      RefusalRow{"CaseOnly", "games", "GAMES", "games Already Exists"},
                      RefusalRow{"OwnName", "FILE", "FILE", "FILE Already Exists"},
                      RefusalRow{"ExistsOnceCut", "ABCDEFGHIJKLMN", "FILE", "ABCDEFGHIJ Already Exists"},
                      RefusalRow{"ExistingBeforeIllegal", "FILE", "GAMES", "FILE Already Exists"},
                      RefusalRow{"Space", "A B", "FILE", "File A B Contains Illegal Characters"},
                      RefusalRow{"Minus", "A-B", "FILE", "File A-B Contains Illegal Characters"},
                      RefusalRow{"Dollar", "A$B", "FILE", "File A$B Contains Illegal Characters"},
                      RefusalRow{"Tab", "A\tB", "FILE", "File A\tB Contains Illegal Characters"},
                      RefusalRow{"TopBitSet", "A\xC3\xA9", "FILE",
                                 "File A\xC3\xA9 Contains Illegal Characters"},
                      RefusalRow{"IllegalQuotedCut", "ABCDEFGH:IJKL", "FILE",
                                 "File ABCDEFGH:I Contains Illegal Characters"},
                      RefusalRow{"OnlySpaces", "   ", "FILE", "File Name Cannot Be Empty"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RenameTest, ForceRenamesALockedEntryAndKeepsItsAttributes)
{
    ASSERT_TRUE(TestSupport::buildImage("$.SAFE 0 0 1 LR"));
    // Force lets the rename go past the lock, and the attributes move with the entry.
    EXPECT_EQ(Module2::RenameFile("AB", "SAFE", 2, true), Engine::Outcome::Done);
    const int64_t e = Catalogue::entryOffset(2, 0);
    EXPECT_EQ(Module2::GetName(2, 0), "AB");
    EXPECT_EQ(Module4::FileAttr(e), "LR");
    EXPECT_EQ(Module1::GetByte(e + 2, 0xFF), 0x8D); // the lock rides on the CR now
}

TEST_F(RenameTest, SucceedsInAFullDirectory)
{
    std::string lines;
    for (int i = 0; i < 47; ++i)
        lines += "$.F" + std::to_string(100 + i) + " 0 0 0\n";
    ASSERT_TRUE(TestSupport::buildImage(lines));
    // A rename needs no new slot, so a full directory is no obstacle. A moves to slot 0 and every
    // other entry shifts down one place, which puts F145 in slot 46.
    EXPECT_EQ(Module2::RenameFile("A", "F146", 2, false), Engine::Outcome::Done);
    EXPECT_EQ(Module2::GetName(2, 0), "A");
    EXPECT_EQ(Module2::GetName(2, 46), "F145");
}

TEST_F(RenameTest, ADirectoryTakesItsNewNameIntoItsOwnBlock)
{
    // Building a file inside GAMES creates that directory, and the support code finds its block
    // sector by path.
    ASSERT_TRUE(TestSupport::buildImage("$.GAMES.ELITE 0 0 100"));
    const int32_t d = TestSupport::directorySector("$.GAMES");
    EXPECT_EQ(Module2::RenameFile("PLAY", "GAMES", 2, false), Engine::Outcome::Done);
    // The block's name field takes PLAY with top bits on three letters and a CR. The title below
    // keeps GAMES, and the path $.PLAY now leads to the same sector.
    EXPECT_EQ(bytesAt(Catalogue::dirOffset(d) + 0x4CC, 10),
              (std::vector<uint8_t>{'P' | 0x80, 'L' | 0x80, 'A', 'Y' | 0x80, 0x0D, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Module2::GetDirName(d), "PLAY");
    EXPECT_EQ(Module2::GetTitle(d), "GAMES");
    EXPECT_EQ(TestSupport::directorySector("$.PLAY"), d);
}

} // namespace
