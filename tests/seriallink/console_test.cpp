// The star-command console against the simulated BBC: output without the banners, errors, a banner
// split across reads, the command on the wire, refusal while busy, closing mid-command, and the
// pane's Find, Save File and place.

#include "linkfixture.h"

#include "appshell/preferences.h"
#include "appshell/uihooks.h"
#include "seriallink/frmcli.h"
#include "seriallink/linkstate.h"
#include "seriallink/protocol/banners.h"
#include "tests/support/uirecorder.h"
#include "viewers/frmfind.h"
#include "viewers/viewstate.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>

namespace
{

using namespace std::chrono_literals;

// Output as the pane holds it: every CR followed by LF.
QString inPane(const std::string &output)
{
    return QString::fromStdString(output).replace("\r", "\r\n");
}

// A command that prints output (with a pause of 300 ms after pauseAfter bytes of output and
// banner, if given), and one that fails after printing before.
sim::StarReply prints(const std::string &output, size_t pauseAfter = 0)
{
    sim::StarReply reply;
    reply.output = output;
    reply.pauseAfter = pauseAfter;
    return reply;
}

sim::StarReply fails(const std::string &errorText, const std::string &before = "")
{
    sim::StarReply reply;
    reply.fails = true;
    reply.errorText = errorText;
    reply.before = before;
    return reply;
}

// Output in the BBC's own form, with CR alone ending each line and one empty line (the double CR).
const std::string kCatOutput = "[Games]\r$     (02)\rDrive:0  Option 00\r\rGAMES   DLR(01)\r";

// Console tests run the star-command window against the simulated BBC, which answers CAT with
// kCatOutput unless a test sets another reply. The fixture keeps the Find dialog's showModal so
// that it can be put back afterwards.
class Console : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        m_bbc->setStarReply("CAT", prints(kCatOutput));
        m_savedFind = frmFind::showModal;
    }
    void TearDown() override
    {
        // m_cli is a QPointer, so it is null once the window has been deleted; close is called
        // only on a window that still exists.
        if (m_cli)
            m_cli->close();
        // Runs the pending deferred deletes so that a closed console is destroyed before the next
        // test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmFind::showModal = m_savedFind;
        LinkTest::TearDown();
    }

    frmCLI *console()
    {
        m_cli = frmCLI::instance();
        m_cli->show();
        return m_cli;
    }
    // Types the command and presses Return, which runs it to its end.
    void run(const QString &command)
    {
        console()->txtCmd->setText(command);
        // The key click goes through the field's own key handling, the same way a user's Return
        // does.
        QTest::keyClick(m_cli->txtCmd, Qt::Key_Return);
    }
    // What the BBC received as text.
    std::string wire() const
    {
        std::string text;
        for (const sim::ReceivedByte &b : m_bbc->received())
            text += static_cast<char>(b.byte);
        return text;
    }

    // Guarded, so the tests can check whether the console window has been deleted after it was
    // closed.
    QPointer<frmCLI> m_cli;
    TestSupport::UiRecorder m_ui;
    std::function<void(frmFind &)> m_savedFind;
};

TEST_F(Console, ConnectsFirstThenShowsTheOutputWithoutTheBannerAndClearsTheCommand)
{
    // No openAt19200 first, so the command has to bring up the connection itself.
    run("CAT");
    EXPECT_TRUE(m_messages.empty());
    // The speed command comes first, then the typed command with two asterisks in front and a CR
    // after it.
    EXPECT_EQ(m_bbc->commands(), (std::vector<std::string>{" S19200\r", "**CAT\r"}));
    EXPECT_EQ(m_cli->shownText(), "[Games]\r\n$     (02)\r\nDrive:0  Option 00\r\n\r\nGAMES   DLR(01)\r\n");
    // The pane text holds CR LF for every CR, and the widget shows each of them as one line break.
    EXPECT_EQ(m_cli->rtbCLI->toPlainText(), "[Games]\n$     (02)\nDrive:0  Option 00\n\nGAMES   DLR(01)\n");
    EXPECT_TRUE(m_cli->txtCmd->text().isEmpty());
    EXPECT_TRUE(Module1::gSerialPortOpen);
}

