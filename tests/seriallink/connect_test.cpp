/*
 * Tests how the serial link connects to the simulated BBC and exchanges data with it, using the
 * LinkTest fixture. That fixture sets the speed the link is asked for through m_chosenSpeed,
 * collects message boxes in m_messages, and has m_bbc record each received byte with its line
 * speed, write size and arrival time. The cases cover the speed command sent at 1200 baud one byte
 * at a time before both sides switch, how the banner that ends a reply is judged, silence or a
 * speed mismatch ending in "Beeb Not Responding", reply reads that are split or capped, aborted
 * commands with tracing, and quitting.
 */
#include "linkfixture.h"

#include "seriallink/frmtrace.h"
#include "seriallink/linkstate.h"
#include "seriallink/protocol/banners.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include <chrono>

namespace
{

using namespace std::chrono_literals;

TEST_F(LinkTest, ReconnectAt9600SendsTheSpeedCommandAt1200AndThenRunsAt9600)
{
    // An earlier connection left the port open at 19200.
    m_chosenSpeed = 19200;
    // The simulated BBC also listens at 19200, so the port opened here matches it, as an earlier
    // session would have left it.
    m_bbc->setBbcSpeed(19200);
    ASSERT_TRUE(m_link->openPort());
    // The test sets the open flag itself, since the reconnect starts from a port that is already
    // open.
    Module1::gSerialPortOpen = true;

    m_chosenSpeed = 9600;
    // The BBC is back at 1200, the only rate at which the speed command is understood (see the
    // wrong-speed test below).
    m_bbc->setBbcSpeed(1200);
    // The test fixes the return value as false even though the reconnect succeeds and reports no
    // message.
    EXPECT_FALSE(m_link->SerialPortReconnect_Action());

    EXPECT_TRUE(m_messages.empty());
    // " S9600" plus CR is seven bytes, which is the count checked next.
    EXPECT_EQ(m_bbc->commands(), std::vector<std::string>{" S9600\r"});
    const auto bytes = m_bbc->received();
    ASSERT_EQ(bytes.size(), 7u);
    for (size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(bytes[i].speed, 1200) << "byte " << i;
        // A write size of 1 for every byte shows that each character went out in a write of its
        // own.
        EXPECT_EQ(bytes[i].writeSize, 1) << "byte " << i;
    }
    // One character at a time with the pause after each; judged over the whole command, since on a
    // loaded machine the simulated BBC may note one byte late and the next on time.
    EXPECT_GE(bytes.back().at - bytes.front().at, 50ms);
    // No byte reached the BBC at a speed it could not read.
    EXPECT_EQ(m_bbc->garbled(), 0);
    // After the command both the link and the BBC's port run at 9600, and the port stays open.
    EXPECT_EQ(m_link->lineSpeed(), 9600);
    EXPECT_EQ(m_bbc->portSpeed(), 9600);
    EXPECT_TRUE(Module1::gSerialPortOpen);
    EXPECT_TRUE(m_link->Serial1->isOpen());
}

TEST_F(LinkTest, AfterConnectingAt19200CommandsGoOutWhole)
{
    m_chosenSpeed = 19200;
    // Connecting at 19200 sends " S19200" CR, which is bytes 0 to 7, so indices 8 and 9 below are
    // "B" and its CR.
    EXPECT_TRUE(Module7::isReadyReply(Module7::ConnectBeeb()));
    Module7::Send_Cmd("B\r");
    std::string reply;
    // 65535 is the maximum reply length, large enough that this read ends only at the silence
    // after the reply.
    ASSERT_TRUE(Module7::Get_Response(reply, 65535));
    EXPECT_EQ(reply, "4096\n\r");
    const auto bytes = m_bbc->received();
    ASSERT_EQ(bytes.size(), 10u); // " S19200" CR, then "B" CR
    EXPECT_EQ(bytes[8].speed, 19200);
    // In one write, with no pause between the characters.
    EXPECT_EQ(bytes[8].writeSize, 2);
    EXPECT_EQ(bytes[9].writeSize, 2);
}

// One row of the banner table: the name becomes the test's name, the ending is what the simulated
// BBC puts after its banner, letterCase is the fault's case code (the values the rows' names
// give), and accepted says whether the reconnect must report nothing.
struct BannerCase {
    std::string name;
    std::string ending;
    int letterCase;
    bool accepted;
};

class ReconnectBanner : public LinkTest, public ::testing::WithParamInterface<BannerCase>
{
};

TEST_P(ReconnectBanner, IsJudged)
{
    sim::Faults faults;
    faults.bannerEnding = GetParam().ending;
    faults.bannerCase = GetParam().letterCase;
    m_bbc->setFaults(faults);
    // Any speed works here; only the banner is under test.
    m_chosenSpeed = 4800;
    m_link->SerialPortReconnect_Action();
    if (GetParam().accepted) {
        EXPECT_TRUE(m_messages.empty());
    } else {
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], std::make_pair(QString("Beeb Not Responding"), QString("Tavisk")));
    }
    // The port stays open whether the banner was accepted or not.
    EXPECT_TRUE(Module1::gSerialPortOpen);
}

// A bare banner, one ending in CR, or one ending in LF CR is accepted in either letter case; only
// CR LF is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ReconnectBanner,
    ::testing::Values(BannerCase{"Alone", "", 0, true}, BannerCase{"WithCR", "\r", 0, true},
                      BannerCase{"WithLFCR", "\n\r", 0, true}, BannerCase{"UpperCase", "\r", 1, true},
                      BannerCase{"LowerCase", "\n\r", 2, true}, BannerCase{"WithCRLF", "\r\n", 0, false}),
    [](const auto &info) { return info.param.name; });

