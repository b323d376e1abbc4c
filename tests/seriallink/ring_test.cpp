/*
 * Tests the link's receive ring and the readers built on it. Bytes from the simulated machine
 * arrive through the port, and Serial1_DataAvailable copies them into RXBuff at RXTail. get_char
 * and Get_Response take them from RXHead, and RXLen counts what is still unread. The tests set the
 * indices and length directly to reach the wrap and full cases. They then check the timeout flag,
 * leftover bytes, overflow, the abort and first-send paths, and the drain.
 */
#include "linkfixture.h"

#include "seriallink/linkstate.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

namespace
{

TEST_F(LinkTest, ReceivedBytesAreStoredInOrderAndReadAcrossTheRingsEnd)
{
    openAt19200();
    // With head and tail three entries from the end, seven bytes wrap. A, B and C fill the last
    // three entries, D to G fill entries 0 to 3, and the tail ends at 4.
    Module1::RXHead = Module1::RXTail = Module1::kRXBuffSize - 3;
    m_bbc->sendRaw("ABCDEFG");
    ASSERT_TRUE(waitForBytes(7));
    // It is called by hand so that the copy into the ring happens here, at a known point.
    m_link->Serial1_DataAvailable();
    EXPECT_EQ(Module1::RXLen, 7);
    EXPECT_EQ(Module1::RXTail, 4);
    EXPECT_EQ(Module1::RXBuff[Module1::kRXBuffSize - 1], 'C');
    EXPECT_EQ(Module1::RXBuff[0], 'D');

    // Waiting bytes come back at once: not even a wait of no time is needed.
    std::string read;
    for (int i = 0; i < 7; ++i)
        read += static_cast<char>(Module7::get_char(0));
    EXPECT_EQ(read, "ABCDEFG");
    EXPECT_EQ(Module1::RXLen, 0);
    EXPECT_EQ(Module1::RXHead, 4);
}

TEST_F(LinkTest, NothingArrivingTimesOutAndTheFlagStaysUp)
{
    openAt19200();
    QElapsedTimer clock;
    clock.start();
    // With nothing sent, a 200 ms wait returns -1 after at least 200 ms and raises RXTimeout.
    // Running events afterwards leaves the flag raised.
    EXPECT_EQ(Module7::get_char(200), -1);
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_TRUE(Module1::RXTimeout);
    Module7::DoEvents(50);
    EXPECT_TRUE(Module1::RXTimeout);
}

TEST_F(LinkTest, LateTimerActionIsIgnored)
{
    openAt19200();
    m_bbc->sendRaw("x");
    EXPECT_EQ(Module7::get_char(1000), 'x');
    // The timer's action, run after the byte has come, must not raise the flag.
    m_link->Timer4_Action();
    EXPECT_FALSE(Module1::RXTimeout);
}

TEST_F(LinkTest, BytesLeftOverAreReadFirstByTheNextReader)
{
    openAt19200();
    m_bbc->sendRaw("old");
    ASSERT_TRUE(waitForBytes(3));
    // The events let "old" reach the ring before "new\r" is sent, so the reply shows the leftover
    // bytes read first.
    Module7::DoEvents(50);
    m_bbc->sendRaw("new\r");
    std::string reply;
    ASSERT_TRUE(Module7::Get_Response(reply, 65535));
    EXPECT_EQ(reply, "oldnew\r");
}

TEST_F(LinkTest, FullRingNeverOverwritesAndTheReadFails)
{
    openAt19200();
    // Unread bytes fill the ring but for three entries.
    Module1::RXHead = 0;
    Module1::RXTail = Module1::kRXBuffSize - 3;
    Module1::RXLen = Module1::kRXBuffSize - 3;
    Module1::RXBuff.fill('u');
    m_bbc->sendRaw("0123456789");
    ASSERT_TRUE(waitForBytes(10));
    m_link->Serial1_DataAvailable();
    EXPECT_EQ(Module1::RXLen, Module1::kRXBuffSize);
    EXPECT_EQ(Module1::RXBuff[0], 'u');
    EXPECT_EQ(Module1::RXBuff[Module1::kRXBuffSize - 1], '2');

    std::string reply;
    // The read fails on the full ring, gives an empty reply and reports the overflow once, with
    // its title.
    EXPECT_FALSE(Module7::Get_Response(reply, 100000));
    EXPECT_EQ(reply, "");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0],
              std::make_pair(QString("Serial Receive Buffer Overflow - Data Lost"), QString("Tavisk")));

    // After the gap the link reads what comes next, in step again.
    m_bbc->sendRaw("next\r");
    ASSERT_TRUE(Module7::Get_Response(reply, 65535));
    EXPECT_EQ(reply, "next\r");
}

TEST_F(LinkTest, AbortedSendWritesNothingAndLeavesThePortClosed)
{
    // With the flag set beforehand, Send_Char neither writes nor opens the port.
    Module1::TXAbort = true;
    Module7::Send_Char("Q");
    EXPECT_FALSE(Module1::gSerialPortOpen);
    EXPECT_FALSE(m_link->Serial1->isOpen());
}

TEST_F(LinkTest, FirstSendOpensThePort)
{
    // The machine is already at 19200, so the connection made by the send reaches it.
    m_bbc->setBbcSpeed(19200);
    Module7::Send_Char("B\r");
    EXPECT_TRUE(Module1::gSerialPortOpen);
    EXPECT_TRUE(m_link->Serial1->isOpen());
    std::string reply;
    ASSERT_TRUE(Module7::Get_Response(reply, 65535));
    EXPECT_EQ(reply, "4096\n\r");
}

TEST_F(LinkTest, DrainEndsOnlyAfterSilence)
{
    // Bytes come every 100 ms, well inside the silence that ends the drain, also when a busy machine
    // holds up the timer that sends them.
    Module7::timeouts.drain = 1000;
    openAt19200();
    int sent = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        if (sent++ < 5)
            m_bbc->sendRaw("z");
    });
    ticker.start(100);
    QElapsedTimer clock;
    clock.start();
    Module7::Swallow_Rubbish();
    // Five bytes 100 ms apart take about 500 ms, and a full drain time of silence follows. 50 ms
    // of slack allows for timer jitter.
    EXPECT_GE(clock.elapsed(), 500 + Module7::timeouts.drain - 50);
    EXPECT_GE(sent, 5);
    // Every byte that came was swallowed.
    EXPECT_EQ(Module1::RXLen, 0);
}

} // namespace