// One row of the wire table: the text typed into the field and the exact bytes the BBC must
// receive after the connection.
struct WireCase {
    std::string name;
    QString typed;
    std::string onTheWire; // after the connection
};

class ConsoleWire : public Console, public ::testing::WithParamInterface<WireCase>
{
};

TEST_P(ConsoleWire, SendsAnAsteriskAloneAndThenTheCommandWithOneMore)
{
    openAt19200();
    run(GetParam().typed);
    ASSERT_TRUE(m_bbc->waitForCommands(1, 10000ms));
    EXPECT_EQ(wire(), GetParam().onTheWire);
}

// Two asterisks always go in front of the typed text, even when it already starts with one, so an
// empty command still goes out as "**" and CR.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleWire,
                         ::testing::Values(WireCase{"Plain", "CAT", "**CAT\r"},
                                           WireCase{"AlreadyStarred", "*CAT", "***CAT\r"},
                                           WireCase{"Empty", "", "**\r"}),
                         [](const auto &info) { return info.param.name; });

TEST_F(Console, AnErrorShowsTheErrorTextAndKeepsTheCommand)
{
    openAt19200();
    m_bbc->setStarReply("CST", fails("Bad command\r"));
    run("CST");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], std::make_pair(QString("Bad command\r"), QString("* Command Error")));
    // The simulator records a second command, named "echo", after the failed one.
    EXPECT_EQ(m_bbc->commands(), (std::vector<std::string>{"**CST\r", "echo"}));
    EXPECT_TRUE(m_cli->shownText().isEmpty());
    // The failed command stays in the field so that it can be edited and sent again.
    EXPECT_EQ(m_cli->txtCmd->text(), "CST");
}

TEST_F(Console, AnErrorAfterSomeOutputShowsTheOutputButNeverTheBanner)
{
    openAt19200();
    // The command prints "first line" and then fails: that output is shown, but the error banner
    // never reaches the pane.
    m_bbc->setStarReply("TYPE X", fails("Disc fault\r", "first line\r"));
    run("TYPE X");
    EXPECT_EQ(m_cli->shownText(), "first line\r\n");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].first, "Disc fault\r");
    EXPECT_EQ(m_cli->txtCmd->text(), "TYPE X");
}

TEST_F(Console, ABannerSplitAcrossTwoReadsIsRecognisedAndNotShown)
{
    openAt19200();
    // A pause of 300 ms, longer than the silence that ends a read, nine characters into the banner.
    m_bbc->setStarReply("CAT", prints(kCatOutput, kCatOutput.size() + 9));
    run("CAT");
    // Both parts of the split banner are recognised and kept out of the pane, so only the output
    // itself is shown.
    EXPECT_EQ(m_cli->shownText(), inPane(kCatOutput));
    EXPECT_TRUE(m_cli->txtCmd->text().isEmpty());
    EXPECT_TRUE(m_messages.empty());
}

// Silence after a working connection gives a different message from the one a failed connection
// gives.
TEST_F(Console, NoReplyAtAllIsAProblemSendingTheCommand)
{
    openAt19200();
    expectSilence();
    sim::Faults faults;
    faults.silent = true;
    m_bbc->setFaults(faults);
    run("CAT");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0],
              std::make_pair(QString("Problem sending * Command"), QString("* Command Error")));
    EXPECT_EQ(m_cli->txtCmd->text(), "CAT");
}

TEST_F(Console, AnUnansweredConnectionSendsNothingAndLeavesThePortOpen)
{
    expectSilence();
    sim::Faults faults;
    faults.silent = true;
    m_bbc->setFaults(faults);
    console()->txtCmd->setText("CAT");
    // The handler returns false, and the only thing the BBC received is the speed command: the
    // typed command was never sent.
    EXPECT_FALSE(m_cli->txtCmd_KeyDown("\r"));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], std::make_pair(QString("Beeb Not Responding"), QString("Tavisk")));
    EXPECT_EQ(m_bbc->commands(), std::vector<std::string>{" S19200\r"});
    EXPECT_EQ(m_cli->txtCmd->text(), "CAT");
    EXPECT_TRUE(Module1::gSerialPortOpen);
}

