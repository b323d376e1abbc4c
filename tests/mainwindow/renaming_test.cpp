// Naming in place: File > Rename File in the file list, Directory > Rename Directory in the tree,
// the end of the edit by Return, Escape or the row going away, and the list's focused row.

#include "edittest.h"

#include <QHeaderView>
#include <QPointer>

namespace
{

using Strings = std::vector<std::string>;
using Renaming = EditWindowTest;

// One row of the file-rename table: the catalogue lines to open, the row to select, the text typed
// and the key that ends the edit, the Delete Locked Files option, then the engine messages and
// list names expected afterwards.
struct FileRename {
    const char *name;
    // PrintTo gives gtest the row's name to print, so a failing case is shown by that name rather
    // than by its raw fields.
    friend void PrintTo(const FileRename &row, std::ostream *out) { *out << row.name; }
    const char *lines;
    const char *target;
    const char *typed;
    Qt::Key key;
    bool deleteLocked;
    Strings messages;
    QStringList listed; // the list after the command's relisting
};

class RenameFile : public EditWindowTest, public ::testing::WithParamInterface<FileRename>
{
};

// Triggering the command records the selected name in gOldString and leaves gDone false. The key
// typed into the list's editor ends the edit and sets gDone. After that the list has been
// relisted, row 0 is the focused row, no editor remains and the disc still checks as consistent.
TEST_P(RenameFile, CommitsThroughTheCatalogueAndRelists)
{
    const FileRename &c = GetParam();
    openWith(c.lines);
    item("OptionsDeleteLockedFiles")->setChecked(c.deleteLocked);
    selectRows({c.target});
    item("FileRenameFile")->trigger();
    EXPECT_EQ(Module1::gOldString, c.target);
    EXPECT_FALSE(Module1::gDone);
    typeInto(w->lvwDB, c.typed, c.key);
    EXPECT_TRUE(Module1::gDone);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(listNames(), c.listed);
    EXPECT_EQ(Module1::mSelectedItem, 0);
    EXPECT_EQ(editor(w->lvwDB), nullptr);
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

// "Unchanged" (ELITE) and "OtherCase" (elite) both report the name as already existing, so the
// name check ignores case. "LongerThanTen" turns ABCDEFGHIJKL into ABCDEFGHIJ. "Empty" and
// "Escape" keep ELITE with no message. A locked file is refused unless Delete Locked Files is
// checked.
INSTANTIATE_TEST_SUITE_P(
    Renaming, RenameFile,
    ::testing::Values(
        FileRename{"NewName",
                   "$.ELITE 0 0 10\n$.ZAP 0 0 10",
                   "ELITE",
                   "ARCADE",
                   Qt::Key_Return,
                   false,
                   {},
                   {"ARCADE", "ZAP"}},
        FileRename{"Escape", "$.ELITE 0 0 10", "ELITE", "ARCADE", Qt::Key_Escape, false, {}, {"ELITE"}},
        FileRename{"Unchanged",
                   "$.ELITE 0 0 10",
                   "ELITE",
                   "ELITE",
                   Qt::Key_Return,
                   false,
                   {"ELITE Already Exists"},
                   {"ELITE"}},
        FileRename{"OtherCase",
                   "$.ELITE 0 0 10",
                   "ELITE",
                   "elite",
                   Qt::Key_Return,
                   false,
                   {"elite Already Exists"},
                   {"ELITE"}},
        FileRename{"LockedOptionOff",
                   "$.ELITE 0 0 10 LWR",
                   "ELITE",
                   "ARCADE",
                   Qt::Key_Return,
                   false,
                   {"Cannot Rename Locked File : ELITE"},
                   {"ELITE"}},
        FileRename{
            "LockedOptionOn", "$.ELITE 0 0 10 LWR", "ELITE", "ARCADE", Qt::Key_Return, true, {}, {"ARCADE"}},
        FileRename{"IllegalCharacter",
                   "$.ELITE 0 0 10",
                   "ELITE",
                   "A:B",
                   Qt::Key_Return,
                   false,
                   {"File A:B Contains Illegal Characters"},
                   {"ELITE"}},
        FileRename{"Empty", "$.ELITE 0 0 10", "ELITE", "", Qt::Key_Return, false, {}, {"ELITE"}},
        FileRename{"LongerThanTen",
                   "$.ELITE 0 0 10",
                   "ELITE",
                   "ABCDEFGHIJKL",
                   Qt::Key_Return,
                   false,
                   {},
                   {"ABCDEFGHIJ"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Renaming a directory from the list also renames its row in the tree. The name stored in the
// directory's own sector changes too, and that sector is found through the new path $.ARCADE.
TEST_F(Renaming, ADirectoryRowRenamedInTheListRenamesItsTreeRow)
{
    openWith("$.GAMES/\n$.GAMES.ELITE 0 0 10\n$.TOOLS/");
    selectRows({"GAMES"});
    item("FileRenameFile")->trigger();
    typeInto(w->lvwDB, "ARCADE");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(listNames(), (QStringList{"ARCADE", "TOOLS"}));
    EXPECT_EQ(treeNames(), (QStringList{"$", "ARCADE", "TOOLS"}));
    EXPECT_EQ(Module2::GetDirName(TestSupport::directorySector("$.ARCADE")), "ARCADE");
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

// Renaming a file to GAMES2 beside the directory GAMES leaves the tree unchanged. The relisted
// list shows GAMES before GAMES2.
TEST_F(Renaming, AFileRowRenamedTouchesNoTreeRow)
{
    openWith("$.GAMES/\n$.ELITE 0 0 10");
    selectRows({"ELITE"});
    item("FileRenameFile")->trigger();
    typeInto(w->lvwDB, "GAMES2");
    EXPECT_EQ(treeNames(), (QStringList{"$", "GAMES"}));
    EXPECT_EQ(listNames(), (QStringList{"GAMES", "GAMES2"}));
}

// Rename Directory is triggered twice before anything is typed, yet only one commit follows and no
// message is shown. The catalogue at sector 2 then holds ARCADE in place of GAMES.
TEST_F(Renaming, ASecondRenameWhileOneIsOpenCommitsOnce)
{
    openWith("$.GAMES/\n$.ZAP 0 0 10");
    listDirectory("$.GAMES");
    item("DirectoryRenameDirectory")->trigger();
    item("DirectoryRenameDirectory")->trigger();
    typeInto(w->tvwDB, "ARCADE");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(treeNames(), (QStringList{"$", "ARCADE"}));
    EXPECT_EQ(catalogue(2), (Strings{"ARCADE", "ZAP"}));
}

// gDone is set true beforehand, so the final check shows that the command on an empty list started
// no edit and left the flag as it was.
TEST_F(Renaming, RenameFileWithAnEmptyListOpensNoEditor)
{
    openWith("");
    Module1::gDone = true;
    item("FileRenameFile")->trigger();
    EXPECT_EQ(editor(w->lvwDB), nullptr);
    EXPECT_TRUE(Module1::gDone);
}

// One row of the directory-rename table: the text typed, the key that ends the edit, the expected
// messages, the tree cell's text afterwards and the parent's entries afterwards.
struct DirectoryRename {
    const char *name;
    friend void PrintTo(const DirectoryRename &row, std::ostream *out) { *out << row.name; }
    const char *typed;
    Qt::Key key;
    Strings messages;
    const char *cell;  // the tree row's text afterwards
    Strings catalogue; // the parent's entries afterwards
};

class RenameDirectory : public EditWindowTest, public ::testing::WithParamInterface<DirectoryRename>
{
};

// The list shows $.SUB.GAMES while the tree row GAMES is edited. The commit lands in the catalogue
// of the parent $.SUB, found by that directory's sector, and the list is not relisted.
TEST_P(RenameDirectory, CommitsInTheParentTheRowNames)
{
    const DirectoryRename &c = GetParam();
    openWith("$.SUB.GAMES.ELITE 0 0 10\n$.SUB.KEEP 0 0 10");
    listDirectory("$.SUB.GAMES");
    item("DirectoryRenameDirectory")->trigger();
    EXPECT_EQ(Module1::gOldString, "GAMES");
    typeInto(w->tvwDB, c.typed, c.key);
    EXPECT_TRUE(Module1::gDone);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(w->tvwDB->currentItem()->text(0), c.cell);
    EXPECT_EQ(catalogue(TestSupport::directorySector("$.SUB")), c.catalogue);
    // Nothing is relisted: the list still shows the directory's own entries.
    EXPECT_EQ(listNames(), QStringList{"ELITE"});
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

// In "TypedAsShown", the tree cell keeps " ARCADE" with its leading space while the parent's
// catalogue holds ARCADE. An empty name, Escape, or the taken name KEEP all leave GAMES in place,
// and only KEEP adds a message.
INSTANTIATE_TEST_SUITE_P(
    Renaming, RenameDirectory,
    ::testing::Values(
        DirectoryRename{"NewName", "ARCADE", Qt::Key_Return, {}, "ARCADE", {"ARCADE", "KEEP"}},
        DirectoryRename{"TypedAsShown", " ARCADE", Qt::Key_Return, {}, " ARCADE", {"ARCADE", "KEEP"}},
        DirectoryRename{"Empty", "", Qt::Key_Return, {}, "GAMES", {"GAMES", "KEEP"}},
        DirectoryRename{"Taken", "KEEP", Qt::Key_Return, {"KEEP Already Exists"}, "GAMES", {"GAMES", "KEEP"}},
        DirectoryRename{"Escape", "ARCADE", Qt::Key_Escape, {}, "GAMES", {"GAMES", "KEEP"}}),
    [](const auto &info) { return std::string(info.param.name); });

// With the root as the current tree row, Rename Directory opens no editor on the tree.
TEST_F(Renaming, TheRootIsNeverRenamedInPlace)
{
    openWith("$.SUB/");
    item("DirectoryRenameDirectory")->trigger();
    EXPECT_EQ(editor(w->tvwDB), nullptr);
}

// The list editor holds ARCADE when the SUB tree row is clicked. The edit commits first, so the
// catalogue at sector 2 reads ARCADE, SUB and no message appears.
TEST_F(Renaming, AClickOnATreeRowCommitsTheEditBeforeListingThatDirectory)
{
    openWith("$.ELITE 0 0 10\n$.SUB.F 0 0 10");
    selectRows({"ELITE"});
    item("FileRenameFile")->trigger();
    QLineEdit *edit = editor(w->lvwDB);
    ASSERT_NE(edit, nullptr);
    edit->setText("ARCADE");
    const QRect sub = w->tvwDB->visualItemRect(treeRowNamed("SUB"));
    QTest::mouseClick(w->tvwDB->viewport(), Qt::LeftButton, {}, sub.center());
    settle();
    EXPECT_TRUE(Module1::gDone);
    EXPECT_EQ(catalogue(2), (Strings{"ARCADE", "SUB"}));
    EXPECT_TRUE(messages.empty());
}

// GetRootTitles relists while the editor is open. The edit ends with gDone set, but the catalogue
// keeps ELITE and no message is given.
TEST_F(Renaming, ARelistDuringTheEditEndsItWithoutARename)
{
    openWith("$.ELITE 0 0 10");
    selectRows({"ELITE"});
    item("FileRenameFile")->trigger();
    editor(w->lvwDB)->setText("ARCADE");
    w->GetRootTitles();
    settle();
    EXPECT_TRUE(Module1::gDone);
    EXPECT_EQ(catalogue(2), Strings{"ELITE"});
    EXPECT_TRUE(messages.empty());
}

// Deleting the window in the middle of a directory edit still sets gDone once settle() has run the
// queued events.
TEST_F(Renaming, ClosingTheWindowDuringTheEditEndsIt)
{
    openWith("$.SUB/");
    listDirectory("$.SUB");
    item("DirectoryRenameDirectory")->trigger();
    ASSERT_FALSE(Module1::gDone);
    delete w;
    w = nullptr;
    settle();
    EXPECT_TRUE(Module1::gDone);
}

// Closing the window commits the typed ARCADE to the catalogue. The save offer is the only
// question asked.
TEST_F(Renaming, QuittingDuringTheEditCommitsTheTypedNameBeforeTheSaveOffer)
{
    openWith("$.ELITE 0 0 10");
    selectRows({"ELITE"});
    item("FileRenameFile")->trigger();
    editor(w->lvwDB)->setText("ARCADE");
    w->close();
    settle();
    EXPECT_TRUE(Module1::gDone);
    EXPECT_EQ(catalogue(2), Strings{"ARCADE"});
    EXPECT_EQ(questions, QStringList{"Save your changes now ? | Changes will be lost"});
}

// Row 2 is clicked in the column at header section 4, not in the name column, and the focused row
// still becomes 2. Pressing Up afterwards moves only the selection.
TEST_F(Renaming, AClickInAnyColumnFocusesThatRow)
{
    openWith("$.A 0 0 10\n$.B 0 0 10\n$.C 0 0 10");
    ASSERT_EQ(Module1::mSelectedItem, 0);
    const QRect cell = w->lvwDB->visualItemRect(w->lvwDB->topLevelItem(2));
    // x sits two pixels inside section 4's left edge, so the click falls within that column.
    const int x = w->lvwDB->header()->sectionPosition(4) + 2;
    QTest::mouseClick(w->lvwDB->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
    EXPECT_EQ(Module1::mSelectedItem, 2);
    // Moving the selection with the keyboard leaves the focused row where it was.
    QTest::keyClick(w->lvwDB, Qt::Key_Up);
    EXPECT_EQ(Module1::mSelectedItem, 2);
}

} // namespace
