#pragma once
// The serial port and the receive time-out timer of the link, with the handlers bound to them,
// and the link's ties to the rest of the program (port list, chosen speed, messages).

#include "appshell/longoperation.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QSerialPort;
class QTimer;
class QWidget;

// A serial operation (a console command, a program send, a transfer, a connection) holds the
// long-operation gate while it runs, with its Abort or Cancel open to user input. One that claims the gate
// starts with the abort flag cleared, so an abort left over from an earlier operation stops nothing; a
// close or quit during it aborts it as Abort does.
class SerialOperation : public LongOperation::Gate
{
public:
    SerialOperation();
};

class SerialLink : public QObject
{
    Q_OBJECT
public:
    explicit SerialLink(QObject *parent = nullptr);
    ~SerialLink() override;

    // The link the serial operations use: the one created last, while it lives;
    // else one owned by the application object, created on first use.
    static SerialLink &current();

    // The serial part of the main window's open event: the port at Module1::gSerialPort
    // of the machine's list, 19200 baud, 8 data bits, no parity, 1 stop bit, no flow
    // control; the port is not opened. False when the machine has no serial port.
    bool configurePort();
    bool hasSerialPort() const;
    // The serial part of the main window's close event: QuitCmd and close, while open.
    void quitCompanion();

    void Serial1_DataAvailable();
    void Timer4_Action();

    // Bodies of the main window's menu handlers; each returns False once it has run.
    bool TraceWindow_Action();
    bool TraceToFile_Action();
    bool SerialPortReconnect_Action();
    // The console, the two program senders and the port window, shown modally; without a serial
    // port, only the message that there is none.
    bool QuorrelCli_Action();
    bool QuorrelSendBasicProgram_Action();
    bool QuorrelSendFormatProgram_Action();
    bool SerialPortSerialPort_Action();
    // A line-speed item was chosen: it alone carries the mark, and an open port is closed so the
    // next connection asks for the new speed. Refused, with the marks as they were, while a serial
    // operation runs.
    bool chooseLineSpeed(int rate);
    // The settings of the port window's OK: the port at index of the machine's list, 19200 baud,
    // 8 data bits, no parity, 1 stop bit. An open port whose settings change is closed, so the next
    // operation connects afresh on what was chosen.
    void choosePort(int32_t index);

    QSerialPort *Serial1 = nullptr;
    QTimer *Timer4 = nullptr;

    struct Hooks {
        // System locations of the machine's serial ports, in list order.
        std::function<QStringList()> portList;
        // The line speed of the check-marked speed item (19200 when none is marked).
        std::function<int()> chosenSpeed;
        // A modal message box with an OK button; an empty title means none. Unset, the
        // application's titled message box shows it.
        std::function<void(const QString &text, const QString &title)> message;
        // Shows a serial window modally and returns once it has closed.
        std::function<void(QWidget &window)> showModal;
        // Every place a file that lies beside the program ("quorrel.bas", "Aform") is looked
        // for, in order.
        std::function<QStringList(const QString &name)> companionPlaces;
    };
    Hooks hooks;

    // Our own port handling below the program's primitives.
    bool openPort();
    void closePort();
    int lineSpeed() const;
    void setLineSpeed(int rate);
    // Get_char's time-out: Timer4 started afresh, or stopped; both keep the enabled record.
    void armTimer(int32_t ms);
    void disarmTimer();
    // Waits until everything written has left the port, so a change of speed cannot garble it.
    void drainOutput();
    // Waits for input or the time-out timer, letting events run meanwhile; ends early once stop
    // answers true. False when the application is ending, so no event can run and no timer fire.
    bool waitForInput(const std::function<bool()> &stop);
    void showMessage(const QString &text, const QString &title) const;
    // A file that lies beside the program: the first of its places where it is; none when it is
    // nowhere, and notFound then names every place searched ("Aform not found at ...").
    std::optional<QString> companionFile(const QString &name, QString *notFound = nullptr) const;

    // Bytes were dropped because the ring was full; the reader meets the gap after the
    // bytes stored before it. Nothing is stored until the reader has met it.
    bool lossPending() const { return m_lossPending; }
    void clearLoss() { m_lossPending = false; }

private:
    // The system location the port was last set to.
    QString m_portLocation;
    bool m_lossPending = false;
    bool m_timerEnabled = false;
    static SerialLink *s_current;
};