TEST_F(Console, ReturnWhileAnotherSerialOperationRunsIsSwallowed)
{
    openAt19200();
    {
        // While this guard lives, another serial operation counts as running.
        const SerialOperation running;
        console()->txtCmd->setText("CAT");
        // Return is swallowed (true) and the command is not sent.
        EXPECT_TRUE(m_cli->txtCmd_KeyDown("\r"));
        // Other keys are the field's own.
        EXPECT_FALSE(m_cli->txtCmd_KeyDown("A"));
    }
    // Lets any delayed send happen after the guard has gone, which proves the swallowed command
    // was dropped and not merely held back.
    Module7::DoEvents(100);
    EXPECT_TRUE(m_bbc->received().empty());
    EXPECT_EQ(m_cli->txtCmd->text(), "CAT");
}

TEST_F(Console, ALeftOverAbortDoesNotStopTheCommand)
{
    openAt19200();
    // An abort flag left over from earlier work must not stop a newly started command.
    Module1::TXAbort = true;
    run("CAT");
    EXPECT_EQ(m_cli->shownText(), inPane(kCatOutput));
}

TEST_F(Console, ClosingMidCommandEndsItCleanlyAndTheNextCommandIsInStep)
{
    openAt19200();
    // The BBC holds the rest of the output back until the console is closed.
    sim::StarReply held = prints(kCatOutput, 5);
    held.holdAtPause = true;
    m_bbc->setStarReply("CAT", held);
    // The close aborts the command and drains the line: the drain's silence outlasts the time a busy
    // machine may hold the simulated BBC up before it sends the rest.
    Module7::timeouts.drain = 1500;
    console()->txtCmd->setText("CAT");
    bool closed = false;
    QTimer poll;
    // Polls every 5 ms while the key handler blocks. Once the BBC is holding and some output is
    // showing, it closes the console and then lets the BBC send the rest.
    QObject::connect(&poll, &QTimer::timeout, m_link.get(), [&] {
        if (!closed && m_cli && m_bbc->holding() && !m_cli->shownText().isEmpty()) {
            closed = true;
            m_cli->close();
            m_bbc->release();
        }
    });
    poll.start(5);
    // Straight to the handler: the window goes while its key is being handled.
    m_cli->txtCmd_KeyDown("\r");
    poll.stop();
    // A second release, so that the BBC's thread is not left holding when the poll never fired.
    m_bbc->release();
    ASSERT_TRUE(closed) << "the console never showed the start of the output; the link said: " << linkSaid();
    // Runs the deferred delete of the closed window.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_cli); // closed and gone; nothing was written to it after
    // No long operation is left running after the aborted command.
    EXPECT_FALSE(LongOperation::running());

    m_bbc->setStarReply("CAT", prints(kCatOutput));
    run("CAT");
    // The next command's output matches exactly, so none of the held-back output was left on the
    // line.
    EXPECT_EQ(m_cli->shownText(), inPane(kCatOutput));
}

TEST_F(Console, FindFindNextAndSaveFileWorkOnThePane)
{
    openAt19200();
    m_bbc->setStarReply("CAT", prints("GAMES\rgames\r"));
    run("CAT");
    // The modal Find dialog is replaced by one that types "games" and presses OK without blocking.
    frmFind::showModal = [](frmFind &dialog) {
        dialog.txtFind->setText("games");
        dialog.cmdOK_Action();
    };
    auto *bar = qobject_cast<frmCLIMenu *>(m_cli->menuBar());
    ASSERT_NE(bar, nullptr);
    bar->item("EditFind")->trigger();
    EXPECT_EQ(m_cli->fp, 1);
    bar->item("EditFindNext")->trigger();
    EXPECT_EQ(m_cli->fp, 7); // the CR LF of the text is one line break in the pane
    EXPECT_EQ(m_cli->rtbCLI->textCursor().selectedText(), "games");
    bar->item("EditFindNext")->trigger();
    EXPECT_EQ(m_cli->fp, -1);

    // With a save name set, the fixture's file chooser returns this path; if it were empty the
    // chooser would return nothing, as a cancel would.
    m_saveName = m_companionDir.filePath("console.txt");
    bar->item("FileSaveFile")->trigger();
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].kind, HostDialogs::Kind::SaveFile);
    EXPECT_EQ(m_dialogs[0].defaultPath, "");
    // The save dialog is asked with no default path and no filter.
    EXPECT_EQ(m_dialogs[0].filter, "");
    QFile saved(m_saveName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved text has CR LF for each line and ends with one extra CR LF.
    EXPECT_EQ(saved.readAll(), QByteArray("GAMES\r\ngames\r\n\r\n"));
}

