#pragma once
// frmTitle: the Set Directory Title dialog, for the directory the file list shows.

#include "mainwindow/propertydialog.h"

class QLineEdit;
class QPushButton;

class frmTitle : public PropertyDialog
{
    Q_OBJECT
public:
    explicit frmTitle(QWidget *parent = nullptr);

    void Layout();
    void CreateControls();
    void Event_Open() override;

    void cmdCancel_Action();
    void cmdOK_Action();

    QLineEdit *txtTitle = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
};
