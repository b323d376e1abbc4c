// The main window as a new user meets it: a context menu acts on the row it was opened on, and
// unsaved changes stay marked until something really replaces them.

#include "edittest.h"
#include "viewers/frmview.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>

#include <deque>
#include <fstream>
#include <optional>

namespace
{

using Strings = std::vector<std::string>;
using WindowFaults = EditWindowTest;

// A press of the secondary button at a point of view's rows, and the context menu request it raises.
void contextClick(QTreeWidget *view, const QPoint &at)
{
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &request);
}

QAction *menuItem(const char *name)
{
    return frmMainMenu::existing()->item(QString::fromLatin1(name));
}

QPoint centreOf(QTreeWidget *view, QTreeWidgetItem *row)
{
    return view->visualItemRect(row).center();
}

// --- The directory tree's context menu -----------------------------------------------------------

struct TreeClick {
    const char *name;
    const char *clicked; // the row clicked, or nullptr for the empty space below the rows
    std::string deleted;
    friend void PrintTo(const TreeClick &click, std::ostream *out) { *out << click.name; }
};

class TreeContextMenu : public EditWindowTest, public ::testing::WithParamInterface<TreeClick>
{
};

TEST_P(TreeContextMenu, DeleteDirectoryActsOnTheHighlightedRow)
{
    openWith("$.DI/\n$.DIRECTORY6/");
    QTest::mouseClick(w->tvwDB->viewport(), Qt::LeftButton, {},
                      centreOf(w->tvwDB, treeRowNamed("DIRECTORY6")));
    ASSERT_EQ(Module1::mSelectedNode, TestSupport::directorySector("$.DIRECTORY6"));

    const QPoint at = GetParam().clicked ? centreOf(w->tvwDB, treeRowNamed(GetParam().clicked))
                                         : QPoint(5, w->tvwDB->viewport()->height() - 5);
    contextClick(w->tvwDB, at);
    EXPECT_TRUE(w->DirectoryMenu()->isVisible());
    // The highlight and the listed directory are the one the menu will act on.
    const int32_t target = TestSupport::directorySector("$." + GetParam().deleted);
    ASSERT_EQ(Module1::mSelectedNode, target);
    ASSERT_EQ(w->tvwDB->selectedItems().size(), 1);
    EXPECT_EQ(w->tvwDB->selectedItems().front()->text(1), QString::number(target));
    EXPECT_EQ(w->tvwDB->currentItem(), w->tvwDB->selectedItems().front());
    w->DirectoryMenu()->hide();

    item("DirectoryDeleteDirectory")->trigger();
    Strings left{"DI", "DIRECTORY6"};
    std::erase(left, GetParam().deleted);
    EXPECT_EQ(catalogue(2), left);
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

INSTANTIATE_TEST_SUITE_P(WindowFaults, TreeContextMenu,
                         ::testing::Values(TreeClick{"OnAnotherRowChoosesIt", "DI", "DI"},
                                           TreeClick{"OnEmptySpaceKeepsTheChoice", nullptr, "DIRECTORY6"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WindowFaults, ATreeContextClickListsTheRowAsALeftClickDoes)
{
    openWith("$.GAMES.ELITE 0 0 10\n$.TEXT 0 0 10");
    contextClick(w->tvwDB, centreOf(w->tvwDB, treeRowNamed("GAMES")));
    w->DirectoryMenu()->hide();
    EXPECT_EQ(Module1::gSelectedNode, 1);
    EXPECT_EQ(listNames(), QStringList{"ELITE"});
    EXPECT_EQ(Module1::mSelectedItem, 0);
}

TEST_F(WindowFaults, AFileListContextClickActsOnTheClickedRow)
{
    openWith("$.A 0 0 10\n$.B 0 0 10");
    ASSERT_EQ(Module1::mSelectedItem, 0);
    contextClick(w->lvwDB, centreOf(w->lvwDB, listRow("B")));
    EXPECT_TRUE(w->FileMenu()->isVisible());
    w->FileMenu()->hide();
    item("FileViewAsText")->trigger();
    QPointer<frmView> view;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<frmView *>(window))
            view = found;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->gName, "B");
    delete view.data();
}

// --- The save offer answered No ------------------------------------------------------------------

struct AfterNo {
    const char *name;
    // Runs the command; file dialogs are answered from chosen.
    std::function<void(frmMain *w, std::deque<std::optional<std::filesystem::path>> &chosen)> command;
    bool replaced; // the command replaced the image, so the changes are gone by the user's choice
    friend void PrintTo(const AfterNo &after, std::ostream *out) { *out << after.name; }
};

class SaveOfferAnsweredNo : public EditWindowTest, public ::testing::WithParamInterface<AfterNo>
{
};

TEST_P(SaveOfferAnsweredNo, TheChangesStayMarkedUntilTheImageIsReplaced)
{
    openWith("$.KEEP 0 0 10");
    ASSERT_GE(Module2::NewDirectory(2, "NEW"), 0);
    w->GetRootTitles();
    ASSERT_TRUE(w->windowTitle().endsWith("*"));

    GetParam().command(w, chosenFiles);
    EXPECT_EQ(questions, QStringList{"Save your changes now ? | Changes will be lost"});
    EXPECT_EQ(Module1::gDirty, !GetParam().replaced);
    EXPECT_EQ(w->windowTitle().endsWith("*"), !GetParam().replaced);
    EXPECT_EQ(Module2::GetPos(2, "NEW") >= 0, !GetParam().replaced);

    // Kept changes are offered again when the window closes; the question comes once.
    w->close();
    EXPECT_EQ(questions.size(), GetParam().replaced ? 1 : 2);
    EXPECT_FALSE(w->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    WindowFaults, SaveOfferAnsweredNo,
    ::testing::Values(
        AfterNo{"OpenDialogCancelled", [](frmMain *, auto &) { menuItem("DiscOpenDiscImage")->trigger(); },
                false},
        AfterNo{"OpenOfAFileThatIsNoImage",
                [](frmMain *, auto &chosen) {
                    QTemporaryDir folder;
                    const std::filesystem::path file = folder.filePath("notes.adf").toStdString();
                    std::ofstream(file) << "not a disc image";
                    chosen.push_back(file);
                    menuItem("DiscOpenDiscImage")->trigger();
                },
                false},
        AfterNo{"DesktopDocumentThatIsMissing",
                [](frmMain *w, auto &) { w->openDocument(QStringLiteral("/no such folder/x.adl")); }, false},
        AfterNo{"NewDiscImage", [](frmMain *, auto &) { menuItem("NewDiscImageTrackSSD160Kadf")->trigger(); },
                true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
