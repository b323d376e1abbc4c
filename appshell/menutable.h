#pragma once
// MainMenu: the main menu bar as one table of entries, and the rules that enable its items.

#include <cstdint>
#include <vector>

// Every entry of the main menu bar, in build (and display) order. Each row names its parent
// (a menu or a submenu; a menu's parent is the bar), its own name, its text, its shortcut
// and, for items, the rule that enables it. A command, check or quit item is handled by the
// main window's method named after it: frmMain::<Name>_Action.
//
//   MENU(name, text)
//   SUBMENU(parent, name, text)
//   SEPARATOR(parent, name)
//   COMMAND(parent, name, text, shortcut, rule)
//   CHECK(parent, name, text, shortcut, rule)   a command whose check mark is an option
//   QUIT(parent, name, text, shortcut, rule)    the quit item: its own action ends the program
//
// Shortcuts are Qt's portable texts: "Ctrl" is the Command key on a Mac and "Alt" its Option key.
// rule is a MainMenu::Enable value: Auto items are always enabled; the others are enabled only
// while their condition holds.
#define TAVISK_MAIN_MENU(MENU, SUBMENU, SEPARATOR, COMMAND, CHECK, QUIT)                                     \
    MENU(DiscMenu, "Disc")                                                                                   \
    COMMAND(DiscMenu, DiscOpenDiscImage, "Open Disc Image...", "Ctrl+O", Auto)                               \
    SUBMENU(DiscMenu, DiscNewDiscImage, "New Disc Image")                                                    \
    COMMAND(DiscNewDiscImage, NewDiscImageTrackDSD640Kadl, "80 Track DSD (640K .adl)", "Ctrl+D", Auto)       \
    COMMAND(DiscNewDiscImage, NewDiscImageTrackSSD320Kadf, "80 Track SSD (320K .adf)", "Ctrl+Shift+D", Auto) \
    COMMAND(DiscNewDiscImage, NewDiscImageTrackSSD160Kadf, "40 Track SSD (160K .adf)", "Ctrl+Alt+D", Auto)   \
    SEPARATOR(DiscNewDiscImage, UntitledSeparator)                                                           \
    COMMAND(DiscNewDiscImage, NewDiscImage1MBHardDisc, "1MB Hard Disc", "", Auto)                            \
    COMMAND(DiscNewDiscImage, NewDiscImage2MBHardDisc, "2MB Hard Disc", "", Auto)                            \
    COMMAND(DiscNewDiscImage, NewDiscImage4MBHardDisc, "4MB Hard Disc", "", Auto)                            \
    COMMAND(DiscNewDiscImage, NewDiscImage8MBHardDisc, "8MB Hard Disc", "", Auto)                            \
    COMMAND(DiscNewDiscImage, NewDiscImage16MBHardDisc, "16MB Hard Disc", "", Auto)                          \
    COMMAND(DiscNewDiscImage, NewDiscImage32MBHardDisc, "32MB Hard Disc", "", Auto)                          \
    COMMAND(DiscNewDiscImage, NewDiscImage64MBHardDisc, "64MB Hard Disc", "", Auto)                          \
    COMMAND(DiscMenu, DiscSaveDiscImage, "Save Disc Image", "Ctrl+S", Auto)                                  \
    COMMAND(DiscMenu, DiscSaveDiscImageAs, "Save Disc Image As...", "Ctrl+Shift+S", Auto)                    \
    COMMAND(DiscMenu, DiscSetBootOptions, "Set Boot Options...", "Ctrl+B", Auto)                             \
    COMMAND(DiscMenu, DiscViewFreeSpaceMap, "View Free Space Map", "Ctrl+M", Auto)                           \
    COMMAND(DiscMenu, DiscCompactDisc, "Compact Disc", "Ctrl+C", Auto)                                       \
    COMMAND(DiscMenu, DiscEXALLDrive, "*EXALL Drive", "", Auto)                                              \
                                                                                                             \
    MENU(DirectoryMenu, "Directory")                                                                         \
    COMMAND(DirectoryMenu, DirectoryNewDirectory, "New Directory...", "Ctrl+N", Auto)                        \
    COMMAND(DirectoryMenu, DirectoryDeleteDirectory, "Delete Directory...", "", Auto)                        \
    COMMAND(DirectoryMenu, DirectoryRenameDirectory, "Rename Directory...", "", Auto)                        \
    COMMAND(DirectoryMenu, DirectoryExportDirectory, "Export Directory...", "Ctrl+E", Auto)                  \
    COMMAND(DirectoryMenu, DirectorySetTitle, "Set Title...", "Ctrl+T", Auto)                                \
    COMMAND(DirectoryMenu, DirectoryViewAsCAT, "View As *CAT", "", Auto)                                     \
    COMMAND(DirectoryMenu, DirectoryViewAsCATALL, "View As *CATALL", "", Auto)                               \
    COMMAND(DirectoryMenu, DirectoryViewAsEX, "View As *EX", "", Auto)                                       \
    COMMAND(DirectoryMenu, DirectoryViewAsEXALL, "View As *EXALL", "", Auto)                                 \
                                                                                                             \
    MENU(FileMenu, "&File")                                                                                  \
    COMMAND(FileMenu, FileViewAsText, "View As Text", "", FileRow)                                           \
    COMMAND(FileMenu, FileViewAsBasic, "View As Basic", "", FileRow)                                         \
    COMMAND(FileMenu, FileDisassembleFile, "Disassemble File", "", FileRow)                                  \
    COMMAND(FileMenu, FileViewAsHex, "View As Hex", "", Auto)                                                \
    COMMAND(FileMenu, FileViewAsWordwise, "View As Wordwise", "", FileRow)                                   \
    COMMAND(FileMenu, FileViewAsCAT, "View As *CAT", "", DirectoryRow)                                       \
    COMMAND(FileMenu, FileViewAsCATALL, "View As *CATALL", "", DirectoryRow)                                 \
    COMMAND(FileMenu, FileViewAsEX, "View As *EX", "", DirectoryRow)                                         \
    COMMAND(FileMenu, FileViewAsEXALL, "View As *EXALL", "", DirectoryRow)                                   \
    COMMAND(FileMenu, FileSelectAll, "Select All", "", Auto)                                                 \
    COMMAND(FileMenu, FileSetFileAttributes, "Set File Attributes...", "", Auto)                             \
    COMMAND(FileMenu, FileSetFileAddresses, "Set File Addresses...", "", Auto)                               \
    COMMAND(FileMenu, FileDeleteFile, "Delete File", "", Auto)                                               \
    COMMAND(FileMenu, FileRenameFile, "Rename File...", "", Auto)                                            \
    COMMAND(FileMenu, FileExportFile, "Export File...", "", Auto)                                            \
    QUIT(FileMenu, FileQuit, "Quit", "Ctrl+Q", Auto)                                                         \
                                                                                                             \
    MENU(OptionsMenu, "Options")                                                                             \
    CHECK(OptionsMenu, OptionsDeleteLockedFiles, "Delete Locked Files", "", Auto)                            \
    CHECK(OptionsMenu, OptionsDeleteNonEmptyDirectories, "Delete Non Empty Directories", "", Auto)           \
    CHECK(OptionsMenu, OptionsPadDiscImages, "Pad Disc Images", "", Auto)                                    \
    CHECK(OptionsMenu, OptionsPlayWave, "Play Wave File On Successful XFER", "", Auto)                       \
    CHECK(OptionsMenu, OptionsAutoLoad, "Auto Load Image On Successful XFER", "", Auto)                      \
                                                                                                             \
    MENU(QuorrelMenu, "Quorrel")                                                                             \
    SUBMENU(QuorrelMenu, QuorrelSerialPort, "Serial Port")                                                   \
    COMMAND(QuorrelSerialPort, SerialPortSerialPort, "Serial Port...", "", Auto)                             \
    SEPARATOR(QuorrelSerialPort, UntitledSeparator1)                                                         \
    CHECK(QuorrelSerialPort, SerialPort19200, "19200", "", Auto)                                             \
    CHECK(QuorrelSerialPort, SerialPort9600, "9600", "", Auto)                                               \
    CHECK(QuorrelSerialPort, SerialPort4800, "4800", "", Auto)                                               \
    CHECK(QuorrelSerialPort, SerialPort2400, "2400", "", Auto)                                               \
    CHECK(QuorrelSerialPort, SerialPort1200, "1200", "", Auto)                                               \
    SEPARATOR(QuorrelSerialPort, UntitledSeparator2)                                                         \
    COMMAND(QuorrelSerialPort, SerialPortReconnect, "Reconnect", "", Auto)                                   \
    COMMAND(QuorrelMenu, QuorrelSendFormatProgram, "Send Format Program", "", Auto)                          \
    COMMAND(QuorrelMenu, QuorrelSendBasicProgram, "Send Basic Program", "", Auto)                            \
    COMMAND(QuorrelMenu, QuorrelCli, "* Command", "", Auto)                                                  \
    SUBMENU(QuorrelMenu, QuorrelReceiveDiscImage, "Receive Disc Image")                                      \
    COMMAND(QuorrelReceiveDiscImage, ReceiveDiscImageDrive0, "Drive 0", "", Auto)                            \
    COMMAND(QuorrelReceiveDiscImage, ReceiveDiscImageDrive1, "Drive 1", "", Auto)                            \
    COMMAND(QuorrelReceiveDiscImage, ReceiveDiscImageDrive4, "Drive 4", "", Auto)                            \
    COMMAND(QuorrelReceiveDiscImage, ReceiveDiscImageDrive5, "Drive 5", "", Auto)                            \
    SUBMENU(QuorrelMenu, QuorrelSendDiscImage, "Send Disc Image")                                            \
    COMMAND(QuorrelSendDiscImage, SendDiscImageDrive0, "Drive 0", "", Auto)                                  \
    COMMAND(QuorrelSendDiscImage, SendDiscImageDrive1, "Drive 1", "", Auto)                                  \
    COMMAND(QuorrelSendDiscImage, SendDiscImageDrive4, "Drive 4", "", Auto)                                  \
    COMMAND(QuorrelSendDiscImage, SendDiscImageDrive5, "Drive 5", "", Auto)                                  \
    SUBMENU(QuorrelMenu, QuorrelReceiveDataImage, "Receive Data Image")                                      \
    COMMAND(QuorrelReceiveDataImage, ReceiveDataImageDrive0, "Drive 0", "", Auto)                            \
    COMMAND(QuorrelReceiveDataImage, ReceiveDataImageDrive1, "Drive 1", "", Auto)                            \
    COMMAND(QuorrelReceiveDataImage, ReceiveDataImageDrive4, "Drive 4", "", Auto)                            \
    COMMAND(QuorrelReceiveDataImage, ReceiveDataImageDrive5, "Drive 5", "", Auto)                            \
    SUBMENU(QuorrelMenu, QuorrelSendDataImage, "Send Data Image")                                            \
    COMMAND(QuorrelSendDataImage, SendDataImageDrive0, "Drive 0", "", Auto)                                  \
    COMMAND(QuorrelSendDataImage, SendDataImageDrive1, "Drive 1", "", Auto)                                  \
    COMMAND(QuorrelSendDataImage, SendDataImageDrive4, "Drive 4", "", Auto)                                  \
    COMMAND(QuorrelSendDataImage, SendDataImageDrive5, "Drive 5", "", Auto)                                  \
    SUBMENU(QuorrelMenu, QuorrelTrace, "Trace")                                                              \
    COMMAND(QuorrelTrace, TraceWindow, "Window", "", NoTraceWindow)                                          \
    COMMAND(QuorrelTrace, TraceToFile, "To File...", "", NoTraceFile)                                        \
    SEPARATOR(QuorrelMenu, UntitledSeparator0)                                                               \
    CHECK(QuorrelMenu, QuorrelCheckBeforeTransfer, "Check Before Transfer", "", Auto)                        \
                                                                                                             \
    MENU(HelpMenu, "Help")                                                                                   \
    COMMAND(HelpMenu, HelpAboutTavisk, "About Tavisk...", "", Auto)