TEST_F(LinkTest, SilentBbcIsNotResponding)
{
    // Shortens the reply waits so that the silent BBC costs seconds, not the full default waits.
    expectSilence();
    sim::Faults faults;
    faults.silent = true;
    m_bbc->setFaults(faults);
    QElapsedTimer clock;
    clock.start();
    m_link->SerialPortReconnect_Action();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], std::make_pair(QString("Beeb Not Responding"), QString("Tavisk")));
    // The speed switch pause and the whole first-byte wait came first.
    EXPECT_GE(clock.elapsed(), Module7::timeouts.afterSpeedSwitch + Module7::timeouts.firstReplyByte);
    EXPECT_TRUE(Module1::gSerialPortOpen);
    EXPECT_TRUE(m_link->Serial1->isOpen());
}

TEST_F(LinkTest, WrongSpeedAtTheBbcIsNotResponding)
{
    // The BBC was left at 9600 by an earlier run: the 1200-baud speed command is noise to it.
    expectSilence();
    // The link sends its speed command at 1200 while the BBC listens at 9600, so the BBC counts
    // garbled bytes and never answers.
    m_bbc->setBbcSpeed(9600);
    m_chosenSpeed = 9600;
    m_link->SerialPortReconnect_Action();
    EXPECT_GT(m_bbc->garbled(), 0);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].first, "Beeb Not Responding");
}

TEST_F(LinkTest, ReplySplitAcrossReadsIsOneReply)
{
    // The halves come 60 ms apart: the reply ends at a silence well beyond that, also when a busy
    // machine holds the simulated BBC up between them.
    Module7::timeouts.replyByte = 500;
    sim::Faults faults;
    faults.splitReplies = true;
    m_bbc->setFaults(faults);
    m_link->SerialPortReconnect_Action();
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LinkTest, ResponseStopsAtItsMaximumAndLeavesTheRestForTheNextRead)
{
    m_link->setLineSpeed(19200);
    m_bbc->setBbcSpeed(19200);
    // As in openAt19200, an empty Send_Char opens the port at the line speed without sending a
    // byte.
    Module7::Send_Char("");
    std::string burst(3000, 'x');
    // The 3000 bytes cycle through a to z, so a read that starts or stops at the wrong offset
    // fails the comparisons.
    for (size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<char>('a' + i % 26);
    m_bbc->sendRaw(burst);
    std::string first;
    std::string rest;
    // With a maximum of 1024 the first read takes exactly that many bytes; the other 1976 stay for
    // the second read.
    ASSERT_TRUE(Module7::Get_Response(first, 1024));
    ASSERT_TRUE(Module7::Get_Response(rest, 65535));
    EXPECT_EQ(first, burst.substr(0, 1024));
    EXPECT_EQ(rest, burst.substr(1024));
}

TEST_F(LinkTest, NoReplyGivesFalseAndAnEmptyReply)
{
    expectSilence();
    Module7::Send_Char("");
    // Starting from "old" proves that a failed read clears the reply instead of leaving the old
    // text.
    std::string reply = "old";
    EXPECT_FALSE(Module7::Get_Response(reply, 65535));
    EXPECT_EQ(reply, "");
}

TEST_F(LinkTest, AbortedCommandBelow19200SendsAndTracesNothing)
{
    m_link->setLineSpeed(2400);
    Module7::Send_Char("");
    m_link->TraceWindow_Action();
    // With the abort set before the command, at 2400 nothing reaches the BBC and the trace pane
    // stays empty.
    Module1::TXAbort = true;
    Module7::Send_Cmd("B\r");
    // Gives anything that was wrongly queued time to go out, so the empty checks mean something.
    Module7::DoEvents(100);
    EXPECT_TRUE(m_bbc->received().empty());
    EXPECT_TRUE(Module1::frmTr->paneText().isEmpty());
}

TEST_F(LinkTest, AbortedCommandAt19200IsStillTraced)
{
    openAt19200();
    m_link->TraceWindow_Action();
    Module1::TXAbort = true;
    Module7::Send_Cmd("B\r");
    Module7::DoEvents(100);
    EXPECT_TRUE(m_bbc->received().empty());
    // 42 0D are the hex codes of "B" and CR: at 19200 the command is traced even though none of it
    // is sent.
    EXPECT_TRUE(Module1::frmTr->paneText().contains("TX: 0000 : 42 0D "));
}

TEST_F(LinkTest, QuitGoesOutAsOneByteOnlyWhileThePortIsOpen)
{
    // Quitting before the port is open sends nothing and leaves the port closed.
    m_link->quitCompanion();
    EXPECT_FALSE(m_link->Serial1->isOpen());
    openAt19200();
    m_link->quitCompanion();
    EXPECT_FALSE(Module1::gSerialPortOpen);
    EXPECT_FALSE(m_link->Serial1->isOpen());
    // The BBC runs on its own thread, so the test waits until the quit has been recorded there.
    ASSERT_TRUE(m_bbc->waitForCommands(1, 10000ms));
    EXPECT_EQ(m_bbc->commands(), std::vector<std::string>{"Q"});
    // The quit is the single byte "Q", with no CR after it.
    EXPECT_EQ(m_bbc->received().size(), 1u);
}

} // namespace
