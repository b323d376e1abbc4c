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

namespace
{

using namespace std::chrono_literals;

class Port : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        m_second = std::make_unique<sim::SimBbc>();
        m_ports = {QString::fromStdString(m_bbc->slavePath()), QString::fromStdString(m_second->slavePath())};
        m_link->hooks.portList = [this] { return m_ports; };
        sim::SimBbc *second = m_second.get();
        QObject::connect(m_link->Serial1, &QSerialPort::bytesWritten, m_link.get(),
                         [second](qint64 n) { second->noteWritten(n, second->portSpeed()); });
        m_link->hooks.showModal = [this](QWidget &window) {
            m_shown = qobject_cast<frmSerial *>(&window);
            window.show();
        };
    }
    void TearDown() override
    {
        delete m_shown.data();
        m_link->closePort();
        m_second.reset();
        LinkTest::TearDown();
    }

    std::unique_ptr<sim::SimBbc> m_second;
    QStringList m_ports;
    QPointer<frmSerial> m_shown;
};

TEST_F(Port, TheWindowListsTheMachinesPortsAndTheChoiceTakesEffect)
{
    EXPECT_FALSE(m_link->SerialPortSerialPort_Action());
    ASSERT_TRUE(m_shown);
    EXPECT_EQ(m_shown->windowTitle(), "Select Serial Port");
    ASSERT_EQ(m_shown->popSP->count(), 2);
    EXPECT_EQ(m_shown->popSP->itemText(0), m_ports[0]);
    EXPECT_EQ(m_shown->popSP->itemText(1), m_ports[1]);
    EXPECT_EQ(m_shown->popSP->currentIndex(), 0);

    // An open port whose settings change is closed, so the next command connects on the new one.
    openAt19200();
    m_link->setLineSpeed(9600);
    m_shown->popSP->setCurrentIndex(1);
    m_shown->cmdOK_Action();
    EXPECT_FALSE(m_shown->isVisible());
    EXPECT_EQ(Module1::gSerialPort, 1);
    EXPECT_FALSE(Module1::gSerialPortOpen);
    EXPECT_EQ(m_link->lineSpeed(), 19200);

    m_link->SerialPortReconnect_Action();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_second->commands(), std::vector<std::string>{" S19200\r"});
    EXPECT_TRUE(m_bbc->commands().empty());

    delete m_shown.data();
    m_link->SerialPortSerialPort_Action();
    EXPECT_EQ(m_shown->popSP->currentIndex(), 1);
}

TEST_F(Port, CancelAndTheCloseBoxChangeNothing)
{
    m_link->SerialPortSerialPort_Action();
    m_shown->popSP->setCurrentIndex(1);
    m_shown->cmdCancel_Action();
    EXPECT_FALSE(m_shown->isVisible());
    EXPECT_EQ(Module1::gSerialPort, 0);

    m_link->SerialPortSerialPort_Action();
    m_shown->popSP->setCurrentIndex(1);
    m_shown->close();
    EXPECT_EQ(Module1::gSerialPort, 0);
    m_link->SerialPortReconnect_Action();
    EXPECT_EQ(m_bbc->commands(), std::vector<std::string>{" S19200\r"});
}

TEST_F(Port, APortThatHasGoneSelectsNothingAndOkChangesNothing)
{
    Module1::gSerialPort = 1;
    m_ports.removeLast();
    m_link->SerialPortSerialPort_Action();
    EXPECT_EQ(m_shown->popSP->currentIndex(), -1);
    m_shown->cmdOK_Action();
    EXPECT_EQ(Module1::gSerialPort, 1);
}

TEST_F(Port, WithoutASerialPortOnlyTheMessageIsShown)
{
    m_ports.clear();
    EXPECT_FALSE(m_link->SerialPortSerialPort_Action());
    EXPECT_FALSE(m_shown);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], std::make_pair(QString("No Serial Ports Found On System"), QString()));
}

class LineSpeed : public LinkTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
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
        return m_bar->Child("QuorrelMenu", "QuorrelSerialPort", "SerialPort" + QString::number(rate));
    }
    std::vector<int> marked() const
    {
        std::vector<int> rates;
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
        speedItem(rate)->trigger();
        m_link->chooseLineSpeed(rate);
        EXPECT_EQ(marked(), std::vector<int>{rate});
        EXPECT_FALSE(Module1::gSerialPortOpen);
        EXPECT_FALSE(m_link->Serial1->isOpen());
        Module1::gSerialPortOpen = m_link->openPort();
    }
}

TEST_P(LineSpeed, IsRefusedWhileASerialOperationRuns)
{
    openAt19200();
    const SerialOperation running;
    speedItem(GetParam())->trigger();
    m_link->chooseLineSpeed(GetParam());
    EXPECT_EQ(marked(), std::vector<int>{19200});
    EXPECT_TRUE(Module1::gSerialPortOpen);
    EXPECT_TRUE(m_link->Serial1->isOpen());
}

INSTANTIATE_TEST_SUITE_P(Rates, LineSpeed, ::testing::Values(19200, 9600, 4800, 2400, 1200));

TEST_F(LinkTest, ReconnectIsRefusedWhileASerialOperationRunsAndClearsALeftOverAbort)
{
    {
        const SerialOperation running;
        m_link->SerialPortReconnect_Action();
    }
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
