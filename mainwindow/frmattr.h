#pragma once
// frmAttr: the Set File Attributes dialog: Read, Write and Locked.

#include "mainwindow/propertydialog.h"

class QCheckBox;
class QPushButton;

class frmAttr : public PropertyDialog
{
    Q_OBJECT
public:
    // The open dialog, or a new one when none is open.
    static frmAttr *instance(QWidget *parent = nullptr);
    explicit frmAttr(QWidget *parent = nullptr);

    void Layout();
    void CreateControls();
    void Event_Open() override;

    void cmdCancel_Action();
    void cmdOK_Action();

    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
    QCheckBox *chkRead = nullptr;
    QCheckBox *chkWrite = nullptr;
    QCheckBox *chkLocked = nullptr;
};
