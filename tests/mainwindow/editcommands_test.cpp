// The catalogue edit and property commands of the main window, run from their menu items on images
// built from text lines: deletions, New Directory, titles, addresses, attributes, the boot option,
// compaction and the option marks.

#include "edittest.h"
#include "mainwindow/frmaddr.h"
#include "mainwindow/frmattr.h"
#include "mainwindow/frmboot.h"
#include "mainwindow/frmtitle.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace
{

using Strings = std::vector<std::string>;
using EditCommands = EditWindowTest;

using TestSupport::fragmentedLines;
using TestSupport::punchHoles;

// Returns every file on the image except those whose path starts with prefix. The compaction test
// uses it to check that files outside the directory being emptied keep their exact bytes.
std::map<std::string, std::vector<uint8_t>> filesOutside(const std::string &prefix)
{
    auto files = TestSupport::allFiles();
    // rfind(prefix, 0) == 0 is a starts-with test. With "$.X." it drops $.X's own files but keeps
    // a sibling such as $.XY.
    std::erase_if(files, [&prefix](const auto &f) { return f.first.rfind(prefix, 0) == 0; });
    return files;
}

// --- Delete File ---------------------------------------------------------------------------------

struct LockedRow {
    // Used as the instance's test-name suffix through the generator lambda, and printed by PrintTo
    // when a case fails.
    const char *name;
    friend void PrintTo(const LockedRow &row, std::ostream *out) { *out << row.name; }
    // The checked state given to OptionsDeleteLockedFiles before the rows are deleted.
    bool deleteLocked;
    // The message boxes expected, in order; an empty list means the deletion ran without a
    // refusal.
    Strings messages;
    // The names expected in the list afterwards; an empty list also means no row is selected.
    QStringList left;
};

class DeleteLockedRows : public EditWindowTest, public ::testing::WithParamInterface<LockedRow>
{
};

// A and C are plain files and B is locked (LWR). With the option off, A is deleted, B is refused
// and the run stops, so C survives. The result is one message and the rows B and C. With the
// option on, all three go.
TEST_P(DeleteLockedRows, DeletesSelectedRowsInOrderUpToTheFirstRefusal)
{
    openWith("$.A 0 0 100\n$.B 0 0 100 LWR\n$.C 0 0 100");
    item("OptionsDeleteLockedFiles")->setChecked(GetParam().deleteLocked);
    selectRows({"A", "B", "C"});
    item("FileDeleteFile")->trigger();
    EXPECT_EQ(messages, GetParam().messages);
    EXPECT_EQ(listNames(), GetParam().left);
    // While rows remain, the first one is selected (index 0); an emptied list leaves mSelectedItem
    // at -1.
    EXPECT_EQ(Module1::mSelectedItem, GetParam().left.isEmpty() ? -1 : 0);
    // A is deleted in both cases, so the image is always dirty and the title bar carries the
    // trailing "*".
    EXPECT_TRUE(w->windowTitle().endsWith("*"));
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

INSTANTIATE_TEST_SUITE_P(
    EditCommands, DeleteLockedRows,
    ::testing::Values(LockedRow{"OptionOff", false, {"Cannot Delete Locked File : B"}, {"B", "C"}},
                      LockedRow{"OptionOn", true, {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// "$.SUB/" makes an empty directory, so listing it leaves no row to act on and no selection.
TEST_F(EditCommands, DeleteFileWithAnEmptyListDoesNothingAtAll)
{
    openWith("$.SUB/");
    listDirectory("$.SUB");
    ASSERT_EQ(Module1::mSelectedItem, -1);
    // The image is marked dirty but the title bar is left as it is. Comparing the title afterwards
    // therefore shows the command did not redraw the window.
    Module1::gDirty = true;
    const QString title = w->windowTitle();
    item("FileDeleteFile")->trigger();
    EXPECT_EQ(w->windowTitle(), title); // not even relisted
    EXPECT_EQ(catalogue(2), Strings{"SUB"});
}

TEST_F(EditCommands, ADirectoryRowWithEntriesGoesOnlyWithTheNonEmptyOption)
{
    openWith("$.SUB.GAMES.ELITE 0 0 100\n$.SUB.F 0 0 10");
    listDirectory("$.SUB");
    // With the option off, GAMES holds ELITE, so the delete is refused and the user stays in $.SUB
    // with both rows shown.
    item("OptionsDeleteNonEmptyDirectories")->setChecked(false);
    selectRows({"GAMES"});
    item("FileDeleteFile")->trigger();
    EXPECT_EQ(messages, Strings{"Cannot Delete Non Empty Directory : GAMES"});
    EXPECT_EQ(Module1::mSelectedNode, TestSupport::directorySector("$.SUB"));
    EXPECT_EQ(listNames(), (QStringList{"F", "GAMES"}));

    item("OptionsDeleteNonEmptyDirectories")->setChecked(true);
    selectRows({"GAMES"});
    item("FileDeleteFile")->trigger();
    // Still one message, so the second attempt, with the option on, was not refused.
    EXPECT_EQ(messages.size(), 1u);
    // The tree is rebuilt and the root listed, although the rows came from $.SUB's listing.
    EXPECT_EQ(Module1::mSelectedNode, 2);
    EXPECT_EQ(listNames(), QStringList{"SUB"});
    EXPECT_EQ(treeNames(), (QStringList{"$", "SUB"}));
    // Only GAMES went; F, which was not selected, stays in $.SUB.
    EXPECT_EQ(catalogue(TestSupport::directorySector("$.SUB")), Strings{"F"});
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

TEST_F(EditCommands, ARecursiveDeletionRefusedPartWayLeavesNoRowOfWhatWent)
{
    // GAMES.A goes before the locked file in GAMES.B stops the deletion: A's tree row must not stay
    // behind pointing at freed sectors, and the user stays in $.SUB.
    openWith("$.SUB.GAMES.A/\n$.SUB.GAMES.B.L 0 0 10 LWR");
    item("OptionsDeleteLockedFiles")->setChecked(false);
    item("OptionsDeleteNonEmptyDirectories")->setChecked(true);
    listDirectory("$.SUB");
    selectRows({"GAMES"});
    item("FileDeleteFile")->trigger();
    EXPECT_EQ(messages, Strings{"Cannot Delete Locked File : L"});
    // B stays in the tree because it still holds the locked L, while GAMES.A, deleted before the
    // refusal, has no row left.
    EXPECT_EQ(treeNames(), (QStringList{"$", "SUB", "GAMES", "B"}));
    EXPECT_EQ(Module1::mSelectedNode, TestSupport::directorySector("$.SUB"));
    EXPECT_EQ(w->tvwDB->currentItem()->text(0), "SUB");
    EXPECT_EQ(listNames(), QStringList{"GAMES"});
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

TEST_F(EditCommands, DeleteFileGoesByWhatTheCatalogueHoldsNotByAStaleRow)
{
    openWith("$.X/\n$.K 0 0 10");
    // The row still shows the directory X; the disc now holds a file X instead.
    ASSERT_EQ(Module2::DeleteFile(2, "X", true, false), Engine::Outcome::Done);
    // The new X is a 300-byte file. An empty message list below shows the deletion took it as the
    // file the catalogue now holds.
    ASSERT_TRUE(TestSupport::addEntries("$.X 0 0 300"));
    selectRows({"X"});
    item("FileDeleteFile")->trigger();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(catalogue(2), Strings{"K"});
    EXPECT_EQ(listNames(), QStringList{"K"});
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

TEST_F(EditCommands, AFileAndADirectoryRowRebuildTheTreeOnceAndListTheRoot)
{
    openWith("$.SUB.DIR/\n$.SUB.FILE 0 0 10\n$.SUB.KEEP 0 0 10");
    listDirectory("$.SUB");
    selectRows({"DIR", "FILE"});
    item("FileDeleteFile")->trigger();
    EXPECT_TRUE(messages.empty());
    // Deleting a directory row switches the view to the root (the sector catalogue(2) reads), even
    // though the rows were taken from $.SUB.
    EXPECT_EQ(Module1::mSelectedNode, 2);
    EXPECT_EQ(catalogue(TestSupport::directorySector("$.SUB")), Strings{"KEEP"});
    // DIR is gone from the rebuilt tree; SUB remains with only the file KEEP.
    EXPECT_EQ(treeNames(), (QStringList{"$", "SUB"}));
}

TEST_F(EditCommands, ACompactionDuringTheDeletionsKeepsTheListedDirectory)
{
    // The fourth release fills the map, so the disc is compacted mid-way and $.X moves down: the
    // rest are deleted where it now stands, and the rebuilt tree and the list follow it.
    openWith(fragmentedLines(77, 10));
    punchHoles(77);
    // The test relies on exactly 78 free-space entries before the deletions start.
    ASSERT_EQ(Module1::FreeSpaceNum, 78);
    const int32_t before = TestSupport::directorySector("$.X");
    // Taken before the deletions, so that after the compaction every other file can be compared
    // byte for byte.
    const auto kept = filesOutside("$.X.");
    listDirectory("$.X");
    selectRows({"F0", "F1", "F2", "F3", "F4"});
    item("FileDeleteFile")->trigger();

    const int32_t after = TestSupport::directorySector("$.X");
    // The directory's sector must differ, proving the compaction actually moved $.X.
    EXPECT_NE(after, before);
    EXPECT_EQ(Module1::mSelectedNode, after);
    EXPECT_EQ(listNames(), (QStringList{"F5", "F6", "F7", "F8", "F9"}));
    ASSERT_NE(w->tvwDB->currentItem(), nullptr);
    // Column 1 of a tree row holds the directory's sector number. The selected row must show the
    // new sector, not the old one.
    EXPECT_EQ(w->tvwDB->currentItem()->text(1), QString::number(after));
    // No tree row is left that points at the sector $.X occupied before it moved.
    EXPECT_EQ(w->treeItemOfSector(before), nullptr);
    EXPECT_EQ(filesOutside("$.X."), kept);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

// --- Delete Directory ----------------------------------------------------------------------------

TEST_F(EditCommands, DeleteDirectoryLeavesTheRootAlone)
{
    // At open the root is listed, and Delete Directory refuses silently there: F stays and no
    // message appears.
    openWith("$.F 0 0 10");
    item("DirectoryDeleteDirectory")->trigger();
    EXPECT_EQ(catalogue(2), Strings{"F"});
    EXPECT_TRUE(messages.empty());
}

TEST_F(EditCommands, DeleteDirectoryDeletesTheListedDirectoryAndListsTheRoot)
{
    openWith("$.SUB.GAMES/\n$.SUB.KEEP 0 0 10");
    // The listed directory, not a selected row, is what Delete Directory removes.
    listDirectory("$.SUB.GAMES");
    item("DirectoryDeleteDirectory")->trigger();
    EXPECT_EQ(catalogue(TestSupport::directorySector("$.SUB")), Strings{"KEEP"});
    // After the deletion the root is listed, since the deleted directory can no longer be shown.
    EXPECT_EQ(Module1::mSelectedNode, 2);
    EXPECT_EQ(treeNames(), (QStringList{"$", "SUB"}));
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

TEST_F(EditCommands, ARefusedDeleteDirectoryStillRebuildsTheTree)
{
    // A locked directory, with the locked-delete option turned off below, so the delete must be
    // refused.
    openWith("$.SUB/ LWR");
    item("OptionsDeleteLockedFiles")->setChecked(false);
    listDirectory("$.SUB");
    item("DirectoryDeleteDirectory")->trigger();
    EXPECT_EQ(messages, Strings{"Cannot Delete Locked Directory : SUB"});
    // Even the refusal ends with the tree rebuilt and the root listed.
    EXPECT_EQ(Module1::mSelectedNode, 2);
    EXPECT_EQ(catalogue(2), Strings{"SUB"});
}

TEST_F(EditCommands, DeleteDirectoryTakesTheEntryFromTheDiscNotFromAStaleTreeRow)
{
    openWith("$.GAMES/\n$.OTHER/");
    listDirectory("$.GAMES");
    // The current tree row is given another name in column 0 and another value in column 2. The
    // command must still find GAMES from the disc and leave OTHER.
    w->tvwDB->currentItem()->setText(0, "OTHER");
    w->tvwDB->currentItem()->setText(2, "999");
    item("DirectoryDeleteDirectory")->trigger();
    EXPECT_EQ(catalogue(2), Strings{"OTHER"});
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

// --- New Directory -------------------------------------------------------------------------------

TEST_F(EditCommands, NewDirectoryIsNamedInPlaceAndListedSelected)
{
    openWith("$.SUB.F 0 0 10");
    listDirectory("$.SUB");
    // The new entry is named NewFolder in the listed directory. It is selected at once and its
    // name is opened for editing in the tree.
    item("DirectoryNewDirectory")->trigger();
    const int32_t made = TestSupport::directorySector("$.SUB.NewFolder");
    ASSERT_GE(made, 0);
    EXPECT_EQ(Module1::mSelectedNode, made);
    EXPECT_EQ(Module1::gOldString, "NewFolder");
    // gDone stays false while the in-place edit is open and turns true once the typed name is
    // committed.
    EXPECT_FALSE(Module1::gDone);
    ASSERT_NE(editor(w->tvwDB), nullptr);

    // typeInto fills the tree's editor and ends the edit, which renames the entry to GAMES.
    typeInto(w->tvwDB, "GAMES");
    EXPECT_TRUE(Module1::gDone);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(catalogue(TestSupport::directorySector("$.SUB")), (Strings{"F", "GAMES"}));
    ASSERT_NE(w->tvwDB->currentItem(), nullptr);
    EXPECT_EQ(w->tvwDB->currentItem()->text(0), "GAMES");
    EXPECT_EQ(w->tvwDB->currentItem()->text(1), QString::number(made));
    EXPECT_EQ(w->tvwDB->selectedItems().size(), 1);
    EXPECT_EQ(Module1::mSelectedNode, made);
    // The new directory is empty, so listing it shows no rows.
    EXPECT_EQ(w->lvwDB->topLevelItemCount(), 0);
    // The rename also reaches the directory's own sector, whose stored own name now begins with
    // 'G'.
    EXPECT_EQ(Module1::GetByte(made * 256 + Catalogue::kOwnName, 0x7F), 'G');
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

struct NewFolderEnd {
    const char *name;
    friend void PrintTo(const NewFolderEnd &row, std::ostream *out) { *out << row.name; }
    // The key that ends the in-place edit.
    Qt::Key key;
    Strings messages;
};

class NewFolderKept : public EditWindowTest, public ::testing::WithParamInterface<NewFolderEnd>
{
};

TEST_P(NewFolderKept, KeepsTheNameNewFolder)
{
    openWith("");
    item("DirectoryNewDirectory")->trigger();
    // Return with the name unchanged reports a clash with itself but keeps the entry; Escape keeps
    // it silently.
    typeInto(w->tvwDB, "NewFolder", GetParam().key);
    EXPECT_TRUE(Module1::gDone);
    EXPECT_EQ(messages, GetParam().messages);
    EXPECT_EQ(catalogue(2), Strings{"NewFolder"});
    EXPECT_EQ(treeNames(), (QStringList{"$", "NewFolder"}));
}

INSTANTIATE_TEST_SUITE_P(
    EditCommands, NewFolderKept,
    ::testing::Values(NewFolderEnd{"Unchanged", Qt::Key_Return, {"NewFolder Already Exists"}},
                      NewFolderEnd{"Escape", Qt::Key_Escape, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditCommands, NewDirectoryBesideANewFolderIsRefusedAndChangesNothing)
{
    openWith("$.SUB.NewFolder/\n$.SUB.F 0 0 10");
    listDirectory("$.SUB");
    // Set beforehand so the assertion below can show that a refused command leaves gDone alone.
    Module1::gDone = true;
    item("DirectoryNewDirectory")->trigger();
    EXPECT_EQ(messages, Strings{"Directory NewFolder Already Exists"});
    EXPECT_EQ(Module1::mSelectedNode, TestSupport::directorySector("$.SUB"));
    EXPECT_EQ(listNames(), (QStringList{"F", "NewFolder"}));
    // No in-place editor is opened when the name is already taken.
    EXPECT_EQ(editor(w->tvwDB), nullptr);
    EXPECT_TRUE(Module1::gDone);
}

// --- Set Title -----------------------------------------------------------------------------------

struct TitleCase {
    const char *name;
    friend void PrintTo(const TitleCase &row, std::ostream *out) { *out << row.name; }
    const char *typed;
    const char *stored;
    Strings messages;
};

class SetTitle : public EditWindowTest, public ::testing::WithParamInterface<TitleCase>
{
};

TEST_P(SetTitle, StoresTheTypedTitleOrRefusesIt)
{
    openWith("$.GAMES/");
    // Gives the directory a known title, so the dialog's opening text can be checked.
    Module2::SetTitle(TestSupport::directorySector("$.GAMES"), "Games");
    listDirectory("$.GAMES");
    Module1::gDirty = false;
    // Called after gDirty is cleared; the assertion below shows the title bar then starts without
    // the "*" mark.
    Module3::ShowFree();
    ASSERT_FALSE(w->windowTitle().endsWith("*"));
    messages.clear();
    QString opened;
    int cursor = -1;
    // The handler records what the dialog showed, types the case's title and presses OK, all while
    // the dialog is modal.
    onNextDialog<frmTitle>([&](frmTitle *dialog) {
        opened = dialog->txtTitle->text();
        cursor = dialog->txtTitle->cursorPosition();
        dialog->txtTitle->setText(GetParam().typed);
        dialog->cmdOK->click();
    });
    item("DirectorySetTitle")->trigger();
    EXPECT_EQ(opened, "Games");
    // The cursor opens at the end of the 5-character title "Games".
    EXPECT_EQ(cursor, 5);
    EXPECT_EQ(messages, GetParam().messages);
    EXPECT_EQ(Module2::GetTitle(TestSupport::directorySector("$.GAMES")), GetParam().stored);
    // The dialog has closed in every case, the refused ones included.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // A stored title is an unsaved change and the title bar says so at once; a refused one is none.
    EXPECT_EQ(w->windowTitle().endsWith("*"), GetParam().messages.empty());
    EXPECT_EQ(Module1::gDirty, GetParam().messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    EditCommands, SetTitle,
    ::testing::Values(
        TitleCase{"WithASpace", "My Games", "My Games", {}},
        TitleCase{"IllegalCharacter", "A.B", "Games", {"Title A.B Contains Illegal Characters"}},
        TitleCase{"TooLong", "  The Longest Title Of All", "The Longest Title", {}},
        TitleCase{"BeyondLatin1", "Caf\u20AC", "Games", {"Title Caf\xFF Contains Illegal Characters"}}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Set File Addresses --------------------------------------------------------------------------

TEST_F(EditCommands, SetFileAddressesRewritesTheRowFromTheEntry)
{
    // The list sorts A, GAME, Z, so GAME is row 1 below.
    openWith("$.A 0 0 10\n$.GAME 1900 801F 1200\n$.Z 0 0 10");
    selectRows({"GAME"});
    const QStringList before{listRow("GAME")->text(0), listRow("GAME")->text(1), listRow("GAME")->text(2),
                             listRow("GAME")->text(3), listRow("GAME")->text(4), listRow("GAME")->text(5),
                             listRow("GAME")->text(6)};
    QStringList shownInDialog;
    onNextDialog<frmAddr>([&](frmAddr *dialog) {
        shownInDialog << dialog->txtLoad->text() << dialog->txtExec->text();
        dialog->txtLoad->setText("8000");
        dialog->cmdOK->click();
    });
    item("FileSetFileAddresses")->trigger();
    // The dialog shows each address as eight hex digits.
    EXPECT_EQ(shownInDialog, (QStringList{"00001900", "0000801F"}));
    const QTreeWidgetItem *row = w->lvwDB->topLevelItem(1);
    EXPECT_EQ(row->text(0), "GAME");
    EXPECT_EQ(row->text(3), "00008000");
    EXPECT_EQ(row->text(4), "0000801F");
    // Column 2 changes because the row is rewritten from the entry, showing its sequence byte in
    // brackets.
    EXPECT_NE(row->text(2), before[2]);
    const auto place = TestSupport::findEntry("$.GAME");
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(row->text(2), "(" + shown(Module3::Get1Hex(place->offset + Catalogue::kSequence)) + ")");
    // The load address is read back as a 4-byte little-endian value at the entry's kLoad offset.
    EXPECT_EQ(Module1::readLE(place->offset + Catalogue::kLoad, 4), 0x8000u);
    EXPECT_EQ(row->text(1), before[1]);
    EXPECT_EQ(row->text(5), before[5]);
    EXPECT_EQ(row->text(6), before[6]);
    EXPECT_TRUE(w->windowTitle().endsWith("*"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(EditCommands, ARefusedAddressFollowedByTheCloseBoxWritesNothing)
{
    openWith("$.GAME 1900 801F 1200");
    selectRows({"GAME"});
    // An earlier use ended with OK: its outcome must not carry over.
    Module1::a_change = true;
    bool stayedOpen = false;
    onNextDialog<frmAddr>([&](frmAddr *dialog) {
        dialog->txtLoad->setText("80G0");
        dialog->cmdOK->click();
        // "80G0" is not hex, so OK leaves the dialog open. The close box then ends it without
        // writing anything.
        stayedOpen = dialog->isVisible();
        dialog->close();
    });
    item("FileSetFileAddresses")->trigger();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages, Strings{"Load Address Contains Illegal Characters"});
    const auto place = TestSupport::findEntry("$.GAME");
    EXPECT_EQ(Module1::readLE(place->offset + Catalogue::kLoad, 4), 0x1900u);
    EXPECT_EQ(listRow("GAME")->text(3), "00001900");
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_FALSE(Module1::a_change);
}

TEST_F(EditCommands, SetFileAddressesShowsNoDialogForADirectoryRowOrAnEmptyList)
{
    openWith("$.SUB/");
    bool shownDialog = false;
    // Queues a zero-delay timer that records and closes whatever modal dialog is active. If either
    // trigger opened one, shownDialog turns true.
    const auto refuseAnyDialog = [&] {
        QTimer::singleShot(0, qApp, [&] {
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                shownDialog = true;
                dialog->close();
            }
        });
    };
    refuseAnyDialog();
    // At open the root is listed, and its only row is the directory SUB.
    item("FileSetFileAddresses")->trigger();
    listDirectory("$.SUB");
    refuseAnyDialog();
    // SUB is empty, so here the list has no row at all.
    item("FileSetFileAddresses")->trigger();
    // Lets the pending timers run before the result is checked.
    settle();
    EXPECT_FALSE(shownDialog);
}

// --- Set File Attributes -------------------------------------------------------------------------

TEST_F(EditCommands, SetFileAttributesGivesEverySelectedRowTheDialogsValues)
{
    // B and Z are left unselected, so they must keep their attributes. D is a directory, and E
    // carries the E mark.
    openWith("$.A 0 0 10\n$.B 0 0 10 R\n$.D/\n$.E 0 0 10 E\n$.Z 0 0 10");
    selectRows({"A", "D", "E"});
    QList<bool> opened;
    onNextDialog<frmAttr>([&](frmAttr *dialog) {
        opened << dialog->chkRead->isChecked() << dialog->chkWrite->isChecked()
               << dialog->chkLocked->isChecked();
        dialog->chkLocked->setChecked(true);
        dialog->cmdOK->click();
    });
    item("FileSetFileAttributes")->trigger();
    // The dialog opens with read and write ticked and locked clear.
    EXPECT_EQ(opened, (QList<bool>{true, true, false}));
    EXPECT_EQ(listRow("A")->text(1), "LWR");
    // Each selected row gains L and keeps its D or E prefix.
    EXPECT_EQ(listRow("D")->text(1), "DLWR");
    EXPECT_EQ(listRow("E")->text(1), "ELWR");
    EXPECT_EQ(listRow("B")->text(1), "R");
    EXPECT_EQ(listRow("Z")->text(1), "WR");
    const auto d = TestSupport::findEntry("$.D");
    // As with addresses, the rewritten row shows the entry's sequence byte in column 2.
    EXPECT_EQ(listRow("D")->text(2), "(" + shown(Module3::Get1Hex(d->offset + Catalogue::kSequence)) + ")");
    EXPECT_TRUE(w->windowTitle().endsWith("*"));
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

TEST_F(EditCommands, SetFileAttributesClosedWithTheCloseBoxChangesNothing)
{
    openWith("$.A 0 0 10");
    selectRows({"A"});
    // Set as if an earlier use had ended with OK; closing the dialog must not apply the ticked
    // box.
    Module1::a_change = true;
    onNextDialog<frmAttr>([](frmAttr *dialog) {
        dialog->chkLocked->setChecked(true);
        dialog->close();
    });
    item("FileSetFileAttributes")->trigger();
    EXPECT_EQ(listRow("A")->text(1), "WR");
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_FALSE(Catalogue::hasAttribute(TestSupport::findEntry("$.A")->offset, Catalogue::kLocked));
}

// --- Set Boot Options ----------------------------------------------------------------------------

TEST_F(EditCommands, TheBootOptionIsWrittenIntoTheMapWithItsCheckByte)
{
    openWith("");
    QString opened;
    onNextDialog<frmBoot>([&](frmBoot *dialog) {
        for (QRadioButton *option : {dialog->optOff, dialog->optLoad, dialog->optRun, dialog->optExec})
            if (option->isChecked())
                opened = option->text();
        // Choosing Exec must store 3 at 0x1FD. Byte 0x1FF must then equal checkByte over the bytes
        // starting at 0x100.
        dialog->optExec->setChecked(true);
        dialog->cmdOK->click();
    });
    item("DiscSetBootOptions")->trigger();
    EXPECT_EQ(opened, "Off");
    EXPECT_EQ(Module1::GetByte(0x1FD, 0xFF), 3);
    EXPECT_EQ(Module1::GetByte(0x1FF, 0xFF), FreeSpace::checkByte(Module1::DiscImg.data() + 0x100));
    EXPECT_TRUE(TestSupport::discIsConsistent());
    EXPECT_TRUE(w->windowTitle().endsWith("*"));

    // The map read back gives the same option, and the next showing opens on it.
    Module2::GetFreeSpaceMap();
    onNextDialog<frmBoot>([&](frmBoot *dialog) {
        opened = dialog->optExec->isChecked() ? "Exec" : "?";
        dialog->cmdCancel->click();
    });
    item("DiscSetBootOptions")->trigger();
    EXPECT_EQ(opened, "Exec");

    w->close();
    // The option made the image dirty, so closing the window asks once whether to save.
    EXPECT_EQ(questions, QStringList{"Save your changes now ? | Changes will be lost"});
}

TEST_F(EditCommands, CancellingTheBootOptionTouchesNothing)
{
    openWith("");
    // Snapshot of the first 0x200 bytes, which the option writes into.
    const std::vector<uint8_t> map(Module1::DiscImg.begin(), Module1::DiscImg.begin() + 0x200);
    onNextDialog<frmBoot>([](frmBoot *dialog) {
        dialog->optRun->setChecked(true);
        dialog->cmdCancel->click();
    });
    item("DiscSetBootOptions")->trigger();
    EXPECT_EQ(std::vector<uint8_t>(Module1::DiscImg.begin(), Module1::DiscImg.begin() + 0x200), map);
    // Cancel, even after picking Run, leaves those bytes and gDirty unchanged.
    EXPECT_FALSE(Module1::gDirty);
}

// --- Compact Disc --------------------------------------------------------------------------------

TEST_F(EditCommands, CompactDiscKeepsEveryFilesBytesAndListsTheRoot)
{
    openWith(fragmentedLines(20, 4));
    punchHoles(20);
    w->RebuildTree();
    listDirectory("$.X");
    const auto files = TestSupport::allFiles();
    item("DiscCompactDisc")->trigger();
    EXPECT_EQ(TestSupport::allFiles(), files);
    // After compaction, FreeSpaceNum is 1, so the free space is one run.
    EXPECT_EQ(Module1::FreeSpaceNum, 1);
    // Compaction ends with the root listed, although $.X was listed before.
    EXPECT_EQ(Module1::mSelectedNode, 2);
    EXPECT_EQ(treeNames(), (QStringList{"$", "H0", "K0", "X"}));
    // $.X may have moved, but the tree holds a row for its new sector.
    EXPECT_NE(w->treeItemOfSector(TestSupport::directorySector("$.X")), nullptr);
    EXPECT_TRUE(w->windowTitle().endsWith("*"));
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

// --- Options -------------------------------------------------------------------------------------

TEST_F(EditCommands, AnOptionChosenTwiceKeepsItsMark)
{
    // Each option's menu item toggles its check mark on every trigger.
    open();
    for (const char *option :
         {"OptionsDeleteLockedFiles", "OptionsDeleteNonEmptyDirectories", "OptionsPadDiscImages"}) {
        const bool before = item(option)->isChecked();
        item(option)->trigger();
        EXPECT_NE(item(option)->isChecked(), before) << option;
        item(option)->trigger();
        // A second trigger must restore the mark the item started with.
        EXPECT_EQ(item(option)->isChecked(), before) << option;
    }
}

} // namespace
