#pragma once
// frmFirst and frmFormat: the windows that type the companion program ("quorrel.bas") and the format
// program's loader and bytes ("Aform") into the BBC's BASIC at 1200 baud, with progress and Cancel.

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class SerialLink;

// What both senders share: the instructions, Go, Cancel and the progress bar, and the port's
// set-up at 1200 baud before a send and its restore to 19200 after it.
class frmSender : public QDialog
{
    Q_OBJECT
public:
    void Layout();
    void CreateControls();
    void cmdCancel_Action();
    // Go: sets the port up, sends, restores the port and closes the window. Refused while any
    // serial operation runs, this send included.
    void cmdOK_Action();

    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdOK = nullptr;
    QLabel *StaticText1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QLabel *StaticText3 = nullptr;
    QLabel *StaticText4 = nullptr;
    QLabel *StaticText5 = nullptr;
    QLabel *StaticText6 = nullptr;
    QLabel *StaticText7 = nullptr;
    QProgressBar *pb = nullptr;

    // The lines that finish a send (CR alone first), and those after a Cancel.
    static const char *const kCompletionLines[];
    static const char *const kAbortLines[];
    // The format program's loader, typed before its bytes.
    static const char *const kLoaderLines[];

protected:
    explicit frmSender(const QString &title);
    // The send itself, with the port open at 1200 baud.
    virtual void send() = 0;
    // The progress bar at done out of total, unless the send was cancelled.
    void showProgress(int64_t done, int64_t total);
    // Types one line followed by CR.
    static void typeLine(const char *line);
    // The bytes of a file that lies beside the program; none after the message that it is not
    // found (naming every place searched) or cannot be read.
    static std::optional<QByteArray> companion(const QString &name);

    void reject() override;

    // The link, looked up at every use: a window may outlive the link it was opened for.
    static SerialLink &link();

private:
    bool openAt1200();
    void restorePort();
};

class frmFirst : public frmSender
{
    Q_OBJECT
public:
    // The open window, or a new one.
    static frmFirst *instance();

protected:
    void send() override;

private:
    frmFirst();
};

class frmFormat : public frmSender
{
    Q_OBJECT
public:
    static frmFormat *instance();

    // The wait after each byte of the format program: what the BBC needs at 1200 baud. Tests on a
    // pseudo-terminal, which has no line speed, shorten it.
    static int32_t bytePaceMs;

protected:
    void send() override;

private:
    frmFormat();
};
