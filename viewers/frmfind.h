#pragma once
// frmFind: the modal Find dialog; it hands the search text over through Module1::gStr and gDoFind.

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class frmFind : public QDialog
{
    Q_OBJECT
public:
    // The dialog, opened: it shows the last confirmed search text, all of it selected.
    explicit frmFind(QWidget *parent = nullptr);

    void cmdOK_Action();
    void cmdCancel_Action();
    void Event_Open();

    // Shows the dialog modally and returns once it has closed. Tests replace it, so that nothing
    // blocks, with a function that fills txtFind and presses a button.
    static std::function<void(frmFind &dialog)> showModal;

    QLabel *StaticText1 = nullptr;
    QLineEdit *txtFind = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
