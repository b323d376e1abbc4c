// The main menu bar as built: every entry's place, name, text and shortcut, against the published table.

#include "appshell/mainmenu.h"
#include "appshell/menutable.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

namespace
{

// One entry as a user sees it: where it stands, its name, its text, its shortcut as written for a
// Mac ("Cmd" for Command, "Option" for Option), and its kind.
struct Entry {
    // Object name of the enclosing menu. It is empty for the top-level menus on the bar.
    const char *parent;
    // Object name of the menu or action. It must be unique across the whole bar, including
    // separators.
    const char *name;
    // A menu's title or an action's text. It is "-" for a separator, which has no text of its own.
    const char *text;
    const char *kind; // menu, submenu, separator, command, check, quit
    // An empty string means no shortcut. `portable("")` yields an empty `QKeySequence`, which is
    // what entries without a shortcut show.
    const char *shortcut;
};

// The published table of the bar, in order.
const Entry kExpected[] = {
    {"", "DiscMenu", "Disc", "menu", ""},
    {"DiscMenu", "DiscOpenDiscImage", "Open Disc Image...", "command", "Cmd+O"},
    {"DiscMenu", "DiscNewDiscImage", "New Disc Image", "submenu", ""},
    {"DiscNewDiscImage", "NewDiscImageTrackDSD640Kadl", "80 Track DSD (640K .adl)", "command", "Cmd+D"},
    {"DiscNewDiscImage", "NewDiscImageTrackSSD320Kadf", "80 Track SSD (320K .adf)", "command", "Cmd+Shift+D"},
    {"DiscNewDiscImage", "NewDiscImageTrackSSD160Kadf", "40 Track SSD (160K .adf)", "command",
     "Cmd+Option+D"},
    {"DiscNewDiscImage", "UntitledSeparator", "-", "separator", ""},
    {"DiscNewDiscImage", "NewDiscImage1MBHardDisc", "1MB Hard Disc", "command", ""},
    {"DiscNewDiscImage", "NewDiscImage2MBHardDisc", "2MB Hard Disc", "command", ""},
    {"DiscNewDiscImage", "NewDiscImage4MBHardDisc", "4MB Hard Disc", "command", ""},
    {"DiscNewDiscImage", "NewDiscImage8MBHardDisc", "8MB Hard Disc", "command", ""},
    {"DiscNewDiscImage", "NewDiscImage16MBHardDisc", "16MB Hard Disc", "command", ""},
    {"DiscNewDiscImage", "NewDiscImage32MBHardDisc", "32MB Hard Disc", "command", ""},
    {"DiscNewDiscImage", "NewDiscImage64MBHardDisc", "64MB Hard Disc", "command", ""},
    {"DiscMenu", "DiscSaveDiscImage", "Save Disc Image", "command", "Cmd+S"},
    {"DiscMenu", "DiscSaveDiscImageAs", "Save Disc Image As...", "command", "Cmd+Shift+S"},
    {"DiscMenu", "DiscSetBootOptions", "Set Boot Options...", "command", "Cmd+B"},
    {"DiscMenu", "DiscViewFreeSpaceMap", "View Free Space Map", "command", "Cmd+M"},
    {"DiscMenu", "DiscCompactDisc", "Compact Disc", "command", "Cmd+C"},
    {"DiscMenu", "DiscEXALLDrive", "*EXALL Drive", "command", ""},
    {"", "DirectoryMenu", "Directory", "menu", ""},
    {"DirectoryMenu", "DirectoryNewDirectory", "New Directory...", "command", "Cmd+N"},
    {"DirectoryMenu", "DirectoryDeleteDirectory", "Delete Directory...", "command", ""},
    {"DirectoryMenu", "DirectoryRenameDirectory", "Rename Directory...", "command", ""},
    {"DirectoryMenu", "DirectoryExportDirectory", "Export Directory...", "command", "Cmd+E"},
    {"DirectoryMenu", "DirectorySetTitle", "Set Title...", "command", "Cmd+T"},
    {"DirectoryMenu", "DirectoryViewAsCAT", "View As *CAT", "command", ""},
    {"DirectoryMenu", "DirectoryViewAsCATALL", "View As *CATALL", "command", ""},
    {"DirectoryMenu", "DirectoryViewAsEX", "View As *EX", "command", ""},
    {"DirectoryMenu", "DirectoryViewAsEXALL", "View As *EXALL", "command", ""},
    {"", "FileMenu", "&File", "menu", ""},
    {"FileMenu", "FileViewAsText", "View As Text", "command", ""},
    {"FileMenu", "FileViewAsBasic", "View As Basic", "command", ""},
    {"FileMenu", "FileDisassembleFile", "Disassemble File", "command", ""},
    {"FileMenu", "FileViewAsHex", "View As Hex", "command", ""},
    {"FileMenu", "FileViewAsWordwise", "View As Wordwise", "command", ""},
    {"FileMenu", "FileViewAsCAT", "View As *CAT", "command", ""},
    {"FileMenu", "FileViewAsCATALL", "View As *CATALL", "command", ""},
    {"FileMenu", "FileViewAsEX", "View As *EX", "command", ""},
    {"FileMenu", "FileViewAsEXALL", "View As *EXALL", "command", ""},
    {"FileMenu", "FileSelectAll", "Select All", "command", ""},
    {"FileMenu", "FileSetFileAttributes", "Set File Attributes...", "command", ""},
    {"FileMenu", "FileSetFileAddresses", "Set File Addresses...", "command", ""},
    {"FileMenu", "FileDeleteFile", "Delete File", "command", ""},
    {"FileMenu", "FileRenameFile", "Rename File...", "command", ""},
    {"FileMenu", "FileExportFile", "Export File...", "command", ""},
    {"FileMenu", "FileQuit", "Quit", "quit", "Cmd+Q"},
    {"", "OptionsMenu", "Options", "menu", ""},
    {"OptionsMenu", "OptionsDeleteLockedFiles", "Delete Locked Files", "check", ""},
    {"OptionsMenu", "OptionsDeleteNonEmptyDirectories", "Delete Non Empty Directories", "check", ""},
    {"OptionsMenu", "OptionsPadDiscImages", "Pad Disc Images", "check", ""},
    {"OptionsMenu", "OptionsPlayWave", "Play Wave File On Successful XFER", "check", ""},
    {"OptionsMenu", "OptionsAutoLoad", "Auto Load Image On Successful XFER", "check", ""},
    {"", "QuorrelMenu", "Quorrel", "menu", ""},
    {"QuorrelMenu", "QuorrelSerialPort", "Serial Port", "submenu", ""},
    {"QuorrelSerialPort", "SerialPortSerialPort", "Serial Port...", "command", ""},
    {"QuorrelSerialPort", "UntitledSeparator1", "-", "separator", ""},
    {"QuorrelSerialPort", "SerialPort19200", "19200", "check", ""},
    {"QuorrelSerialPort", "SerialPort9600", "9600", "check", ""},
    {"QuorrelSerialPort", "SerialPort4800", "4800", "check", ""},
    {"QuorrelSerialPort", "SerialPort2400", "2400", "check", ""},
    {"QuorrelSerialPort", "SerialPort1200", "1200", "check", ""},
    {"QuorrelSerialPort", "UntitledSeparator2", "-", "separator", ""},
    {"QuorrelSerialPort", "SerialPortReconnect", "Reconnect", "command", ""},
    {"QuorrelMenu", "QuorrelSendFormatProgram", "Send Format Program", "command", ""},
    {"QuorrelMenu", "QuorrelSendBasicProgram", "Send Basic Program", "command", ""},
    {"QuorrelMenu", "QuorrelCli", "* Command", "command", ""},
    {"QuorrelMenu", "QuorrelReceiveDiscImage", "Receive Disc Image", "submenu", ""},
    {"QuorrelReceiveDiscImage", "ReceiveDiscImageDrive0", "Drive 0", "command", ""},
    {"QuorrelReceiveDiscImage", "ReceiveDiscImageDrive1", "Drive 1", "command", ""},
    {"QuorrelReceiveDiscImage", "ReceiveDiscImageDrive4", "Drive 4", "command", ""},
    {"QuorrelReceiveDiscImage", "ReceiveDiscImageDrive5", "Drive 5", "command", ""},
    {"QuorrelMenu", "QuorrelSendDiscImage", "Send Disc Image", "submenu", ""},
    {"QuorrelSendDiscImage", "SendDiscImageDrive0", "Drive 0", "command", ""},
    {"QuorrelSendDiscImage", "SendDiscImageDrive1", "Drive 1", "command", ""},
    {"QuorrelSendDiscImage", "SendDiscImageDrive4", "Drive 4", "command", ""},
    {"QuorrelSendDiscImage", "SendDiscImageDrive5", "Drive 5", "command", ""},
    {"QuorrelMenu", "QuorrelReceiveDataImage", "Receive Data Image", "submenu", ""},
    {"QuorrelReceiveDataImage", "ReceiveDataImageDrive0", "Drive 0", "command", ""},
    {"QuorrelReceiveDataImage", "ReceiveDataImageDrive1", "Drive 1", "command", ""},
    {"QuorrelReceiveDataImage", "ReceiveDataImageDrive4", "Drive 4", "command", ""},
    {"QuorrelReceiveDataImage", "ReceiveDataImageDrive5", "Drive 5", "command", ""},
    {"QuorrelMenu", "QuorrelSendDataImage", "Send Data Image", "submenu", ""},
    {"QuorrelSendDataImage", "SendDataImageDrive0", "Drive 0", "command", ""},
    {"QuorrelSendDataImage", "SendDataImageDrive1", "Drive 1", "command", ""},
    {"QuorrelSendDataImage", "SendDataImageDrive4", "Drive 4", "command", ""},
    {"QuorrelSendDataImage", "SendDataImageDrive5", "Drive 5", "command", ""},
    {"QuorrelMenu", "QuorrelTrace", "Trace", "submenu", ""},
    {"QuorrelTrace", "TraceWindow", "Window", "command", ""},
    {"QuorrelTrace", "TraceToFile", "To File...", "command", ""},
    {"QuorrelMenu", "UntitledSeparator0", "-", "separator", ""},
    {"QuorrelMenu", "QuorrelCheckBeforeTransfer", "Check Before Transfer", "check", ""},
    {"", "HelpMenu", "Help", "menu", ""},
    {"HelpMenu", "HelpAboutTavisk", "About Tavisk...", "command", ""},
};

// What the built bar shows, entry by entry, walked the way a user opens it.
struct Shown {
    // Object name of the menu the entry was found in. It is empty for a top-level menu.
    QString parent;
    QString name;
    QString text;
    QString kind;
    // The action's key sequence. It stays empty for menus, submenus and separators.
    QKeySequence shortcut;
    // For a menu or submenu, this is the action that holds it in its parent. It is what `item()`
    // and the enabled and checked checks compare against.
    QAction *action;
};

// Walks depth-first in pre-order, so each submenu's own row comes first and is followed at once by
// all its contents. For example, "DiscNewDiscImage" is followed by its eight entries before
// "DiscSaveDiscImage". This is the order the table is written in.
void walk(QMenu *menu, std::vector<Shown> &out)
{
    for (QAction *a : menu->actions()) {
        // A submenu is recognized by the menu its action carries. Its name and text come from the
        // `QMenu`, not from the action.
        if (QMenu *sub = a->menu()) {
            out.push_back({menu->objectName(), sub->objectName(), sub->title(), "submenu", {}, a});
            walk(sub, out);
        } else if (a->isSeparator()) {
            out.push_back({menu->objectName(), a->objectName(), "-", "separator", {}, a});
        } else {
            // The quit role is tested before checkability, so an action with `QuitRole` reads as
            // "quit" whatever else it is. Every remaining action is "check" when checkable and
            // otherwise "command".
            const QString kind = a->menuRole() == QAction::QuitRole ? "quit"
                                 : a->isCheckable()                 ? "check"
                                                                    : "command";
            out.push_back({menu->objectName(), a->objectName(), a->text(), kind, a->shortcut(), a});
        }
    }
}

// Each top-level action on the bar is taken as a menu. It gets a "menu" row with an empty parent
// and is then walked in full before the next menu.
std::vector<Shown> shownEntries(frmMainMenu *bar)
{
    std::vector<Shown> out;
    for (QAction *top : bar->actions()) {
        QMenu *menu = top->menu();
        out.push_back({"", menu->objectName(), menu->title(), "menu", {}, top});
        walk(menu, out);
    }
    return out;
}

// A Mac shortcut as written in the table, in Qt's portable form.
QKeySequence portable(const char *macShortcut)
{
    // Maps the table's Mac spelling to Qt's portable names, in which Ctrl stands for Command on a
    // Mac. For example, "Cmd+Option+D" becomes "Ctrl+Alt+D", and "Cmd+Shift+S" becomes
    // "Ctrl+Shift+S".
    QString s = QString::fromLatin1(macShortcut);
    s.replace("Cmd", "Ctrl").replace("Option", "Alt");
    return QKeySequence(s);
}

class MenuBar : public ::testing::Test
{
protected:
    // Each test takes ownership of a freshly obtained bar, so check marks and enabled states set
    // in one test cannot carry into the next.
    void SetUp() override { m_bar.reset(frmMainMenu::instance()); }
    std::unique_ptr<frmMainMenu> m_bar;
};

// Compares field by field and position by position, so a reordered entry fails as well as a
// renamed one. The size is asserted first so the indexed loop stays inside `kExpected`.
TEST_F(MenuBar, ShowsEveryEntryOfTheTableInOrder)
{
    const std::vector<Shown> shown = shownEntries(m_bar.get());
    // With fewer or more entries than the table, the field checks would index past one of the two
    // lists, so this stops the test first.
    ASSERT_EQ(shown.size(), std::size(kExpected));
    for (size_t i = 0; i < shown.size(); ++i) {
        const Entry &want = kExpected[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(shown[i].parent.toStdString(), want.parent);
        EXPECT_EQ(shown[i].name.toStdString(), want.name);
        EXPECT_EQ(shown[i].text.toStdString(), want.text);
        EXPECT_EQ(shown[i].kind.toStdString(), want.kind);
        EXPECT_EQ(shown[i].shortcut, portable(want.shortcut));
    }
}

// 94 names make up 6 menus, 7 submenus, 4 separators and 77 items, where the items are the
// command, check and quit entries. Only the items are looked up by name, and each lookup must
// return the very action found by the walk.
TEST_F(MenuBar, NamesAreUniqueAndEveryItemIsFoundByName)
{
    QSet<QString> names;
    int handled = 0;
    for (const Shown &entry : shownEntries(m_bar.get())) {
        EXPECT_FALSE(names.contains(entry.name)) << entry.name.toStdString();
        names.insert(entry.name);
        // Menus, submenus and separators are left out here, so `item()` is only required to find
        // actions that can be triggered.
        if (entry.kind == "command" || entry.kind == "check" || entry.kind == "quit") {
            ++handled;
            EXPECT_EQ(m_bar->item(entry.name), entry.action) << entry.name.toStdString();
        }
    }
    EXPECT_EQ(names.size(), 94);
    EXPECT_EQ(handled, 77);
}

// `Child` follows a path from a top-level menu through submenus. A name that exists on the bar but
// under another menu gives null, as the `DiscMenu` line shows. `menu` finds top-level menus by
// name.
TEST_F(MenuBar, FindsItemsAlongMenuAndSubmenuPaths)
{
    EXPECT_EQ(m_bar->Child("OptionsMenu", "OptionsPadDiscImages"), m_bar->item("OptionsPadDiscImages"));
    EXPECT_EQ(m_bar->Child("QuorrelMenu", "QuorrelSerialPort", "SerialPort19200"),
              m_bar->item("SerialPort19200"));
    EXPECT_EQ(m_bar->Child("QuorrelMenu", "QuorrelTrace", "TraceToFile"), m_bar->item("TraceToFile"));
    EXPECT_EQ(m_bar->Child("DiscMenu", "OptionsPadDiscImages"), nullptr);
    EXPECT_NE(m_bar->menu("FileMenu"), nullptr);
    EXPECT_NE(m_bar->menu("DirectoryMenu"), nullptr);
}

// Every shown entry, menus and separators included, must have a row in the table found by its
// Latin-1 name. It is enabled at start exactly when its rule is `Auto`. The ASSERT ends the whole
// test at the first name with no row.
TEST_F(MenuBar, StartsWithoutCheckMarksAndWithRuleItemsDisabled)
{
    for (const Shown &entry : shownEntries(m_bar.get())) {
        SCOPED_TRACE(entry.name.toStdString());
        EXPECT_FALSE(entry.action->isChecked());
        const MainMenu::Row *row = MainMenu::find(entry.name.toLatin1().constData());
        ASSERT_NE(row, nullptr);
        // Rule items start disabled until an enabling pass decides. Everything under `Auto` starts
        // enabled.
        EXPECT_EQ(entry.action->isEnabled(), row->rule == MainMenu::Enable::Auto);
    }
    EXPECT_TRUE(m_bar->item("FileViewAsHex")->isEnabled());
    EXPECT_FALSE(m_bar->item("FileViewAsText")->isEnabled());
}

// The list follows the table's row order, which puts Disassemble before Wordwise. "FileViewAsHex"
// is absent because its rule is `Auto`.
TEST_F(MenuBar, TheBuiltTableHasTenRuleItems)
{
    QStringList ruled;
    for (const MainMenu::Row &row : MainMenu::rows())
        if (row.rule != MainMenu::Enable::Auto)
            ruled << row.name;
    EXPECT_EQ(ruled, (QStringList{"FileViewAsText", "FileViewAsBasic", "FileDisassembleFile",
                                  "FileViewAsWordwise", "FileViewAsCAT", "FileViewAsCATALL", "FileViewAsEX",
                                  "FileViewAsEXALL", "TraceWindow", "TraceToFile"}));
}

} // namespace
