/*
 * Owns the serial port and the one-second time-out timer behind the link to the BBC. Received
 * bytes are copied into the shared RXBuff ring, the timer raises RXTimeout, and waitForInput runs
 * the event loop until input arrives, the timer fires or the caller's stop test holds.
 * SerialLink::current() creates the instance on first use, and the constructor installs the hooks
 * (port list, chosen speed, modal display, companion places) that other code calls. Menu actions
 * that change the port or the speed close an open port and clear gSerialPortOpen. SerialOperation
 * clears TXAbort when it claims the long-operation gate, and the gate's abort sets it.
 */
#include "seriallink/seriallink.h"

#include "appshell/app.h"
#include "appshell/hostdialogs.h"
#include "appshell/mainmenu.h"
#include "appshell/uihooks.h"
#include "seriallink/frmtrace.h"
#include "seriallink/link.h"
#include "seriallink/linkstate.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <optional>

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

namespace Module1
{
// Serial1_DataAvailable fills the ring at RXTail and adds to RXLen the number of bytes not yet
// read.
std::array<int32_t, kRXBuffSize> RXBuff{};
bool RXTimeout = false;
int32_t gSerialPort = 0;
bool gSerialPortOpen = false;
bool TXAbort = false;
QPointer<frmTrace> frmTr;
std::unique_ptr<QFile> gTraceFile;
} // namespace Module1

// Set by the constructor of the newest instance and cleared only by that instance's destructor.
SerialLink *SerialLink::s_current = nullptr;
// TXAbort is cleared only when this operation holds the gate, so a refused operation leaves
// another one's abort in force.
SerialOperation::SerialOperation()
    : LongOperation::Gate(LongOperation::Input::Allowed, [] { Module1::TXAbort = true; })
{
    if (claimed())
        Module1::TXAbort = false;
}

namespace
{

// How often a wait for input looks at the abort flag.
constexpr int kAbortPollMs = 20;

// gSerialPort and choosePort's index are positions in this list, so they stay valid only while the
// list keeps its order.
QStringList machinePorts()
{
    QStringList ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports << info.systemLocation();
    return ports;
}

// checkedSpeed tries these in this order, so the first marked rate wins.
constexpr int kLineSpeeds[] = {19200, 9600, 4800, 2400, 1200};

QAction *speedItem(const frmMainMenu &bar, int rate)
{
    return bar.Child("QuorrelMenu", "QuorrelSerialPort", "SerialPort" + QString::number(rate));
}

// The rate of the speed item that carries the check mark; 19200 when none does.
int checkedSpeed()
{
    if (const frmMainMenu *bar = frmMainMenu::existing()) {
        for (int rate : kLineSpeeds) {
            const QAction *item = speedItem(*bar, rate);
            if (item && item->isChecked())
                return rate;
        }
    }
    return 19200;
}

// Application-modal, until the window is closed or hidden (it may delete itself meanwhile), or the
// program quits, which ends every running loop.
void showWindowModally(QWidget &window)
{
    // The QPointer turns null if the window deletes itself, so the 50 ms check never touches a
    // deleted window; the check also ends the loop once the window is merely hidden.
    QPointer<QWidget> shown(&window);
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&loop, &shown] {
        if (!shown || !shown->isVisible())
            loop.quit();
    });
    watch.start(50);
    loop.exec();
}

} // namespace

// The port is set to 19200 baud, 8 data bits, no parity, one stop bit and no flow control. Timer4
// is single-shot with a default of 1000 ms; armTimer sets its interval for each wait.
SerialLink::SerialLink(QObject *parent) : QObject(parent)
{
    Serial1 = new QSerialPort(this);
    Serial1->setObjectName("Serial1");
    Serial1->setBaudRate(QSerialPort::Baud19200);
    Serial1->setDataBits(QSerialPort::Data8);
    Serial1->setParity(QSerialPort::NoParity);
    Serial1->setStopBits(QSerialPort::OneStop);
    Serial1->setFlowControl(QSerialPort::NoFlowControl);
    connect(Serial1, &QSerialPort::readyRead, this, &SerialLink::Serial1_DataAvailable);

    Timer4 = new QTimer(this);
    Timer4->setObjectName("Timer4");
    Timer4->setSingleShot(true);
    Timer4->setInterval(1000);
    Timer4->setTimerType(Qt::PreciseTimer);
    connect(Timer4, &QTimer::timeout, this, &SerialLink::Timer4_Action);

    hooks.portList = machinePorts;
    hooks.chosenSpeed = checkedSpeed;
    hooks.showModal = showWindowModally;
    hooks.companionPlaces = App::CompanionPlaces;

    s_current = this;
}

SerialLink::~SerialLink()
{
    if (s_current == this)
        s_current = nullptr;
}

// The new instance's constructor sets s_current, which is then returned; the application object is
// its parent.
SerialLink &SerialLink::current()
{
    if (!s_current)
        new SerialLink(QCoreApplication::instance());
    return *s_current;
}

