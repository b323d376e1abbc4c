#pragma once
// The transfer window: the block being moved, the sectors done, a progress bar, the retry and
// error counters, and Abort while a disc or data image transfer runs, OK after it.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class frmRX : public QWidget
{
    Q_OBJECT
public:
    explicit frmRX(QWidget *parent = nullptr);

    void Layout();
    void CreateControls();
    void cmdCancel_Action();
    void cmdOK_Action();
    void Event_Open();
    void Event_Close();

    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
    QLabel *lblRX = nullptr;
    QProgressBar *pb = nullptr;
    QLabel *lblTot = nullptr;
    QLineEdit *txtRetry = nullptr;
    QLineEdit *txtCRC = nullptr;
    QLineEdit *txtBadSector = nullptr;
    QLabel *lblTot1 = nullptr;
    QLabel *lblTot11 = nullptr;
    QLabel *lblTot12 = nullptr;

    static constexpr int kWidth = 300;
    static constexpr int kHeight = 227;

    // While a transfer runs, closing the window by its close box aborts it as Abort does.
    void setTransferRunning(bool running) { m_running = running; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_running = false;
};
