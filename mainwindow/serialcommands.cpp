// The serial link's commands: port and line speed, program senders, console, transfers and trace.

#include "mainwindow/frmmain.h"

#include "appshell/mainmenu.h"
#include "mainwindow/state.h"
#include "seriallink/linkstate.h"
#include "seriallink/seriallink.h"

#include <QAction>
#include <QSerialPort>

#include <string_view>

bool frmMain::SerialPortSerialPort_Action()
{
    return false;
}
bool frmMain::SerialPortReconnect_Action()
{
    return m_serialLink->SerialPortReconnect_Action();
}
bool frmMain::QuorrelSendFormatProgram_Action()
{
    return false;
}
bool frmMain::QuorrelSendBasicProgram_Action()
{
    return false;
}
bool frmMain::QuorrelCli_Action()
{
    return false;
}
bool frmMain::TraceWindow_Action()
{
    return m_serialLink->TraceWindow_Action();
}
bool frmMain::TraceToFile_Action()
{
    return m_serialLink->TraceToFile_Action();
}

namespace
{
// Exactly one line speed carries the mark; a new speed takes effect at the next connection.
void chooseLineSpeed(frmMain *window, const char *chosen)
{
    frmMainMenu *bar = frmMainMenu::existing();
    if (!bar)
        return;
    for (const char *speed :
         {"SerialPort19200", "SerialPort9600", "SerialPort4800", "SerialPort2400", "SerialPort1200"})
        if (QAction *item = bar->Child("QuorrelMenu", "QuorrelSerialPort", speed))
            item->setChecked(std::string_view(speed) == chosen);
    if (Module1::gSerialPortOpen) {
        window->Serial1->close();
        Module1::gSerialPortOpen = false;
    }
}
} // namespace

bool frmMain::SerialPort19200_Action()
{
    chooseLineSpeed(this, "SerialPort19200");
    return false;
}
bool frmMain::SerialPort9600_Action()
{
    chooseLineSpeed(this, "SerialPort9600");
    return false;
}
bool frmMain::SerialPort4800_Action()
{
    chooseLineSpeed(this, "SerialPort4800");
    return false;
}
bool frmMain::SerialPort2400_Action()
{
    chooseLineSpeed(this, "SerialPort2400");
    return false;
}
bool frmMain::SerialPort1200_Action()
{
    chooseLineSpeed(this, "SerialPort1200");
    return false;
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
