#include "seriallink/frmserial.h"

#include "appshell/dialoglook.h"
#include "seriallink/linkstate.h"
#include "seriallink/seriallink.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

namespace
{
QPointer<frmSerial> s_window;
}

bool SerialLink::SerialPortSerialPort_Action()
{
    if (!hasSerialPort()) {
        showMessage("No Serial Ports Found On System", QString());
        return false;
    }
    // The port is not changed under a running operation.
    if (LongOperation::running())
        return false;
    QPointer<frmSerial> window = frmSerial::instance();
    window->Event_Open();
    hooks.showModal(*window);
    // Nothing of the window runs once the modal showing is over.
    delete window.data();
    return false;
}

SerialLink &frmSerial::link()
{
    return SerialLink::current();
}

frmSerial *frmSerial::instance()
{
    if (!s_window)
        s_window = new frmSerial;
    return s_window;
}

frmSerial::frmSerial() : QDialog(nullptr, Qt::Window)
{
    setObjectName("frmSerial");
    Layout();
    CreateControls();
}

void frmSerial::Layout()
{
    setWindowTitle(QStringLiteral("Select Serial Port"));
    DialogLook::fixSize(*this, 300, 100, DialogLook::TitleButtons::CloseAndMinimise);
}

void frmSerial::CreateControls()
{
    popSP = new QComboBox(this);
    popSP->setObjectName("popSP");
    popSP->setGeometry(20, 20, 260, 20);

    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(108, 60, 80, 20);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSerial::cmdCancel_Action);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(200, 60, 80, 20);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmSerial::cmdOK_Action);
}

void frmSerial::cmdCancel_Action()
{
    hide();
}

// Escape and the close box are Cancel.
void frmSerial::reject()
{
    cmdCancel_Action();
}

void frmSerial::cmdOK_Action()
{
    // A port chosen earlier in the run that has gone selects nothing, and OK then changes nothing.
    link().choosePort(popSP->currentIndex());
    hide();
}

void frmSerial::Event_Open()
{
    popSP->clear();
    popSP->addItems(link().hooks.portList());
    popSP->setCurrentIndex(Module1::gSerialPort < popSP->count() ? Module1::gSerialPort : -1);
}
