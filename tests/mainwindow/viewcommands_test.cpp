// The view commands: each opens its own view window on the focused row, the listed directory or
// the free space map of an image built by the engine.

#include "engine/engine.h"
#include "tests/support/imagebuilder.h"
#include "viewers/frmview.h"
#include "viewers/frmviewmenu.h"
#include "viewers/render/basic.h"
#include "viewers/render/catalogue.h"
#include "viewers/render/disassembler.h"
#include "viewers/render/text.h"
#include "viewers/render/wordwise.h"
#include "windowtest.h"

#include <QPointer>
#include <QTreeWidget>

#include <functional>
#include <span>

// Failures show texts as text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{

// $.GAMES holds a subdirectory so the recursive listings differ from the single ones.
const char *const kImage = R"(
    $.GAMES/
    $.GAMES.ELITE 1900 801F 40
    $.GAMES.OLD/
    $.TEXT 0 0 B
    $.PROG 1900 8023 C
    $.CODE 2000 2000 3
    $.DOC FFFFFFFF FFFFFFFF 4
)";

// Reads the 3-byte little-endian value stored at Catalogue::kStart past the path's catalogue
// entry. For example, bytes 05 01 00 give 0x000105 = 261. It returns -1 when findEntry has no
// entry for the path.
int32_t sectorOf(const std::string &path)
{
    const auto place = TestSupport::findEntry(path);
    return place ? int32_t(Module1::readLE(place->offset + Catalogue::kStart, 3)) : -1;
}

// Each test starts with the main window open on the image built from kImage, with the listed
// files' bytes already written in.
class ViewCommands : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        main = open();
        ASSERT_TRUE(TestSupport::buildImage(kImage));
        // 0x0D ends the first line, so the Text view later shows "Hello\r\nWorld" and the Hex view
        // shows it as '.'.
        put("$.TEXT", {'H', 'e', 'l', 'l', 'o', 0x0D, 'W', 'o', 'r', 'l', 'd'});
        // These are the bytes that the Basic case expects to list as "   10 PRINT "HI"".
        put("$.PROG", {0x0D, 0x00, 0x0A, 0x0A, 0xF1, 0x20, 0x22, 0x48, 0x49, 0x22, 0x0D, 0xFF});
        put("$.CODE", {0xA9, 0x00, 0x60});
        put("$.DOC", {'H', 'i', 0x0D, 0x0D});
        // Runs after the bytes are written, so the tree and file list show the finished image.
        main->RebuildTree();
    }
    void TearDown() override
    {
        // Deletes each view that is still open, so it can't be counted by the next test's views().
        // A view already destroyed is a null QPointer, and deleting null does nothing.
        for (const QPointer<frmView> &view : views())
            delete view.data();
        MainWindowTest::TearDown();
    }

    static void put(const std::string &path, const std::vector<uint8_t> &bytes)
    {
        // Byte offset of the file's first sector: the sector from sectorOf times
        // Module1::kSectorSize. Bytes past the given vector are left as the builder made them.
        const int64_t start = sectorOf(path) * Module1::kSectorSize;
        for (size_t i = 0; i < bytes.size(); ++i)
            Module1::putByte(start + int64_t(i), bytes[i]);
    }
    // All frmView top-level windows open now, as guarded pointers, so run can compare snapshots.
    static std::vector<QPointer<frmView>> views() { return openWindows<frmView>(); }
    // Focuses the file list's row with that name, as a click does.
    void focus(const QString &name)
    {
        // An exact match in column 0 must give one row; otherwise the test stops here with the
        // name in the failure.
        const auto rows = main->lvwDB->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(rows.size(), 1) << name.toStdString();
        // Calls the cell-click handler with that row's index, which is how the window learns the
        // focused row.
        main->lvwDB_CellClick(main->lvwDB->indexOfTopLevelItem(rows[0]), 0, 0, 0);
    }
    // The one view window a command opened.
    frmView *run(bool (frmMain::*command)())
    {
        // Any window open before the command is excluded, so only the command's own windows are
        // counted.
        const auto before = views();
        (main->*command)();
        std::vector<frmView *> opened;
        for (const QPointer<frmView> &view : views())
            if (std::find(before.begin(), before.end(), view) == before.end())
                opened.push_back(view.data());
        // EXPECT rather than ASSERT lets run return, giving nullptr when zero or several windows
        // opened; callers check that. The command's bool result is not used.
        EXPECT_EQ(opened.size(), 1u);
        return opened.size() == 1 ? opened.front() : nullptr;
    }

    frmMain *main = nullptr;
};

// What a renderer writes, as the view shows it: a LF after every CR.
QString rendered(const std::function<void(Render::Sink &)> &render)
{
    // Captures the renderer's output so the expected text comes from the same code path the view
    // uses.
    Render::TextSink sink;
    render(sink);
    QString text;
    for (const char c : sink.text()) {
        // The cast to uchar keeps bytes of 0x80 and above from turning negative before they become
        // QChar.
        text += QChar(uchar(c));
        // Example: "A\rB" becomes "A\r\nB", matching how the view shows line ends.
        if (c == '\r')
            text += '\n';
    }
    return text;
}

