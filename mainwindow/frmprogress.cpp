/*
 * Shows the *EXALL audit's progress as a 0 to 100 bar and a count of images found. Its only
 * control is Cancel, which merely raises Module1::gCancel. Escape and window closing are both
 * swallowed, so the window stays up until its owner removes it.
 */
#include "mainwindow/frmprogress.h"

#include "appshell/dialoglook.h"
#include "mainwindow/state.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

frmProgress::frmProgress(QWidget *parent) : QDialog(parent)
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

void frmProgress::Layout()
{
    setObjectName("frmProgress");
    setWindowTitle(QStringLiteral("*EXALL Progress"));
    // The Cancel button is the only way to stop the audit.
    DialogLook::fixSize(*this, 331, 121, DialogLook::TitleButtons::None);
    // Window modality blocks input only to the parent window, not to every window of the
    // application.
    setWindowModality(Qt::WindowModal);
}

void frmProgress::CreateControls()
{
    CreateControls0();
}

void frmProgress::CreateControls0()
{
    pb = new QProgressBar(this);
    pb->setObjectName("pb");
    pb->setGeometry(20, 49, 291, 20);
    // With a range of 0 to 100, the value given to the bar works as a percentage.
    pb->setRange(0, 100);
    pb->setValue(0);
    pb->setTextVisible(false);
    txtImages = new QLabel(QStringLiteral("Found 0 Images"), this);
    txtImages->setObjectName("txtImages");
    txtImages->setGeometry(20, 14, 291, 20);
    txtImages->setAlignment(Qt::AlignCenter);
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName("Cancel");
    Cancel->setGeometry(231, 81, 80, 20);
    Cancel->setDefault(true);
    connect(Cancel, &QPushButton::clicked, this, &frmProgress::Cancel_Action);
}

void frmProgress::AddMenuHandlers() {}

void frmProgress::Cancel_Action()
{
    // Only the flag is raised; the window stays open until the audit notices the flag and ends.
    Module1::gCancel = true;
}

void frmProgress::reject() {}

void frmProgress::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