// The items that stay usable while a long operation runs: those that only look at the image, set an
// option, open the trace window, or quit (which aborts the operation first). Every other item changes
// or replaces the image, uses the port, or shows a modal window that would hold the operation's waits,
// so it is disabled and refused until the operation ends.
#define TAVISK_USABLE_DURING_OPERATION(ITEM)                                                                 \
    ITEM(DiscViewFreeSpaceMap)                                                                               \
    ITEM(DirectoryViewAsCAT)                                                                                 \
    ITEM(DirectoryViewAsCATALL)                                                                              \
    ITEM(DirectoryViewAsEX)                                                                                  \
    ITEM(DirectoryViewAsEXALL)                                                                               \
    ITEM(FileViewAsText)                                                                                     \
    ITEM(FileViewAsBasic)                                                                                    \
    ITEM(FileDisassembleFile)                                                                                \
    ITEM(FileViewAsHex)                                                                                      \
    ITEM(FileViewAsWordwise)                                                                                 \
    ITEM(FileViewAsCAT)                                                                                      \
    ITEM(FileViewAsCATALL)                                                                                   \
    ITEM(FileViewAsEX)                                                                                       \
    ITEM(FileViewAsEXALL)                                                                                    \
    ITEM(FileSelectAll)                                                                                      \
    ITEM(FileQuit)                                                                                           \
    ITEM(OptionsDeleteLockedFiles)                                                                           \
    ITEM(OptionsDeleteNonEmptyDirectories)                                                                   \
    ITEM(OptionsPadDiscImages)                                                                               \
    ITEM(OptionsPlayWave)                                                                                    \
    ITEM(OptionsAutoLoad)                                                                                    \
    ITEM(TraceWindow)                                                                                        \
    ITEM(QuorrelCheckBeforeTransfer)

namespace MainMenu
{

enum class Kind { Menu, Submenu, Separator, Command, Check, Quit };

// When an item is enabled. Auto items are enabled at every pass; each other rule is a condition
// on the file list's selected row or on the serial trace.
enum class Enable {
    Auto,
    FileRow,       // a row of the file list is selected and its attribute letters hold no "D"
    DirectoryRow,  // a row of the file list is selected and its attribute letters hold a "D"
    NoTraceWindow, // no trace window is open
    NoTraceFile,   // no trace file is open
};

struct Row {
    const char *parent; // "" for a menu, whose parent is the bar
    const char *name;
    const char *text;
    const char *shortcut; // "" for none
    Kind kind;
    Enable rule;
};

// Every row of the table, in build order.
const std::vector<Row> &rows();
// The row of an entry, or nullptr.
const Row *find(const char *name);

// Whether an item of that rule is enabled, given the file list's selected row (when a row is
// selected and the list has rows) and the two trace flags.
bool enabled(Enable rule, bool rowSelected, bool rowIsDirectory, bool traceWindow, bool traceFileOpen);

// Whether the item of that name stays usable while a long operation runs.
bool usableDuringOperation(const char *name);

} // namespace MainMenu