struct Command {
    const char *name;
    bool (frmMain::*handler)();
    const char *row; // the focused row; "" keeps the first row
    const char *title;
    // Built when the test runs, not when the table is made, because sectorOf and directorySector
    // need the image that SetUp builds.
    std::function<QString()> text;
};

class ViewCommand : public ViewCommands, public ::testing::WithParamInterface<Command>
{
};

TEST_P(ViewCommand, OpensItsViewWithTheRightTitleAndText)
{
    const Command &command = GetParam();
    // An empty row string skips focus, so the command acts on the row chosen by RebuildTree.
    if (*command.row)
        focus(command.row);
    frmView *view = run(command.handler);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), command.title);
    EXPECT_EQ(view->shownText(), command.text());
    EXPECT_TRUE(view->isVisible());
    // No message box text was recorded while the command ran.
    EXPECT_TRUE(messages.empty());
}

// Passed as the directory to the expected root listings of the Directory commands, which list "$"
// in the recursive forms.
const int32_t kRoot = 2;

INSTANTIATE_TEST_SUITE_P(
    ViewCommands, ViewCommand,
    ::testing::Values(
        Command{"Text", &frmMain::FileViewAsText_Action, "TEXT", "View File - TEXT",
                [] { return QString("Hello\r\nWorld"); }},
        Command{"Hex", &frmMain::FileViewAsHex_Action, "TEXT", "View File - TEXT",
                [] {
                    // After the 11 bytes come 1 + 5 * 3 + 1 = 17 spaces, then the characters.
                    return "000000 : 48 65 6C 6C 6F 0D 57 6F 72 6C 64" + QString(1 + 5 * 3 + 1, ' ') +
                           "Hello.World\r\n";
                }},
        Command{"Basic", &frmMain::FileViewAsBasic_Action, "PROG", "View File - PROG",
                [] { return QString("   10 PRINT \"HI\"\r\n"); }},
        Command{"Disassembly", &frmMain::FileDisassembleFile_Action, "CODE", "Disassemble File - CODE",
                [] {
                    // The expected text is rendered from the CODE file's sector, length 3 and
                    // address 0x2000. The case therefore checks that the command passes these
                    // arguments, not the disassembly itself.
                    return rendered(
                        [](Render::Sink &s) { Render::ShowDis(s, sectorOf("$.CODE"), 3, 0x2000); });
                }},
        Command{"Wordwise", &frmMain::FileViewAsWordwise_Action, "DOC", "View File - DOC",
                [] {
                    return rendered([](Render::Sink &s) {
                        // The same four bytes that SetUp writes into $.DOC.
                        WordWise::format(std::vector<uint8_t>{'H', 'i', 0x0D, 0x0D}, s);
                    });
                }},
        Command{"FileCat", &frmMain::FileViewAsCAT_Action, "GAMES", "*CAT",
                [] {
                    // For File commands the focused row GAMES is the directory listed.
                    return rendered(
                        [](Render::Sink &s) { Render::ShowCat(s, TestSupport::directorySector("$.GAMES")); });
                }},
        Command{"FileEx", &frmMain::FileViewAsEX_Action, "GAMES", "*EX",
                [] {
                    return rendered(
                        [](Render::Sink &s) { Render::ShowEX(s, TestSupport::directorySector("$.GAMES")); });
                }},
        Command{"FileCatAll", &frmMain::FileViewAsCATALL_Action, "GAMES", "*CATALL",
                [] {
                    return rendered([](Render::Sink &s) {
                        // The recursive listings also take the directory's name, "GAMES" here and
                        // "$" for the root.
                        Render::ShowCatAll(s, TestSupport::directorySector("$.GAMES"), "GAMES");
                    });
                }},
        Command{"FileExAll", &frmMain::FileViewAsEXALL_Action, "GAMES", "*EXALL",
                [] {
                    return rendered([](Render::Sink &s) {
                        Render::ShowExAll(s, TestSupport::directorySector("$.GAMES"), "GAMES");
                    });
                }},
        Command{"DirectoryCat", &frmMain::DirectoryViewAsCAT_Action, "GAMES", "*CAT",
                [] { return rendered([](Render::Sink &s) { Render::ShowCat(s, kRoot); }); }},
        Command{"DirectoryEx", &frmMain::DirectoryViewAsEX_Action, "", "*EX",
                [] { return rendered([](Render::Sink &s) { Render::ShowEX(s, kRoot); }); }},
        Command{"DirectoryCatAll", &frmMain::DirectoryViewAsCATALL_Action, "", "*CATALL",
                [] { return rendered([](Render::Sink &s) { Render::ShowCatAll(s, kRoot, "$"); }); }},
        Command{"DirectoryExAll", &frmMain::DirectoryViewAsEXALL_Action, "", "*EXALL",
                [] { return rendered([](Render::Sink &s) { Render::ShowExAll(s, kRoot, "$"); }); }},
        Command{"FreeSpaceMap", &frmMain::DiscViewFreeSpaceMap_Action, "", "Free Disc Space Map",
                [] { return rendered([](Render::Sink &s) { Render::ShowMap(s); }); }}),
    [](const ::testing::TestParamInfo<Command> &info) { return std::string(info.param.name); });