// One row of the line-end table: the BBC's output in one line-end style and where its pause falls.
struct LineEndCase {
    std::string name;
    std::string output;
    size_t pauseAfter; // 0: the output comes in one read
};

class ConsoleLineEnds : public Console, public ::testing::WithParamInterface<LineEndCase>
{
};

// Every line-end style gives the same four lines on screen and the same CR LF text in the saved
// file.
TEST_P(ConsoleLineEnds, ShowEachBbcLineEndAsOneLineOnScreenAndInTheSavedText)
{
    openAt19200();
    m_bbc->setStarReply("CAT", prints(GetParam().output, GetParam().pauseAfter));
    run("CAT");
    EXPECT_EQ(m_cli->rtbCLI->toPlainText(), "[Games]\n$ (02)\n\nGAMES\n");

    m_saveName = m_companionDir.filePath("console.txt");
    qobject_cast<frmCLIMenu *>(m_cli->menuBar())->item("FileSaveFile")->trigger();
    QFile saved(m_saveName);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("[Games]\r\n$ (02)\r\n\r\nGAMES\r\n\r\n"));
}

// In the split case, pauseAfter 8 covers "[Games]" (7 bytes) plus its LF, so the pause falls
// between that LF and its CR. The pair must still count as one line break.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleLineEnds,
    ::testing::Values(LineEndCase{"LfCrAsARealBbcSends", "[Games]\n\r$ (02)\n\r\n\rGAMES\n\r", 0},
                      LineEndCase{"CrLf", "[Games]\r\n$ (02)\r\n\r\nGAMES\r\n", 0},
                      LineEndCase{"CrAlone", "[Games]\r$ (02)\r\rGAMES\r", 0},
                      LineEndCase{"LfAlone", "[Games]\n$ (02)\n\nGAMES\n", 0},
                      LineEndCase{"LfCrSplitAcrossTwoReads", "[Games]\n\r$ (02)\n\r\n\rGAMES\n\r", 8}),
    [](const auto &info) { return info.param.name; });

TEST_F(Console, ErrorBoxesCarryTheirTitleThroughTheApplicationsMessageBox)
{
    openAt19200();
    // As in the program: the link has no message hook of its own.
    m_link->hooks.message = nullptr;
    const auto saved = AppShell::message;
    AppShell::message = [this](const QString &text, const QString &title) {
        m_messages.emplace_back(text, title);
    };
    m_bbc->setStarReply("CST", fails("Bad command\r"));
    run("CST");
    // Shortens the waits before the BBC falls silent for the second command.
    expectSilence();
    sim::Faults faults;
    faults.silent = true;
    m_bbc->setFaults(faults);
    run("CAT");
    AppShell::message = saved;
    EXPECT_EQ(m_messages,
              (std::vector<std::pair<QString, QString>>{{"Bad command\r", "* Command Error"},
                                                        {"Problem sending * Command", "* Command Error"}}));
}

TEST_F(Console, SendsCharactersBeyondLatin1AsTheProgramsOtherTextsDo)
{
    openAt19200();
    run(QString::fromUtf8("TYPE \xc3\xa9\xe2\x82\xac"));
    ASSERT_TRUE(m_bbc->waitForCommands(1, 10000ms));
    // The first character lies within Latin-1 and goes out as its own byte; the second lies beyond
    // Latin-1 and goes out as 0xFF.
    EXPECT_EQ(wire(), "**TYPE \xe9\xff\r");
}