bool SerialLink::hasSerialPort() const
{
    return !hooks.portList().isEmpty();
}

// A gSerialPort outside the list keeps the previous port name. The line is set back to 19200 and
// 8N1, so a rate set through setLineSpeed does not survive this call. The closing call collects
// bytes that are already waiting, and does nothing when the port is closed.
bool SerialLink::configurePort()
{
    const QStringList ports = hooks.portList();
    if (ports.isEmpty())
        return false;
    if (Module1::gSerialPort >= 0 && Module1::gSerialPort < ports.size()) {
        m_portLocation = ports.at(Module1::gSerialPort);
        Serial1->setPortName(m_portLocation);
    }
    Serial1->setBaudRate(QSerialPort::Baud19200);
    Serial1->setParity(QSerialPort::NoParity);
    Serial1->setDataBits(QSerialPort::Data8);
    Serial1->setStopBits(QSerialPort::OneStop);
    Serial1->setFlowControl(QSerialPort::NoFlowControl);
    Serial1_DataAvailable();
    return true;
}

// The quit command is drained before the close, so closing the port cannot drop it from the output
// buffer.
void SerialLink::quitCompanion()
{
    if (!Module1::gSerialPortOpen)
        return;
    if (Serial1->isOpen()) {
        Serial1->write(QByteArray::fromStdString(Module7::quitCmd()));
        drainOutput();
    }
    closePort();
    Module1::gSerialPortOpen = false;
}

// Stored bytes are counted locally and added to RXLen once at the end. With room for 2 bytes and 5
// arriving, 2 are stored, 3 are dropped and m_lossPending stays set, so later arrivals are dropped
// too.
void SerialLink::Serial1_DataAvailable()
{
    if (!Serial1->isOpen())
        return;
    const QByteArray bytes = Serial1->readAll();
    int32_t stored = 0;
    for (char c : bytes) {
        // Never overwrite unread bytes: once the ring is full, drop what follows
        // until the reader has met the gap, so the loss is found where it happened.
        if (m_lossPending || Module1::RXLen + stored >= Module1::kRXBuffSize) {
            m_lossPending = true;
            break;
        }
        Module1::RXBuff[static_cast<size_t>(Module1::RXTail)] = static_cast<uint8_t>(c);
        Module1::RXTail = (Module1::RXTail + 1) % Module1::kRXBuffSize;
        ++stored;
    }
    Module1::RXLen += stored;
}

void SerialLink::Timer4_Action()
{
    // A single-shot timer is already stopped when it fires, so "enabled" is our own record.
    if (m_timerEnabled)
        Module1::RXTimeout = true;
}

// The flag is false while the timer is set up again, so only a timer armed here can set RXTimeout;
// this code never clears RXTimeout.
void SerialLink::armTimer(int32_t ms)
{
    Timer4->stop();
    m_timerEnabled = false;
    Timer4->setInterval(ms);
    Timer4->setSingleShot(true);
    Timer4->start();
    m_timerEnabled = true;
}

// A timeout from a timer stopped here sets no RXTimeout.
void SerialLink::disarmTimer()
{
    Timer4->stop();
    m_timerEnabled = false;
}

// clearError drops the error left when setting the modem lines fails, so later error checks see
// only new faults.
bool SerialLink::openPort()
{
    const bool opened = Serial1->open(QIODevice::ReadWrite);
    if (opened) {
        // Raising the lines fails on ports without modem lines (a pseudo-terminal); that is fine.
        Serial1->setDataTerminalReady(true);
        Serial1->setRequestToSend(true);
        Serial1->clearError();
    }
    return opened;
}

void SerialLink::closePort()
{
    if (Serial1->isOpen())
        Serial1->close();
}

int SerialLink::lineSpeed() const
{
    return Serial1->baudRate();
}

void SerialLink::setLineSpeed(int rate)
{
    Serial1->setBaudRate(rate);
}

// Waits in steps of up to one second for Qt's buffer to empty, and stops at the first wait that
// fails. On Unix, tcdrain then blocks until the driver has sent the bytes on the line.
void SerialLink::drainOutput()
{
    if (!Serial1->isOpen())
        return;
    while (Serial1->bytesToWrite() > 0 && Serial1->waitForBytesWritten(1000)) {
    }
#ifdef Q_OS_UNIX
    ::tcdrain(static_cast<int>(Serial1->handle()));
#endif
}

