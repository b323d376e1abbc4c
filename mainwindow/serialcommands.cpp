// The serial link's commands: port and line speed, program senders, console and trace.

#include "mainwindow/frmmain.h"

#include "seriallink/seriallink.h"

bool frmMain::SerialPortSerialPort_Action()
{
    return m_serialLink->SerialPortSerialPort_Action();
}
bool frmMain::SerialPortReconnect_Action()
{
    return m_serialLink->SerialPortReconnect_Action();
}
bool frmMain::QuorrelSendFormatProgram_Action()
{
    return m_serialLink->QuorrelSendFormatProgram_Action();
}
bool frmMain::QuorrelSendBasicProgram_Action()
{
    return m_serialLink->QuorrelSendBasicProgram_Action();
}
bool frmMain::QuorrelCli_Action()
{
    return m_serialLink->QuorrelCli_Action();
}
bool frmMain::TraceWindow_Action()
{
    return m_serialLink->TraceWindow_Action();
}
bool frmMain::TraceToFile_Action()
{
    return m_serialLink->TraceToFile_Action();
}

bool frmMain::SerialPort19200_Action()
{
    return m_serialLink->chooseLineSpeed(19200);
}
bool frmMain::SerialPort9600_Action()
{
    return m_serialLink->chooseLineSpeed(9600);
}
bool frmMain::SerialPort4800_Action()
{
    return m_serialLink->chooseLineSpeed(4800);
}
bool frmMain::SerialPort2400_Action()
{
    return m_serialLink->chooseLineSpeed(2400);
}
bool frmMain::SerialPort1200_Action()
{
    return m_serialLink->chooseLineSpeed(1200);
}

// The link receives and times out on its own; these reach it for callers that name the window's handlers.
void frmMain::Serial1_DataAvailable()
{
    m_serialLink->Serial1_DataAvailable();
}
void frmMain::Timer4_Action()
{
    m_serialLink->Timer4_Action();
}
