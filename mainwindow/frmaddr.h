#pragma once
// frmAddr: the Set File Addresses dialog; checks the load and execution addresses typed as hex.

#include "mainwindow/propertydialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmAddr : public PropertyDialog
{
    Q_OBJECT
public:
    // The open dialog, or a new one when none is open.
    static frmAddr *instance(QWidget *parent = nullptr);
    explicit frmAddr(QWidget *parent = nullptr);

    void Layout();
    void CreateControls();
    void Event_Open() override;

    void cmdCancel_Action();
    void cmdOK_Action();

    QLineEdit *txtLoad = nullptr;
    QLineEdit *txtExec = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
    QLabel *StaticText1 = nullptr;
    QLabel *StaticText2 = nullptr;
};
