/*
 * Builds a fixed-size Find dialog and passes its result through shared state. Opening copies
 * Module1::gStr into the field and clears gDoFind; OK writes the field back to gStr and sets
 * gDoFind before accepting.
 */
#include "viewers/frmfind.h"

#include "appshell/dialoglook.h"
#include "viewers/viewstate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The default blocks in exec until accept or reject ends the dialog's event loop.
std::function<void(frmFind &dialog)> frmFind::showModal = [](frmFind &dialog) { dialog.exec(); };

frmFind::frmFind(QWidget *parent) : QDialog(parent)
{
    setObjectName("frmFind");
    setWindowTitle(QStringLiteral("Find"));
    DialogLook::fixSize(*this, 300, 100, DialogLook::TitleButtons::CloseAndMinimise);

    StaticText1 = new QLabel(QStringLiteral("Find :"), this);
    StaticText1->setObjectName("StaticText1");
    StaticText1->setGeometry(20, 20, 60, 20);

    txtFind = new QLineEdit(this);
    txtFind->setObjectName("txtFind");
    txtFind->setGeometry(69, 19, 217, 22);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(206, 63, 80, 20);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmFind::cmdOK_Action);

    // Escape rejects the dialog, as the cancel button does.
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(114, 63, 80, 20);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFind::cmdCancel_Action);

    Event_Open();
}

void frmFind::cmdOK_Action()
{
    Module1::gStr = txtFind->text();
    Module1::gDoFind = true;
    // gStr and gDoFind are set before accept, so both are in place by the time showModal returns.
    accept();
}

void frmFind::cmdCancel_Action()
{
    reject();
}

void frmFind::Event_Open()
{
    txtFind->setText(Module1::gStr);
    txtFind->selectAll();
    // Cleared on every open, so a dialog closed any way but OK leaves gDoFind false and the caller
    // can tell a confirmed search from a cancelled one.
    Module1::gDoFind = false;
}
