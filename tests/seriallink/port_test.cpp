// The port window over injected ports, the five line speeds and their one check mark, and the one
// serial operation at a time.

#include "linkfixture.h"

#include "appshell/mainmenu.h"
#include "seriallink/frmserial.h"
#include "seriallink/linkstate.h"

#include <QAction>
#include <QComboBox>
#include <QSerialPort>

#include <chrono>
#include <functional>
#include <string>

namespace
{

using namespace std::chrono_literals;

// Two simulated machines give the window two paths to list. The link reads its port list from
// m_ports, so a test can shrink or clear the list before it opens the window. The showModal hook
// records what the window shows and applies m_answer while the window is shown.
class Port : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        // A second machine, so that a switch to entry 1 shows up in which machine receives the
        // next command.
        m_second = std::make_unique<sim::SimBbc>();
        m_ports = {QString::fromStdString(m_bbc->slavePath()), QString::fromStdString(m_second->slavePath())};
        m_link->hooks.portList = [this] { return m_ports; };
        sim::SimBbc *second = m_second.get();
        // Each bytesWritten count on the link's port is also passed to the second machine, along
        // with that machine's current port speed.
        QObject::connect(m_link->Serial1, &QSerialPort::bytesWritten, m_link.get(),
                         [second](qint64 n) { second->noteWritten(n, second->portSpeed()); });
        // The window as it opens, then the user's answer, while it is shown.
        m_link->hooks.showModal = [this](QWidget &window) {
            // ASSERT_NE in this void lambda returns only from the lambda, so a failed cast records
            // the failure and skips the rest of the capture.
            auto *shown = qobject_cast<frmSerial *>(&window);
            ASSERT_NE(shown, nullptr);
            m_title = shown->windowTitle();
            m_listed.clear();
            for (int i = 0; i < shown->popSP->count(); ++i)
                m_listed << shown->popSP->itemText(i);
            m_selected = shown->popSP->currentIndex();
            // Without an answer the window stays as it opened, and m_leftOpen reads true.
            if (m_answer)
                m_answer(*shown);
            // This is read after the answer, so it is false only if OK, Cancel or close hid the
            // window.
            m_leftOpen = shown->isVisible();
        };
    }
    void TearDown() override
    {
        // The port is closed while the second machine, whose path it may be using, still exists.
        m_link->closePort();
        m_second.reset();
        LinkTest::TearDown();
    }
    // Opens the window, chooses the entry (-1 for none) and answers with OK or Cancel.
    void choose(int entry, bool ok)
    {
        // The answer runs inside showModal, after the window's first state has been recorded. An
        // entry of -1 clears the selection.
        m_answer = [entry, ok](frmSerial &window) {
            window.popSP->setCurrentIndex(entry);
            if (ok)
                window.cmdOK_Action();
            else
                window.cmdCancel_Action();
        };
        // The menu action returns false whichever answer is given.
        EXPECT_FALSE(m_link->SerialPortSerialPort_Action());
    }

    std::unique_ptr<sim::SimBbc> m_second;
    QStringList m_ports;
    std::function<void(frmSerial &)> m_answer;
    QString m_title;
    QStringList m_listed;
    // The value -2 tells a window that never opened from one that opened with nothing selected
    // (-1).
    int m_selected = -2;
    bool m_leftOpen = true;
};

TEST_F(Port, TheWindowListsTheMachinesPortsAndTheChoiceTakesEffect)
{
    // An open port whose settings change is closed, so the next command connects on the new one.
    openAt19200();
    // The speed is moved off 19200 so the test can show that OK on a new port brings lineSpeed
    // back to 19200 and closes the open port.
    m_link->setLineSpeed(9600);
    choose(1, true);
    EXPECT_EQ(m_title, "Select Serial Port");
    EXPECT_EQ(m_listed, m_ports);
    // Entry 0 is preselected because the global port number starts at 0.
    EXPECT_EQ(m_selected, 0);
    EXPECT_FALSE(m_leftOpen);
    EXPECT_EQ(Module1::gSerialPort, 1);
    EXPECT_FALSE(Module1::gSerialPortOpen);
    EXPECT_EQ(m_link->lineSpeed(), 19200);

    // The reconnect reaches only the second machine. Its one command is the speed command, and the
    // first machine hears nothing.
    m_link->SerialPortReconnect_Action();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_second->commands(), std::vector<std::string>{" S19200\r"});
    EXPECT_TRUE(m_bbc->commands().empty());

    // Reopening the window preselects the choice just made.
    choose(0, false);
    EXPECT_EQ(m_selected, 1);
}

TEST_F(Port, CancelAndTheCloseBoxChangeNothing)
{
    choose(1, false);
    EXPECT_FALSE(m_leftOpen);
    EXPECT_EQ(Module1::gSerialPort, 0);

    // The window is closed by its close box after a new entry is selected, and that selection must
    // not be kept.
    m_answer = [](frmSerial &window) {
        window.popSP->setCurrentIndex(1);
        window.close();
    };
    m_link->SerialPortSerialPort_Action();
    EXPECT_FALSE(m_leftOpen);
    EXPECT_EQ(Module1::gSerialPort, 0);
    // The reconnect still goes to the first machine, which shows that the global port stayed at 0.
    m_link->SerialPortReconnect_Action();
    EXPECT_EQ(m_bbc->commands(), std::vector<std::string>{" S19200\r"});
}

