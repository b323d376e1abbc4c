#pragma once
// frmProgress: the *EXALL audit's progress window: the images found, how far the listing has got, and Cancel.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class frmProgress : public QDialog
{
    Q_OBJECT
public:
    // Modal to parent: while it shows, no other command can act on the image the audit holds.
    explicit frmProgress(QWidget *parent);

    void Layout();
    void CreateControls();
    void CreateControls0();
    void AddMenuHandlers();

    // Asks the audit to stop; the audit closes the window when it has.
    void Cancel_Action();

    QProgressBar *pb = nullptr;
    QLabel *txtImages = nullptr;
    QPushButton *Cancel = nullptr;

protected:
    // Neither Escape nor the window manager closes the window: only the audit does, by deleting it.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
};
