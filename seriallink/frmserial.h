#pragma once
// frmSerial: "Select Serial Port": chooses which of the machine's serial ports the link uses.

#include <QDialog>

class QComboBox;
class QPushButton;
class SerialLink;

class frmSerial : public QDialog
{
    Q_OBJECT
public:
    // The open window, or a new one.
    static frmSerial *instance();

    void Layout();
    void CreateControls();
    void cmdCancel_Action();
    void cmdOK_Action();
    // Lists the machine's ports afresh and selects the one in use.
    void Event_Open();

    QComboBox *popSP = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;

protected:
    void reject() override;

private:
    frmSerial();

    // The link, looked up at every use: a window may outlive the link it was opened for.
    static SerialLink &link();
};