// Returns true at once when stop already holds. Otherwise it waits until input arrives, Timer4
// fires, the guard fires or stop holds. With Timer4 inactive the guard is 0 ms, so the loop ends
// after one pass. False means the application is exiting.
bool SerialLink::waitForInput(const std::function<bool()> &stop)
{
    if (stop())
        return true;
    QEventLoop loop;
    connect(Serial1, &QSerialPort::readyRead, &loop, &QEventLoop::quit);
    connect(Timer4, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A wait never outlasts the timer, but a stopped timer must not hang it either.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(Timer4->isActive() ? Timer4->remainingTime() + 50 : 0);
    // An abort or a close ends the wait within a fraction of a second, not when the time-out is up.
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&loop, &stop] {
        if (stop())
            loop.quit();
    });
    poll.start(kAbortPollMs);
    // Once the application has been told to exit, every event loop returns at once (-1, or the exit
    // code when the exit came during this wait): then the time-out timer can never fire.
    return loop.exec() == 0;
}

// Code that sets hooks.message receives messages in place of the shell's dialog.
void SerialLink::showMessage(const QString &text, const QString &title) const
{
    if (hooks.message)
        hooks.message(text, title);
    else
        AppShell::showMessage(text, title);
}

// Returns the first place that is an existing regular file. If there is none, notFound (when
// given) lists every place tried, joined with " or ".
std::optional<QString> SerialLink::companionFile(const QString &name, QString *notFound) const
{
    const QStringList places = hooks.companionPlaces(name);
    for (const QString &place : places)
        if (QFileInfo(place).isFile())
            return place;
    if (notFound)
        *notFound = name + " not found at " + places.join(QStringLiteral(" or "));
    return std::nullopt;
}

// gTraceWindow is the flag that the sector code's trace() checks before it writes to the trace
// display.
bool SerialLink::TraceWindow_Action()
{
    Module1::gTraceWindow = true;
    Module1::frmTr = new frmTrace;
    Module1::frmTr->setWindowTitle("Trace");
    Module1::frmTr->show();
    return false;
}

// The previous trace file is closed before the new one is opened, and the new file is appended to
// rather than truncated.
bool SerialLink::TraceToFile_Action()
{
    const std::optional<std::filesystem::path> chosen = HostDialogs::choose(
        {HostDialogs::Kind::SaveFile, QStringLiteral("Any (*)"), QStringLiteral("trace.log")});
    if (!chosen)
        return false;
    const QString name = HostDialogs::toText(*chosen);
    Module7::closeTraceFile();
    auto file = std::make_unique<QFile>(name);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        showMessage("Cannot open trace file " + name, "Tavisk");
        return false;
    }
    Module1::gTraceFile = std::move(file);
    Module1::gTraceFileOpen = true;
    return false;
}

// Does nothing unless this operation claims the gate. An open port is closed first, so ConnectBeeb
// starts from a closed port.
bool SerialLink::SerialPortReconnect_Action()
{
    const SerialOperation operation;
    if (!operation.claimed())
        return false;
    if (Module1::gSerialPortOpen) {
        closePort();
        Module1::gSerialPortOpen = false;
    }
    if (!Module7::isReadyReply(Module7::ConnectBeeb()))
        showMessage("Beeb Not Responding", "Tavisk");
    return false;
}

// While an operation runs, the speed stays and the clicked item's mark is put back by counting
// marks. Clicking an unmarked item leaves two marked, so it is unmarked; clicking the marked one
// leaves none, so it is marked again. Otherwise only the chosen rate is marked and the port is
// closed; the rate reaches the line later through checkedSpeed, which reads the mark.
bool SerialLink::chooseLineSpeed(int rate)
{
    frmMainMenu *bar = frmMainMenu::existing();
    if (LongOperation::running()) {
        // The item has already turned its own mark over; turn it back.
        if (QAction *chosen = bar ? speedItem(*bar, rate) : nullptr) {
            int marked = 0;
            for (int other : kLineSpeeds)
                if (const QAction *item = speedItem(*bar, other); item && item->isChecked())
                    ++marked;
            if (marked != 1)
                chosen->setChecked(marked == 0);
        }
        return false;
    }
    if (bar)
        for (int other : kLineSpeeds)
            if (QAction *item = speedItem(*bar, other))
                item->setChecked(other == rate);
    if (Module1::gSerialPortOpen) {
        closePort();
        Module1::gSerialPortOpen = false;
    }
    return false;
}

// An index outside the port list is ignored. An open port is closed only when the port or the rate
// differs from what this sets, which is always 19200.
void SerialLink::choosePort(int32_t index)
{
    const QStringList ports = hooks.portList();
    if (index < 0 || index >= ports.size())
        return;
    const bool changes = m_portLocation != ports.at(index) || lineSpeed() != 19200;
    if (Module1::gSerialPortOpen && changes) {
        closePort();
        Module1::gSerialPortOpen = false;
    }
    m_portLocation = ports.at(index);
    Serial1->setPortName(m_portLocation);
    Module1::gSerialPort = index;
    Serial1->setBaudRate(QSerialPort::Baud19200);
    Serial1->setParity(QSerialPort::NoParity);
    Serial1->setDataBits(QSerialPort::Data8);
    Serial1->setStopBits(QSerialPort::OneStop);
    Serial1_DataAvailable();
}