TEST_F(Port, APortThatHasGoneSelectsNothingAndOkChangesNothing)
{
    // Port 1 is chosen, then its path is dropped from the list. The window finds no entry for it
    // and selects -1, and OK with nothing selected keeps port 1.
    Module1::gSerialPort = 1;
    m_ports.removeLast();
    m_answer = [](frmSerial &window) { window.cmdOK_Action(); };
    m_link->SerialPortSerialPort_Action();
    EXPECT_EQ(m_selected, -1);
    EXPECT_EQ(Module1::gSerialPort, 1);
}

TEST_F(Port, WithoutASerialPortOnlyTheMessageIsShownAndWhileBusyNothing)
{
    // With no ports, the action shows one message with an empty title and never opens the window.
    m_ports.clear();
    EXPECT_FALSE(m_link->SerialPortSerialPort_Action());
    EXPECT_TRUE(m_title.isEmpty());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], std::make_pair(QString("No Serial Ports Found On System"), QString()));

    m_ports << QString::fromStdString(m_bbc->slavePath());
    // While a SerialOperation lives, the action does nothing, even though a port is listed again.
    const SerialOperation running;
    m_link->SerialPortSerialPort_Action();
    EXPECT_TRUE(m_title.isEmpty());
}

class LineSpeed : public LinkTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        // The menu bar is built so the speed items and their check marks can be used. TearDown
        // deletes it.
        m_bar = frmMainMenu::instance();
        speedItem(19200)->setChecked(true);
        m_link->hooks.chosenSpeed = {};
    }
    void TearDown() override
    {
        delete m_bar;
        LinkTest::TearDown();
    }
    QAction *speedItem(int rate) const
    {
        // Items are found by object names: menu, submenu, then "SerialPort" plus the rate, for
        // example "SerialPort9600".
        return m_bar->Child("QuorrelMenu", "QuorrelSerialPort", "SerialPort" + QString::number(rate));
    }
    std::vector<int> marked() const
    {
        std::vector<int> rates;
        // The five rates are listed in menu order, and every checked one is returned, so a correct
        // menu yields exactly one.
        for (int rate : {19200, 9600, 4800, 2400, 1200})
            if (speedItem(rate)->isChecked())
                rates.push_back(rate);
        return rates;
    }

    frmMainMenu *m_bar = nullptr;
};

TEST_P(LineSpeed, ChoosingAnyKeepsExactlyOneMarkAndClosesAnOpenPort)
{
    openAt19200();
    const int rate = GetParam();
    // Twice: the mark the item already carries stays, and the port is closed again.
    for (int time = 0; time < 2; ++time) {
        // The click comes first, as from the menu, and chooseLineSpeed must then leave this rate
        // alone marked.
        speedItem(rate)->trigger();
        m_link->chooseLineSpeed(rate);
        EXPECT_EQ(marked(), std::vector<int>{rate});
        EXPECT_FALSE(Module1::gSerialPortOpen);
        EXPECT_FALSE(m_link->Serial1->isOpen());
        // The port is reopened so that the second pass also starts from an open port.
        Module1::gSerialPortOpen = m_link->openPort();
    }
}

TEST_P(LineSpeed, IsRefusedWhileASerialOperationRuns)
{
    openAt19200();
    // The operation is held for the whole test. The click and the choice must leave the mark and
    // the open port as they were.
    const SerialOperation running;
    speedItem(GetParam())->trigger();
    m_link->chooseLineSpeed(GetParam());
    EXPECT_EQ(marked(), std::vector<int>{19200});
    EXPECT_TRUE(Module1::gSerialPortOpen);
    EXPECT_TRUE(m_link->Serial1->isOpen());
}

INSTANTIATE_TEST_SUITE_P(Rates, LineSpeed, ::testing::Values(19200, 9600, 4800, 2400, 1200),
                         [](const auto &info) { return "Baud" + std::to_string(info.param); });

TEST_F(LinkTest, ReconnectIsRefusedWhileASerialOperationRunsAndClearsALeftOverAbort)
{
    {
        // The operation lives in its own scope, so it refuses this reconnect and is gone before
        // the later one.
        const SerialOperation running;
        m_link->SerialPortReconnect_Action();
    }
    // 100 ms of events let any bytes a reconnect might have sent reach the machine before the
    // check.
    Module7::DoEvents(100);
    EXPECT_TRUE(m_bbc->received().empty());
    EXPECT_TRUE(m_messages.empty());

    // A cancelled send left the abort flag set: the connection is still made.
    Module1::TXAbort = true;
    m_link->SerialPortReconnect_Action();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_bbc->commands(), std::vector<std::string>{" S19200\r"});
}

} // namespace