TEST_F(Console, OpensCentredAtItsDefaultSizeAndRemembersItsPlace)
{
    // Computed before the window opens, for comparison with the default geometry.
    const QPoint centred = XMLPreferences::centredOnScreen0(XMLPreferences::kCLISize);
    console();
    EXPECT_EQ(m_cli->windowTitle(), "* Commands");
    EXPECT_EQ(m_cli->geometry(), QRect(centred, QSize(611, 359)));
    EXPECT_EQ(m_cli->txtCmd->height(), frmCLI::kCommandHeight);
    // The pane and the command field together fill the whole central widget.
    EXPECT_EQ(m_cli->rtbCLI->height() + frmCLI::kCommandHeight, m_cli->centralWidget()->height());
    m_cli->setGeometry(40, 50, 500, 300);
    m_cli->close();
    // Reads the preferences back from the file, which proves that closing the window wrote its
    // place to it.
    XMLPreferences::InitPrefFile(XMLPreferences::kPrefFileName); // read back from the file
    EXPECT_EQ(XMLPreferences::GetPrefInteger("CLILeft", 0), 40);
    EXPECT_EQ(XMLPreferences::GetPrefInteger("CLITop", 0), 50);
    EXPECT_EQ(XMLPreferences::GetPrefInteger("CLIWidth", 0), 500);
    EXPECT_EQ(XMLPreferences::GetPrefInteger("CLIHeight", 0), 300);
    // Handles the close's pending events before the console is opened again.
    QCoreApplication::processEvents();
    console();
    EXPECT_EQ(m_cli->geometry(), QRect(40, 50, 500, 300));
}

TEST_F(Console, WithoutASerialPortOnlyTheMessageIsShown)
{
    QWidget *shown = nullptr;
    m_link->hooks.showModal = [&shown](QWidget &window) { shown = &window; };
    // Lists no ports, so the window must not open.
    m_link->hooks.portList = [] { return QStringList{}; };
    EXPECT_FALSE(m_link->QuorrelCli_Action());
    EXPECT_EQ(shown, nullptr);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], std::make_pair(QString("No Serial Ports Found On System"), QString()));

    // With the simulated port listed, the window goes to showModal, although the action still
    // returns false.
    m_link->hooks.portList = [this] { return QStringList{QString::fromStdString(m_bbc->slavePath())}; };
    EXPECT_FALSE(m_link->QuorrelCli_Action());
    EXPECT_EQ(shown, frmCLI::instance());
    // Kept in m_cli so that TearDown closes the window.
    m_cli = frmCLI::instance();
}

TEST_F(Console, ClosingDuringEndlessOutputAbortsTheCommandPromptlyAndTheNextIsAnswered)
{
    openAt19200();
    sim::StarReply endless;
    endless.output = "a listing that never ends\r";
    endless.endless = true;
    m_bbc->setStarReply("DUMP", endless);
    console()->txtCmd->setText("DUMP");
    QElapsedTimer sinceClose;
    QTimer poll;
    // Closes the window once output shows, the way a user would. It also starts the clock for how
    // fast the abort takes effect.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Closed once the output is showing, as a user would.
        if (m_cli && !m_cli->shownText().isEmpty()) {
            poll.stop();
            sinceClose.start();
            m_cli->close();
        }
    });
    poll.start(5);
    // A command left running would hold the gate until Quit: end it, so the test fails, not hangs.
    QTimer hung;
    hung.setSingleShot(true);
    // After 30 s this sets the abort itself, so that a command that never stops ends the test
    // instead of hanging it.
    QObject::connect(&hung, &QTimer::timeout, [] { Module1::TXAbort = true; });
    hung.start(30000);
    m_cli->txtCmd_KeyDown("\r");
    poll.stop();
    hung.stop();
    ASSERT_TRUE(sinceClose.isValid()) << "no output was shown, so the console was never closed";
    // The command ended within 10 s of the close.
    EXPECT_LT(sinceClose.elapsed(), 10000);
    EXPECT_FALSE(LongOperation::running());
    // The abort flag is cleared again once the command has ended.
    EXPECT_FALSE(Module1::TXAbort);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(m_cli); // closed and gone; nothing was written to it after
    // The BBC was told to stop.
    ASSERT_TRUE(m_bbc->waitForCommands(2, 10000ms));
    EXPECT_EQ(m_bbc->commands(), (std::vector<std::string>{"**DUMP\r", "\x1b\x02"}));

    run("CAT");
    // The next command after the aborted one gets its full answer.
    EXPECT_EQ(m_cli->shownText(), inPane(kCatOutput));
    EXPECT_TRUE(m_messages.empty());
}

} // namespace