TEST_F(ViewCommands, RecursiveListingsRecordTheDirectorysOwnName)
{
    // The focus stays on GAMES for all four commands.
    focus("GAMES");
    EXPECT_EQ(run(&frmMain::FileViewAsCATALL_Action)->gName, "GAMES");
    // A Directory command records the listed directory, the root "$", even though GAMES is
    // focused.
    EXPECT_EQ(run(&frmMain::DirectoryViewAsEXALL_Action)->gName, "$");
    // A single *CAT records no name.
    EXPECT_EQ(run(&frmMain::FileViewAsCAT_Action)->gName, "");
    EXPECT_EQ(run(&frmMain::DiscViewFreeSpaceMap_Action)->gName, "FreeSpace");
}

TEST_F(ViewCommands, DirectoryViewsShowTheListedDirectoryAndFileViewsTheRow)
{
    // List $.GAMES through its tree row; its first row is the directory OLD.
    Module1::mSelectedNode = TestSupport::directorySector("$.GAMES");
    main->GetRootTitles();
    focus("OLD");
    const QString games =
        rendered([](Render::Sink &s) { Render::ShowCat(s, TestSupport::directorySector("$.GAMES")); });
    const QString old =
        rendered([](Render::Sink &s) { Render::ShowCat(s, TestSupport::directorySector("$.GAMES.OLD")); });
    // Directory *CAT lists GAMES, the directory shown in the list.
    EXPECT_EQ(run(&frmMain::DirectoryViewAsCAT_Action)->shownText(), games);
    // File *CAT lists OLD, the focused row.
    EXPECT_EQ(run(&frmMain::FileViewAsCAT_Action)->shownText(), old);
}

TEST_F(ViewCommands, WithAnEmptyListTheFileViewsOpenNothingAndTheOthersStillOpen)
{
    ASSERT_TRUE(TestSupport::buildImage(""));
    main->RebuildTree();
    // -1 means no row is focused, which the file commands need.
    ASSERT_EQ(Module1::mSelectedItem, -1);
    using Command = bool (frmMain::*)();
    const Command fileCommands[] = {&frmMain::FileViewAsText_Action,     &frmMain::FileViewAsHex_Action,
                                    &frmMain::FileViewAsBasic_Action,    &frmMain::FileDisassembleFile_Action,
                                    &frmMain::FileViewAsWordwise_Action, &frmMain::FileViewAsCAT_Action,
                                    &frmMain::FileViewAsCATALL_Action,   &frmMain::FileViewAsEX_Action,
                                    &frmMain::FileViewAsEXALL_Action};
    for (const Command command : fileCommands)
        std::invoke(command, main);
    EXPECT_TRUE(views().empty());
    // The free space map and the directory listing need no row, so each still opens one window.
    EXPECT_NE(run(&frmMain::DiscViewFreeSpaceMap_Action), nullptr);
    EXPECT_NE(run(&frmMain::DirectoryViewAsCAT_Action), nullptr);
}

TEST_F(ViewCommands, EachCommandOpensANewWindowThatKeepsWhatItShowed)
{
    focus("TEXT");
    frmView *first = run(&frmMain::FileViewAsText_Action);
    frmView *second = run(&frmMain::FileViewAsText_Action);
    ASSERT_TRUE(first && second);
    // A second command opens a new window rather than reusing the first.
    EXPECT_NE(first, second);
    // The image changes afterwards; the views do not.
    put("$.TEXT", {'C', 'h', 'a', 'n', 'g', 'e', 'd', '.', '.', '.', '.'});
    // Refreshes the window from the changed image.
    main->GetRootTitles();
    // Each view keeps the text it rendered when it opened.
    EXPECT_EQ(first->shownText(), "Hello\r\nWorld");
    EXPECT_EQ(second->shownText(), "Hello\r\nWorld");
}

TEST_F(ViewCommands, MenuItemsOpenTheirViews)
{
    focus("TEXT");
    const size_t before = views().size();
    item("FileViewAsText")->trigger();
    item("DiscViewFreeSpaceMap")->trigger();
    // Each triggered item opens exactly one more view.
    EXPECT_EQ(views().size(), before + 2);
}

TEST_F(ViewCommands, QuitInAViewEndsTheProgramAsTheMainMenusQuitDoes)
{
    focus("TEXT");
    frmView *view = run(&frmMain::FileViewAsText_Action);
    ASSERT_NE(view, nullptr);
    // Marks the image changed so that quitting must ask about saving.
    Module1::gDirty = true;
    // Quit is triggered from the view's own menu bar, not the main window's.
    qobject_cast<frmViewMenu *>(view->menuBar())->item("FileQuit")->trigger();
    EXPECT_FALSE(main->isVisible());
    // The question is recorded once, in the same words as the main window's quit.
    EXPECT_EQ(questions, QStringList{"Save your changes now ? | Changes will be lost"});
}

} // namespace
