// Module7: the byte primitives, the command layer and the connection.
#include "seriallink/link.h"
#include "seriallink/linkstate.h"
#include "seriallink/seriallink.h"

#include "appshell/longoperation.h"

#include <QSerialPort>

#include <algorithm>

namespace Module7
{

Timeouts timeouts;

void DoEvents(int32_t ms)
{
    LongOperation::wait(ms, [] { return Module1::TXAbort; });
}

Pace::Pace(int32_t ms) : m_pace(std::chrono::milliseconds(ms)), m_due(std::chrono::steady_clock::now()) {}

void Pace::pause(const std::function<bool()> &stop)
{
    using namespace std::chrono;
    const steady_clock::time_point now = steady_clock::now();
    m_due = std::max(m_due + m_pace, now);
    // Waits are whole milliseconds: the nearest one, so that the pace holds on average.
    const auto ms = duration_cast<milliseconds>(m_due - now + microseconds(500));
    if (ms.count() > 0) {
        LongOperation::wait(static_cast<int>(ms.count()), stop);
        return;
    }
    // Even a pause of none lets what is pending run twice: the port writes a byte in one pass and
    // reports it written in the next, and an abort may answer that report before the next byte.
    for (int pass = 0; pass < 2 && !stop(); ++pass)
        LongOperation::wait(-1);
}

namespace
{

// get_char's body. A wait that honours the abort also ends when the user aborts; every wait ends when
// the program is to close. Either end counts as a time-out, so every caller stops as it does at one.
int32_t readByte(int32_t timeoutMs, bool honourAbort)
{
    SerialLink &link = SerialLink::current();
    link.armTimer(timeoutMs);
    Module1::RXTimeout = false;
    for (;;) {
        if (Module1::RXLen > 0) {
            const int32_t v = Module1::RXBuff[static_cast<size_t>(Module1::RXHead)];
            Module1::RXHead = (Module1::RXHead + 1) % Module1::kRXBuffSize;
            --Module1::RXLen;
            link.disarmTimer();
            Module1::RXTimeout = false;
            return v;
        }
        if (link.lossPending()) {
            // Bytes were lost after the ones just read: this read fails, and so does the
            // operation waiting for it; the next read starts after the gap.
            link.clearLoss();
            link.disarmTimer();
            Module1::RXTimeout = false;
            if (Module1::gTraceWindow)
                ShowData("Receive buffer overflow - data lost\r");
            link.showMessage("Serial Receive Buffer Overflow - Data Lost", "Tavisk");
            return -1;
        }
        link.Serial1_DataAvailable();
        if (Module1::RXLen > 0)
            continue;
        const auto stop = [honourAbort] {
            return (honourAbort && Module1::TXAbort) || LongOperation::closePending();
        };
        const bool waited = link.waitForInput(stop);
        if ((!waited || stop()) && Module1::RXLen == 0)
            Module1::RXTimeout = true;
        if (Module1::RXTimeout)
            break;
    }
    link.disarmTimer();
    return -1;
}

} // namespace

int32_t get_char(int32_t timeoutMs)
{
    return readByte(timeoutMs, true);
}

void Send_Char(const std::string &text)
{
    if (Module1::TXAbort)
        return;
    SerialLink &link = SerialLink::current();
    if (!Module1::gSerialPortOpen) {
        link.openPort();
        Module1::gSerialPortOpen = true;
    }
    if (link.Serial1->isOpen())
        link.Serial1->write(text.data(), static_cast<qint64>(text.size()));
}

void Swallow_Rubbish()
{
    // Only silence ends the drain; a read failing at a lost-input gap does not. The drain follows an
    // abort, so it does not look at the abort flag, but a close does not wait for the line to go quiet.
    while (readByte(timeouts.drain, false) >= 0 || !Module1::RXTimeout) {
    }
}

void Send_Cmd(const std::string &text)
{
    if (SerialLink::current().lineSpeed() == 19200) {
        Send_Char(text);
    } else {
        for (char c : text) {
            if (Module1::TXAbort)
                return;
            Send_Char(std::string(1, c));
            DoEvents(kCharPaceMs);
        }
    }
    if (Module1::gTraceWindow)
        DumpHex(text, true);
}

bool Get_Response(std::string &reply, int32_t maxLength)
{
    reply.clear();
    int32_t c = get_char(timeouts.firstReplyByte);
    if (c < 0) {
        if (Module1::gTraceWindow && Module1::RXTimeout)
            ShowData("Timeout waiting for response\r");
        return false;
    }
    reply += static_cast<char>(c);
    bool lost = false;
    while (static_cast<int32_t>(reply.size()) < maxLength) {
        c = get_char(timeouts.replyByte);
        if (c < 0) {
            lost = !Module1::RXTimeout;
            break;
        }
        reply += static_cast<char>(c);
    }
    if (Module1::gTraceWindow)
        DumpHex(reply, false);
    if (lost) {
        // A reply with a hole in it is no reply.
        reply.clear();
        return false;
    }
    return true;
}

std::string ConnectBeeb()
{
    SerialLink &link = SerialLink::current();
    int rate = link.hooks.chosenSpeed ? link.hooks.chosenSpeed() : 19200;
    if (!isLineSpeed(rate))
        rate = 19200;
    if (Module1::gSerialPortOpen) {
        link.closePort();
        Module1::gSerialPortOpen = false;
    }
    link.openPort();
    link.setLineSpeed(1200);
    Module1::gSerialPortOpen = true;

    // The BBC listens at 1200 baud until told otherwise, and answers at the new speed.
    Send_Cmd(speedCmd(rate));
    link.drainOutput();
    link.setLineSpeed(rate);
    DoEvents(timeouts.afterSpeedSwitch);

    std::string reply;
    Get_Response(reply, 65535);
    return reply;
}

} // namespace Module7
