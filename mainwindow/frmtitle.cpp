/*
 * Edits the title of the directory in Module1::mSelectedNode. On opening, the stored bytes are
 * turned into display text with Latin1Text::shown. OK turns the edited text back with
 * Latin1Text::bytes and hands it to Module2::SetTitle.
 */
#include "mainwindow/frmtitle.h"

#include "appshell/latin1text.h"
#include "engine/catalogue.h"
#include "engine/properties.h"
#include "mainwindow/state.h"

#include <QLineEdit>
#include <QPushButton>

frmTitle::frmTitle(QWidget *parent)
    : PropertyDialog(parent, QStringLiteral("Set Directory Title"), 300, 100, DialogLook::TitleButtons::Close)
{
    Layout();
    CreateControls();
}

void frmTitle::Layout()
{
    setObjectName("frmTitle");
}

void frmTitle::CreateControls()
{
    txtTitle = new QLineEdit(this);
    txtTitle->setObjectName("txtTitle");
    txtTitle->setGeometry(20, 20, 260, 22);
    cmdCancel = addButton("cmdCancel", QStringLiteral("Cancel"), 108, 60, false);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTitle::cmdCancel_Action);
    cmdOK = addButton("cmdOK", QStringLiteral("OK"), 200, 60, true);
    connect(cmdOK, &QPushButton::clicked, this, &frmTitle::cmdOK_Action);
}

void frmTitle::Event_Open()
{
    // The title is read afresh at each opening, so it belongs to whichever directory is selected
    // at that moment.
    txtTitle->setText(Latin1Text::shown(Module2::GetTitle(Module1::mSelectedNode)));
    txtTitle->setCursorPosition(static_cast<int>(txtTitle->text().size()));
}

void frmTitle::cmdCancel_Action()
{
    reject();
}

void frmTitle::cmdOK_Action()
{
    // A refused title has had its message; the dialog closes either way.
    Module2::SetTitle(Module1::mSelectedNode, Latin1Text::bytes(txtTitle->text()));
    accept();
}
