/*
 * Edits the three file attribute flags held in the shared Module1 state. On opening, the boxes
 * copy a_read, a_write and a_locked. OK writes the boxes back and sets a_change to true, while
 * Cancel only sets a_change to false, so a_change records which button closed the dialog. The
 * constructor builds the dialog once, and instance hands back an open one when there is one.
 */
#include "mainwindow/frmattr.h"

#include "mainwindow/state.h"

#include <QCheckBox>
#include <QPushButton>

frmAttr *frmAttr::instance(QWidget *parent)
{
    return openOrNew<frmAttr>(parent);
}

frmAttr::frmAttr(QWidget *parent)
    : PropertyDialog(parent, QStringLiteral("Set File Attributes"), 220, 156,
                     DialogLook::TitleButtons::CloseAndMinimise)
{
    Layout();
    CreateControls();
}

void frmAttr::Layout()
{
    setObjectName("frmAttr");
}

void frmAttr::CreateControls()
{
    cmdCancel = addButton("cmdCancel", QStringLiteral("Cancel"), 20, 116, false);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAttr::cmdCancel_Action);
    cmdOK = addButton("cmdOK", QStringLiteral("OK"), 120, 116, true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAttr::cmdOK_Action);
    // Places each box at x 72, 76 by 20; the tops 14, 46 and 78 step 32 apart, above the buttons
    // at 116.
    const auto box = [this](const char *name, const QString &caption, int top) {
        auto *check = new QCheckBox(caption, this);
        check->setObjectName(QString::fromLatin1(name));
        check->setGeometry(72, top, 76, 20);
        return check;
    };
    chkRead = box("chkRead", QStringLiteral("Read"), 14);
    chkWrite = box("chkWrite", QStringLiteral("Write"), 46);
    chkLocked = box("chkLocked", QStringLiteral("Locked"), 78);
}

void frmAttr::Event_Open()
{
    // The boxes are reloaded from the shared flags at each opening, so a reused dialog never shows
    // ticks left from an earlier use.
    chkRead->setChecked(Module1::a_read);
    chkWrite->setChecked(Module1::a_write);
    chkLocked->setChecked(Module1::a_locked);
}

void frmAttr::cmdCancel_Action()
{
    // Clearing the flag here means a true value left by an earlier OK cannot be taken for this
    // closing.
    Module1::a_change = false;
    reject();
}

void frmAttr::cmdOK_Action()
{
    Module1::a_read = chkRead->isChecked();
    Module1::a_write = chkWrite->isChecked();
    Module1::a_locked = chkLocked->isChecked();
    Module1::a_change = true;
    accept();
}
