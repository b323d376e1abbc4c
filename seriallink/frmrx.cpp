/*
 * Builds the fixed-size window that reports an image transfer: an Abort button, a hidden OK
 * button, the block and total labels, a progress bar and three read-only counters. Construction
 * runs Layout, CreateControls and then Event_Open, which clears the shared abort flag and restores
 * the position saved under "RX". Abort, and a close while setTransferRunning(true) is in force,
 * set Module1::TXAbort. Every close stores the position and writes the preference file, and the
 * window then deletes itself.
 */
#include "seriallink/frmrx.h"

#include "appshell/dialoglook.h"
#include "appshell/preferences.h"
#include "appshell/windowplace.h"
#include "seriallink/linkstate.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace
{

// Names a control and places it at design coordinates, returning it with its own type so the
// caller can go on setting it up.
template <typename T> T *placed(T *control, const char *name, int left, int top, int width, int height)
{
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    return control;
}

QLabel *centredLabel(QWidget *parent, const char *name, const QString &text, int left, int top, int width)
{
    QLabel *label = placed(new QLabel(text, parent), name, left, top, width, 20);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Each counter is a disabled, read-only, unfocusable field that starts at "0", 50 wide on the row
// at top 116; only the left edge differs between the three.
QLineEdit *counter(QWidget *parent, const char *name, int left)
{
    QLineEdit *field = placed(new QLineEdit("0", parent), name, left, 116, 50, 22);
    field->setReadOnly(true);
    field->setEnabled(false);
    field->setAlignment(Qt::AlignCenter);
    field->setFocusPolicy(Qt::NoFocus);
    return field;
}

} // namespace

frmRX::frmRX(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    Event_Open();
}

void frmRX::Layout()
{
    setWindowTitle("Receive Disc Image");
    DialogLook::fixSize(*this, kWidth, kHeight, DialogLook::TitleButtons::CloseAndMinimise);
}

void frmRX::CreateControls()
{
    cmdCancel = placed(new QPushButton("Abort", this), "cmdCancel", 200, 192, 80, 20);
    cmdOK = placed(new QPushButton("OK", this), "cmdOK", 20, 192, 80, 20);
    // Hidden at creation, so Abort is the only button shown when the window first opens.
    cmdOK->hide();
    lblRX = centredLabel(this, "lblRX", "Receiving Sectors 0 to 15", 20, 14, 260);
    pb = placed(new QProgressBar(this), "pb", 20, 154, 260, 20);
    pb->setRange(0, 100);
    pb->setValue(0);
    lblTot = centredLabel(this, "lblTot", "Read 0 of 0 Sectors", 20, 49, 260);
    txtRetry = counter(this, "txtRetry", 25);
    txtCRC = counter(this, "txtCRC", 125);
    txtBadSector = counter(this, "txtBadSector", 225);
    lblTot1 = centredLabel(this, "lblTot1", "Retries", 20, 83, 60);
    lblTot11 = centredLabel(this, "lblTot11", "Bad CRC's", 120, 83, 60);
    lblTot12 = centredLabel(this, "lblTot12", "Bad Sectors", 210, 83, 80);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRX::cmdCancel_Action);
    connect(cmdOK, &QPushButton::clicked, this, &frmRX::cmdOK_Action);
}

void frmRX::cmdCancel_Action()
{
    // The flag is set before close(), so it is already raised when closeEvent stores the position
    // and writes preferences.
    Module1::TXAbort = true;
    close();
}

void frmRX::cmdOK_Action()
{
    close();
}

void frmRX::Event_Open()
{
    // A new window starts with no abort pending, so an Abort left over from an earlier transfer
    // does not stop this one.
    Module1::TXAbort = false;
    WindowPlace::restorePosition(*this, QStringLiteral("RX"));
}

void frmRX::Event_Close()
{
    WindowPlace::storePosition(*this, QStringLiteral("RX"));
    XMLPreferences::WritePrefFile();
}

void frmRX::keyPressEvent(QKeyEvent *event)
{
    // Escape (Command-period on a Mac) presses the window's cancel button.
    if ((event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) && cmdCancel->isVisible()) {
        cmdCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmRX::closeEvent(QCloseEvent *event)
{
    // Only a running transfer is aborted; once it has ended, a close just saves the position.
    if (m_running)
        Module1::TXAbort = true;
    Event_Close();
    // Accepting lets the close go ahead, and WA_DeleteOnClose then deletes the window.
    event->accept();
}
