#pragma once
// frmBoot: the Set Boot Attributes dialog: the disc's boot option (Off, Load, Run, Exec) in the map.

#include "mainwindow/propertydialog.h"

class QPushButton;
class QRadioButton;

class frmBoot : public PropertyDialog
{
    Q_OBJECT
public:
    explicit frmBoot(QWidget *parent = nullptr);

    void Layout();
    void CreateControls();
    void Event_Open() override;

    void cmdCancel_Action();
    void cmdOK_Action();

    QRadioButton *optOff = nullptr;
    QRadioButton *optLoad = nullptr;
    QRadioButton *optRun = nullptr;
    QRadioButton *optExec = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;

private:
    // The buttons in the order of the option values 0 to 3.
    QRadioButton *optionButton(int value) const;
};
