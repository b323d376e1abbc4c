// Menu enabling: which of the rule items an enabling pass leaves enabled, for a few selections.

#include "appshell/app.h"
#include "appshell/mainmenu.h"
#include "engine/image.h"
#include "fakemainwindow.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>

namespace
{

// The ten items whose enabled state each case checks. enabledRuleItems() builds its list in this
// order and compares it as a whole, so every expected list must name its items in this same order.
const QStringList kRuleItems{
    "FileViewAsText",   "FileViewAsBasic", "FileViewAsWordwise", "FileDisassembleFile", "FileViewAsCAT",
    "FileViewAsCATALL", "FileViewAsEX",    "FileViewAsEXALL",    "TraceWindow",         "TraceToFile"};
const QStringList kFileViews{"FileViewAsText", "FileViewAsBasic", "FileViewAsWordwise",
                             "FileDisassembleFile"};
const QStringList kListings{"FileViewAsCAT", "FileViewAsCATALL", "FileViewAsEX", "FileViewAsEXALL"};
const QStringList kTrace{"TraceWindow", "TraceToFile"};

// One parameterized case. `name` becomes the test's name suffix. `rows` holds each file-list row's
// column-1 letters. `selected` is the focused row, with -1 for none. The two flags are copied into
// the trace globals before the pass.
struct Case {
    const char *name;
    QStringList rows;
    int selected;
    bool traceWindow;
    bool traceFileOpen;
    QStringList enabled; // of the ten rule items
};

class Enabling : public ::testing::TestWithParam<Case>
{
protected:
    // `m_bar` takes ownership of the pointer that `instance()` returns, so each test gets a bar
    // that is deleted when the fixture ends. The fake window is attached before any enabling pass
    // reads the selection.
    void SetUp() override
    {
        m_app = App::create();
        m_bar.reset(frmMainMenu::instance());
        m_app->setMainWindow(&m_window);
    }
    // The window is detached before the fixture's `m_window` is destroyed. The trace flags are
    // globals, so they are cleared here to keep one case's setting out of the next.
    void TearDown() override
    {
        m_app->setMainWindow(nullptr);
        Module1::gTraceWindow = false;
        Module1::gTraceFileOpen = false;
    }
    // Reads back the enabled rule items in `kRuleItems` order. For example, a file row gives the
    // four file views followed by the two trace items.
    QStringList enabledRuleItems() const
    {
        QStringList on;
        for (const QString &name : kRuleItems)
            if (m_bar->item(name)->isEnabled())
                on << name;
        return on;
    }

    App *m_app = nullptr;
    std::unique_ptr<frmMainMenu> m_bar;
    FakeMainWindow m_window;
};

// Sets the rows, the selection and the trace state, and runs one pass. The two items outside the
// rules must stay enabled whatever the selection is.
TEST_P(Enabling, EnablesExactlyTheItemsTheSelectionAllows)
{
    const Case &c = GetParam();
    m_window.attributes = c.rows;
    m_window.selected = c.selected;
    Module1::gTraceWindow = c.traceWindow;
    Module1::gTraceFileOpen = c.traceFileOpen;
    m_app->Event_EnableMenuItems();
    EXPECT_EQ(enabledRuleItems(), c.enabled);
    EXPECT_TRUE(m_bar->item("FileViewAsHex")->isEnabled());
    EXPECT_TRUE(m_bar->item("DirectoryViewAsCAT")->isEnabled());
}

// Index 0 of an empty list is past its last row, so it enables nothing. A present row with no
// letters, by contrast, counts as a file row. Lower-case "dl" still reads as a directory. An open
// trace disables its own item and leaves the other one enabled.
INSTANTIATE_TEST_SUITE_P(
    Selections, Enabling,
    ::testing::Values(
        Case{"NoRowSelected", {"WR", "DL"}, -1, false, false, kTrace},
        Case{"SelectedRowOfAnEmptyList", {}, 0, false, false, kTrace},
        Case{"FileRow", {"LWR"}, 0, false, false, kFileViews + kTrace},
        Case{"FileRowWithoutLetters", {""}, 0, false, false, kFileViews + kTrace},
        Case{"DirectoryRow", {"DLR"}, 0, false, false, kListings + kTrace},
        Case{"LowerCaseDirectoryLetter", {"dl"}, 0, false, false, kListings + kTrace},
        Case{"OnlyTheFocusedRowDecides", {"DL", "WR", "DLR"}, 1, false, false, kFileViews + kTrace},
        Case{"TraceWindowOpen", {}, -1, true, false, {"TraceToFile"}},
        Case{"TraceFileOpen", {}, -1, false, true, {"TraceWindow"}},
        Case{"BothTracesOpen", {"WR"}, 0, true, true, kFileViews}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// Emitting `aboutToShow` on the File menu runs the pass with no direct call. The second emit,
// after the row changes to "D", shows the pass runs again on every opening rather than once.
TEST_F(Enabling, RunsBeforeAMenuOpens)
{
    m_window.attributes = {"WR"};
    m_window.selected = 0;
    emit m_bar->menu("FileMenu")->aboutToShow();
    EXPECT_TRUE(m_bar->item("FileViewAsText")->isEnabled());

    m_window.attributes = {"D"};
    emit m_bar->menu("FileMenu")->aboutToShow();
    EXPECT_FALSE(m_bar->item("FileViewAsText")->isEnabled());
    EXPECT_TRUE(m_bar->item("FileViewAsCAT")->isEnabled());
}

// With no row selected, the pass disables the item. Activating a disabled `QAction` emits no
// `triggered`, so the handler count stays 0.
TEST_F(Enabling, DisabledItemIgnoresItsShortcut)
{
    int runs = 0;
    QObject::connect(m_bar->item("FileViewAsBasic"), &QAction::triggered, [&runs] { ++runs; });
    m_window.selected = -1;
    m_app->Event_EnableMenuItems();
    m_bar->item("FileViewAsBasic")->activate(QAction::Trigger);
    EXPECT_EQ(runs, 0);
}

} // namespace
