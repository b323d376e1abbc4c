// The main window's life cycle: opening on a blank image, the remembered place and options, layout
// and splitter, closing, and the commands it binds.

#include "appshell/about.h"
#include "appshell/menutable.h"
#include "appshell/windowplace.h"
#include "engine/engine.h"
#include "mainwindow/splitterbar.h"
#include "seriallink/link.h"
#include "seriallink/linkstate.h"
#include "seriallink/seriallink.h"
#include "tests/common/modalstep.h"
#include "windowtest.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QSerialPort>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace
{

// The option items that must start checked when no preferences exist, and that keep their marks
// through the stored preferences.
const char *const kStoredOptions[] = {"OptionsDeleteLockedFiles", "OptionsDeleteNonEmptyDirectories",
                                      "OptionsPadDiscImages",     "OptionsPlayWave",
                                      "OptionsAutoLoad",          "QuorrelCheckBeforeTransfer"};

using MainWindow = MainWindowTest;

// Opening with no image file gives a blank image: no file name, not dirty, the root alone in the
// tree and nothing in the list.
TEST_F(MainWindow, OpensOnABlankImageNamedNewDiscAdl)
{
    frmMain *w = open();
    EXPECT_EQ(w->windowTitle(), "Tavisk - NewDisc.adl");
    // Free and used add up to the image size asserted below: 653568 + 1792 = 655360.
    EXPECT_EQ(w->MsgText->text(), "653568 Bytes Free, 1792 Bytes Used");
    ASSERT_EQ(w->tvwDB->topLevelItemCount(), 1);
    const QTreeWidgetItem *root = w->tvwDB->topLevelItem(0);
    EXPECT_EQ(root->text(0), "$");
    // The tree's two hidden columns carry numbers, not names; column 1 matches the selected node 2
    // asserted below.
    EXPECT_EQ(root->text(1), "2");
    EXPECT_EQ(root->text(2), "-1");
    EXPECT_TRUE(w->tvwDB->isColumnHidden(1));
    EXPECT_TRUE(w->tvwDB->isColumnHidden(2));
    EXPECT_EQ(w->lvwDB->topLevelItemCount(), 0);
    const QTreeWidgetItem *headings = w->lvwDB->headerItem();
    QStringList texts;
    for (int column = 0; column < w->lvwDB->columnCount(); ++column)
        texts << headings->text(column);
    // The list shows its headings before any directory is listed, one per column.
    EXPECT_EQ(texts, (QStringList{"FileName", "Attr", "Seq", "Load", "Exec", "Size", "Sector"}));
    EXPECT_EQ(Module1::mSelectedItem, -1);
    EXPECT_EQ(Module1::mSelectedNode, 2);
    EXPECT_EQ(Module1::DiscImg.size(), 655360u);
    EXPECT_FALSE(Module1::gsFile.has_value());
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_FALSE(w->tmrRefresh->isActive());
    // The preferences file is written as the window opens, not only as it closes.
    EXPECT_TRUE(QFileInfo::exists(prefPath()));
    EXPECT_TRUE(messages.empty());
}

// With no stored place the window takes its default size of 800 by 600 and every stored option
// checked.
TEST_F(MainWindow, WithoutPreferencesOpensCentredAndWithEveryOptionChecked)
{
    frmMain *w = open();
    EXPECT_EQ(w->size(), QSize(800, 600));
    // Centred on a screen as wide as the window, the frame would stick out at the left edge: the
    // platform moves the window in by the frame's width.
    const QPoint centred = XMLPreferences::centredOnScreen0(QSize(800, 600));
    const QPoint frame = w->geometry().topLeft() - w->frameGeometry().topLeft();
    // The expected top left is the centred point pushed in by the frame where needed, e.g. centred
    // (0, 12) with a frame offset of (4, 30) gives (4, 30).
    EXPECT_EQ(w->geometry().topLeft(),
              QPoint(std::max(centred.x(), frame.x()), std::max(centred.y(), frame.y())));
    for (const char *option : kStoredOptions)
        EXPECT_TRUE(item(option)->isChecked()) << option;
    // Of the line speeds only 19200 starts checked.
    EXPECT_TRUE(item("SerialPort19200")->isChecked());
    for (const char *speed : {"SerialPort9600", "SerialPort4800", "SerialPort2400", "SerialPort1200"})
        EXPECT_FALSE(item(speed)->isChecked()) << speed;
}

TEST_F(MainWindow, RestoresTheStoredPlaceAndOptions)
{
    // The preferences are written before the window opens, so open() reads them. PadDiscImages is
    // not stored here and keeps its default, checked.
    storePreferences([] {
        XMLPreferences::SetPrefInteger("MainLeft", 10);
        XMLPreferences::SetPrefInteger("MainTop", 20);
        XMLPreferences::SetPrefInteger("MainWidth", 640);
        XMLPreferences::SetPrefInteger("MainHeight", 480);
        XMLPreferences::SetPrefBoolean("PlayWave", false);
        XMLPreferences::SetPrefBoolean("CheckBeforeTransfer", false);
    });
    frmMain *w = open();
    EXPECT_EQ(w->geometry(), QRect(10, 20, 640, 480));
    EXPECT_FALSE(item("OptionsPlayWave")->isChecked());
    EXPECT_FALSE(item("QuorrelCheckBeforeTransfer")->isChecked());
    EXPECT_TRUE(item("OptionsPadDiscImages")->isChecked());
}

// A stored place far off every screen is moved into the primary screen's available area; its size
// is kept.
TEST_F(MainWindow, BringsAStoredPlaceOffTheScreensBackIntoView)
{
    storePreferences([] {
        XMLPreferences::SetPrefInteger("MainLeft", -5000);
        XMLPreferences::SetPrefInteger("MainTop", 9000);
        XMLPreferences::SetPrefInteger("MainWidth", 500);
        XMLPreferences::SetPrefInteger("MainHeight", 300);
    });
    frmMain *w = open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y();
    EXPECT_EQ(w->size(), QSize(500, 300));
}

// Only the width is held at 400; the asked height of 500 stands.
TEST_F(MainWindow, AWidthUnder400Becomes400)
{
    frmMain *w = open();
    w->resize(300, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->width(), 400);
    EXPECT_EQ(w->height(), 500);
}

// Layout at a 1000-wide centre: tree 0..199, splitter 6 wide at 200, list from 206 and so 794
// wide, all stopping 20 above the bottom, where the status box takes the full width; the message
// text is 40 narrower than the status box.
TEST_F(MainWindow, LaysTheControlsOutAroundTheSplitter)
{
    frmMain *w = open();
    w->resize(1000, 700);
    QCoreApplication::processEvents();
    const int width = w->centralWidget()->width();
    const int height = w->centralWidget()->height();
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(w->tvwDB->geometry(), QRect(0, 0, 200, height - 20));
    EXPECT_EQ(w->Rectangle1->geometry(), QRect(200, 0, 6, height - 20));
    EXPECT_EQ(w->lvwDB->geometry(), QRect(206, 0, width - 206, height - 20));
    EXPECT_EQ(w->StatusBox->geometry(), QRect(0, height - 20, width, 20));
    EXPECT_EQ(w->MsgText->width(), width - 40);
}

// The press at x 3 sets the grip, so a drag to 103 moves the splitter by 100, from 200 to 300. A
// drag to 3 - 150 would put it at 150, under 200, and it stays at 300 rather than stopping at 200;
// a drag to 3 - 90 gives 210.
TEST_F(MainWindow, TheSplitterFollowsTheDragButStopsAt200)
{
    frmMain *w = open();
    EXPECT_TRUE(w->Rectangle1_MouseDown(3, 40));
    w->Rectangle1_MouseDrag(103, 40);
    EXPECT_EQ(w->Rectangle1->x(), 300);
    EXPECT_EQ(w->tvwDB->width(), 300);
    EXPECT_EQ(w->lvwDB->x(), 306);
    const QHeaderView *header = w->lvwDB->header();
    // After the move, the end of the last of the list's seven columns still fits inside its
    // viewport.
    EXPECT_LE(header->sectionPosition(6) + header->sectionSize(6), w->lvwDB->viewport()->width());
    w->Rectangle1_MouseDrag(3 - 150, 40);
    EXPECT_EQ(w->Rectangle1->x(), 300);
    w->Rectangle1_MouseDrag(3 - 90, 40);
    EXPECT_EQ(w->Rectangle1->x(), 210);
}

// However far right the splitter is dragged, the list keeps at least kMinListWidth and still
// reaches the right edge of the centre.
TEST_F(MainWindow, TheSplitterLeavesTheListSomeRoom)
{
    frmMain *w = open();
    w->Rectangle1_MouseDown(0, 0);
    w->Rectangle1_MouseDrag(5000, 0);
    EXPECT_GE(w->lvwDB->width(), frmMain::kMinListWidth);
    EXPECT_EQ(w->lvwDB->geometry().right(), w->centralWidget()->width() - 1);
}

// Closing writes the window's place and every option mark; the changed marks come back false and
// the untouched ones true.
TEST_F(MainWindow, ClosingStoresThePlaceAndTheOptionMarks)
{
    frmMain *w = open();
    item("OptionsPadDiscImages")->setChecked(false);
    item("QuorrelCheckBeforeTransfer")->setChecked(false);
    item("SerialPort9600")->setChecked(true);
    w->setGeometry(30, 40, 700, 500);
    QCoreApplication::processEvents();
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(questions.isEmpty());

    reloadPreferences();
    EXPECT_EQ(XMLPreferences::GetPrefInteger("MainLeft", 0), 30);
    EXPECT_EQ(XMLPreferences::GetPrefInteger("MainTop", 0), 40);
    EXPECT_EQ(XMLPreferences::GetPrefInteger("MainWidth", 0), 700);
    EXPECT_EQ(XMLPreferences::GetPrefInteger("MainHeight", 0), 500);
    EXPECT_FALSE(XMLPreferences::GetPrefBoolean("PadDiscImages", true));
    EXPECT_FALSE(XMLPreferences::GetPrefBoolean("CheckBeforeTransfer", true));
    for (const char *key : {"DeleteLocked", "DeleteNonEmptyDirectories", "PlayWave", "AutoLoad"})
        EXPECT_TRUE(XMLPreferences::GetPrefBoolean(key, false)) << key;
    // A line speed item is not written; the default -1 comes back.
    EXPECT_EQ(XMLPreferences::GetPrefInteger("SerialPort9600", -1), -1); // line speeds are not kept
}

// Two closes of a dirty image ask the question only once.
TEST_F(MainWindow, ClosingWithUnsavedChangesAsksOnce)
{
    frmMain *w = open();
    Module1::gDirty = true;
    w->close();
    w->close();
    EXPECT_EQ(questions, QStringList{"Save your changes now ? | Changes will be lost"});
    // The image stays dirty, and the preferences are still written.
    EXPECT_TRUE(Module1::gDirty); // No saved nothing
    EXPECT_TRUE(QFileInfo::exists(prefPath()));
}

// Quit takes the same path as closing the window, so the size set here reaches the preferences,
// and the dirty image asks once.
TEST_F(MainWindow, QuitClosesTheWindowSoThePreferencesAreWritten)
{
    frmMain *w = open();
    w->resize(720, 540);
    QCoreApplication::processEvents();
    Module1::gDirty = true;
    item("FileQuit")->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(questions.size(), 1);
    reloadPreferences();
    EXPECT_EQ(XMLPreferences::GetPrefInteger("MainWidth", 0), 720);
}

// A desktop open request on a dirty image asks about saving first; the named file does not exist,
// so the image is not replaced.
TEST_F(MainWindow, ADesktopDocumentOffersToSaveUnsavedChangesFirst)
{
    open();
    Module1::gDirty = true;
    QFileOpenEvent event(QStringLiteral("/discs/other.adl"));
    QCoreApplication::sendEvent(qApp, &event);
    EXPECT_EQ(questions, QStringList{"Save your changes now ? | Changes will be lost"});
    EXPECT_TRUE(Module1::gDirty); // the file is not there, so the changed image stays

    // With a clean image the same request asks nothing, so the count stays at one.
    Module1::gDirty = false;
    QCoreApplication::sendEvent(qApp, &event);
    EXPECT_EQ(questions.size(), 1);
}

// Each command, check and quit row of the menu table must have its item connected to the window.
TEST_F(MainWindow, EveryCommandItemIsBoundToItsHandler)
{
    frmMain *w = open();
    int bound = 0;
    for (const MainMenu::Row &row : MainMenu::rows()) {
        if (row.kind != MainMenu::Kind::Command && row.kind != MainMenu::Kind::Check &&
            row.kind != MainMenu::Kind::Quit)
            continue;
        // Undoing the window's connection succeeds only where one was made.
        EXPECT_TRUE(QObject::disconnect(item(row.name), &QAction::triggered, w, nullptr)) << row.name;
        // disconnect returns true only where a connection existed, so an unbound item fails here;
        // adding or removing such rows changes the count of 77.
        ++bound;
    }
    EXPECT_EQ(bound, 77);
}

TEST_F(MainWindow, HelpAboutShowsTheAboutBox)
{
    open();
    QString version;
    // The handler is set up before the command that shows the box, then reads the version and
    // closes it with OK.
    TestSupport::onNextModal<frmAbout>([&version](frmAbout *box) {
        version = box->lblVersion->text();
        box->cmdOK_Action();
    });
    item("HelpAboutTavisk")->trigger();
    EXPECT_EQ(version, "2.0.0");
}

// Triggering a speed moves the mark off 19200; triggering the checked one again leaves it checked
// rather than clearing it.
TEST_F(MainWindow, ChoosingALineSpeedMovesTheCheckMark)
{
    open();
    item("SerialPort2400")->trigger();
    EXPECT_TRUE(item("SerialPort2400")->isChecked());
    EXPECT_FALSE(item("SerialPort19200")->isChecked());
    item("SerialPort2400")->trigger();
    EXPECT_TRUE(item("SerialPort2400")->isChecked());
}

TEST_F(MainWindow, ClickingAListRowEnablesTheViewsForItsKind)
{
    frmMain *w = open();
    // Rows are made by hand: GAMES has directory attributes and no load or exec address, PROG has
    // addresses and a size.
    new QTreeWidgetItem(w->lvwDB, {"GAMES", "DLR", "(01)", "000007", "", "", ""});
    new QTreeWidgetItem(w->lvwDB, {"PROG", "LWR", "(01)", "FFFF0E00", "FFFF8023", "00000100", "00000C"});
    auto click = [w](int row) {
        const QRect rect = w->lvwDB->visualItemRect(w->lvwDB->topLevelItem(row));
        QTest::mouseClick(w->lvwDB->viewport(), Qt::LeftButton, {}, rect.center());
    };
    EXPECT_FALSE(item("FileViewAsText")->isEnabled());
    // Clicking the file row selects index 1 and enables the text view but not the CAT view; the
    // directory row swaps them.
    click(1);
    EXPECT_EQ(Module1::mSelectedItem, 1);
    EXPECT_TRUE(item("FileViewAsText")->isEnabled());
    EXPECT_FALSE(item("FileViewAsCAT")->isEnabled());
    click(0);
    EXPECT_FALSE(item("FileViewAsText")->isEnabled());
    EXPECT_TRUE(item("FileViewAsCAT")->isEnabled());
}

// The engine reaches the window only through hooks: MsgBar sets the status text, a dirty image
// adds "*" to the title, padDiscImages follows the option item, and setBusy sets and removes the
// wait cursor.
TEST_F(MainWindow, TheEngineReachesTheWindowThroughItsHooks)
{
    frmMain *w = open();
    Module1::gsRoot = "GAMES.ADF";
    Module1::gDirty = true;
    Module1::MsgBar("1024 Bytes Free, 0 Bytes Used", false);
    EXPECT_EQ(w->MsgText->text(), "1024 Bytes Free, 0 Bytes Used");
    EXPECT_EQ(w->windowTitle(), "Tavisk - GAMES.ADF*");
    // Cleared so this dirty image does not cause a save question when the window later closes.
    Module1::gDirty = false;

    EXPECT_TRUE(Module1::ui.padDiscImages());
    item("OptionsPadDiscImages")->trigger();
    EXPECT_FALSE(Module1::ui.padDiscImages());

    Module1::setBusy(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Module1::setBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindow, ClosingWithThePortOpenTellsTheBbcToQuit)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // openpty gives a pseudo-terminal pair; the window's port opens the slave's name and the test
    // reads what reaches the master.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    frmMain *w = open();
    w->Serial1->setPortName(QString::fromLocal8Bit(name));
    ASSERT_TRUE(w->Serial1->open(QIODevice::ReadWrite));
    Module1::gSerialPortOpen = true;
    w->close();
    EXPECT_FALSE(w->Serial1->isOpen());
    char sent[8] = {};
    pollfd ready{master, POLLIN, 0};
    // Waits at most 2000 ms, so a close that sends nothing fails rather than blocks.
    ASSERT_EQ(poll(&ready, 1, 2000), 1); // never hang when nothing was sent
    const ssize_t n = read(master, sent, sizeof sent);
    EXPECT_EQ(std::string(sent, n > 0 ? size_t(n) : 0), "Q");
    ::close(slave);
    ::close(master);
}

// wanted is the asked rectangle, screens the available areas, expected what keepOnScreen returns.
struct PlaceCase {
    const char *name;
    QRect wanted;
    QList<QRect> screens;
    QRect expected;
};

class Place : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(Place, KeepsTheWindowOnAScreen)
{
    EXPECT_EQ(WindowPlace::keepOnScreen(GetParam().wanted, GetParam().screens), GetParam().expected);
}

// Two screens side by side: the left one 1280 by 1024, the right one 1920 by 1080, from x 1280 to
// 3200.
const QRect kLeft(0, 0, 1280, 1024);
const QRect kRight(1280, 0, 1920, 1080);

// Worked cases: y 5000 below both screens becomes 1024 - 600 = 424; x 3000 on the right one
// becomes 3200 - 800 = 2400 and y 500 becomes 1080 - 600 = 480; a window larger than its screen
// takes the screen's size; with no screen the rectangle is returned as asked.
INSTANTIATE_TEST_SUITE_P(
    Screens, Place,
    ::testing::Values(
        PlaceCase{"WhollyOnAScreen", {100, 100, 800, 600}, {kLeft, kRight}, {100, 100, 800, 600}},
        PlaceCase{"OnTheSecondScreen", {1400, 50, 800, 600}, {kLeft, kRight}, {1400, 50, 800, 600}},
        PlaceCase{"OffToTheLeft", {-5000, 100, 800, 600}, {kLeft, kRight}, {0, 100, 800, 600}},
        PlaceCase{"BelowEveryScreen", {100, 5000, 800, 600}, {kLeft, kRight}, {100, 424, 800, 600}},
        PlaceCase{"MostlyOnTheSecondScreen", {3000, 500, 800, 600}, {kLeft, kRight}, {2400, 480, 800, 600}},
        PlaceCase{"LargerThanItsScreen", {0, 0, 3000, 2000}, {kLeft}, {0, 0, 1280, 1024}},
        PlaceCase{"NoScreenKnown", {-50, -50, 800, 600}, {}, {-50, -50, 800, 600}}),
    [](const ::testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

} // namespace

TEST_F(MainWindow, TraceAndReconnectItemsReachTheSerialLink)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    open();
    SerialLink &link = SerialLink::current();
    const QString path = QString::fromLocal8Bit(name);
    // The link sees only this pty as a port and reports its messages into a local list instead of
    // a box.
    link.hooks.portList = [path] { return QStringList{path}; };
    QStringList linkMessages;
    link.hooks.message = [&linkMessages](const QString &text, const QString &) { linkMessages << text; };
    const Module7::Timeouts saved = Module7::timeouts;
    // Short timeouts make the unanswered reconnect end quickly; they are global, so they are put
    // back at the end for later tests.
    Module7::timeouts.firstReplyByte = 200;
    Module7::timeouts.replyByte = 50;
    Module7::timeouts.drain = 50;
    Module7::timeouts.afterSpeedSwitch = 10;

    // A BBC that never answers.
    item("SerialPortReconnect")->trigger();
    // Nothing reads or answers on the master side, so the reconnect reports no answer.
    EXPECT_EQ(linkMessages, QStringList{"Beeb Not Responding"});

    // The Trace item sets gTraceWindow and shows a top-level window titled Trace; closing that
    // window clears the flag once events run.
    item("TraceWindow")->trigger();
    EXPECT_TRUE(Module1::gTraceWindow);
    QWidget *trace = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "Trace")
            trace = top;
    ASSERT_NE(trace, nullptr);
    trace->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Module1::gTraceWindow);

    Module7::timeouts = saved;
    // The port is closed here if the reconnect left it open, so the shared link state does not
    // carry into other tests.
    if (Module1::gSerialPortOpen)
        frmMain::existing()->Serial1->close();
    Module1::gSerialPortOpen = false;
    ::close(slave);
    ::close(master);
}
