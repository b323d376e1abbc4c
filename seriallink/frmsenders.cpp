/*
 * Two modal windows type programs into the BBC over the serial link: one sends a BASIC text line
 * by line, and the other types a loader and then sends raw bytes one at a time. Each menu action
 * gets the window through instance(), shows it modally and then deletes it. Go claims the serial
 * operation, reopens the port at 1200 baud 8N1, runs the subclass's send(), then drains the
 * output, switches to 19200 and reopens. Cancel, Escape and the close box set Module1::TXAbort.
 * The send loops check this flag before each line or byte and call DoEvents so that a click can be
 * seen.
 */
#include "seriallink/frmsenders.h"

#include "appshell/dialoglook.h"
#include "seriallink/link.h"
#include "seriallink/linkstate.h"
#include "seriallink/seriallink.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>

#include <string>

namespace
{

// Guarded pointers that become null once their window is deleted, so instance() then builds a new
// one.
QPointer<frmFirst> s_first;
QPointer<frmFormat> s_format;

constexpr int kSendSpeed = 1200;
constexpr int kRestoreSpeed = 19200;

// The next line of a text and where the one after it starts; a line ends at CR LF, CR or LF.
QByteArray nextLine(const QByteArray &text, qsizetype &pos)
{
    // For example, with "A\r\nB" and pos 0, end stops at 1, the line is "A", and pos moves on by 2
    // to 3; the next call returns "B" with pos at 4, the size. A last line without a line end is
    // still returned, and a text ending in a line end gives no extra empty line.
    qsizetype end = pos;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    const QByteArray line = text.mid(pos, end - pos);
    pos = end;
    if (pos < text.size())
        pos += text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    return line;
}

// Shows the window modally, then lets it go: the next command makes a new one.
template <typename Window> bool showSender(SerialLink &link)
{
    if (!link.hasSerialPort()) {
        link.showMessage("No Serial Ports Found On System", QString());
        return false;
    }
    QPointer<Window> window = Window::instance();
    link.hooks.showModal(*window);
    // Nothing of the window runs once the modal showing is over.
    delete window.data();
    return false;
}

} // namespace

const char *const frmSender::kCompletionLines[] = {
    "",
    "REM ******************************",
    "REM File Transfer Complete",
    "REM Type SAVE \"QUORREL\" to save file",
    "REM Then RUN to start program",
    "REM ******************************",
    "*FX 2,0",
};

const char *const frmSender::kAbortLines[] = {
    "",
    "REM ******************************",
    "REM File Transfer Aborted",
    "REM ******************************",
    "*FX 2,0",
};

const char *const frmSender::kLoaderLines[] = {
    "10CLS:P.\"Please Wait ...\";:*DISC",
    "20T%=0:F.A%=0TO&1669:C%=GET:T%=(T%+C%)AND255:A%?&2FB3=C%",
    "30IF A% MOD 128 = 0 THEN VDU 46",
    "40N.:*FX2,0",
    "50IFT%=206 CALL &2FB3 ELSE PRINT\"TRANSFER CORRUPT - PLEASE TRY AGAIN\"",
    "RUN",
};

int32_t frmFormat::bytePaceMs = Module7::kCharPaceMs;

bool SerialLink::QuorrelSendBasicProgram_Action()
{
    return showSender<frmFirst>(*this);
}

bool SerialLink::QuorrelSendFormatProgram_Action()
{
    return showSender<frmFormat>(*this);
}

frmSender::frmSender(const QString &title) : QDialog(nullptr, Qt::Window)
{
    setWindowTitle(title);
    Layout();
    CreateControls();
}

void frmSender::Layout()
{
    DialogLook::fixSize(*this, 335, 329, DialogLook::TitleButtons::CloseAndMinimise);
}

void frmSender::CreateControls()
{
    const auto button = [this](const char *name, const char *text, QRect place) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(place);
        return b;
    };
    cmdCancel = button("cmdCancel", "Cancel", {144, 289, 80, 20});
    cmdOK = button("cmdOK", "Go", {235, 289, 80, 20});
    cmdOK->setDefault(true);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSender::cmdCancel_Action);
    connect(cmdOK, &QPushButton::clicked, this, &frmSender::cmdOK_Action);

    const auto label = [this](const char *name, const char *text, QRect place) {
        auto *l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(place);
        return l;
    };
    StaticText1 = label("StaticText1", "1. Make sure the serial cable is well connected", {20, 31, 315, 20});
    StaticText2 = label("StaticText2", "2. Type at the BBC :", {20, 65, 234, 20});
    StaticText3 = label("StaticText3", "<BREAK>", {134, 97, 89, 20});
    StaticText4 = label("StaticText4", "*BASIC", {134, 129, 90, 20});
    StaticText5 = label("StaticText5", "*FX 7, 4", {134, 161, 90, 20});
    StaticText6 = label("StaticText6", "*FX 8, 4", {134, 193, 90, 20});
    StaticText7 = label("StaticText7", "*FX 2, 1", {134, 225, 90, 20});

    pb = new QProgressBar(this);
    pb->setObjectName("pb");
    pb->setGeometry(20, 257, 295, 20);
    pb->setRange(0, 100);
    pb->setValue(0);
}

void frmSender::cmdCancel_Action()
{
    Module1::TXAbort = true;
    hide();
}

// Escape and the close box are Cancel too, also during a send, which then types its abort lines.
void frmSender::reject()
{
    cmdCancel_Action();
}

void frmSender::cmdOK_Action()
{
    const SerialOperation operation;
    // The claim lasts until this method returns, covering both the send and the port restore; when
    // it is refused, Go does nothing and the window stays open.
    if (!operation.claimed())
        return;
    // On failure the message has already been shown and the window stays open, with nothing sent.
    if (!openAt1200())
        return;
    send();
    // Runs after cancelled sends and after a missing file too, because send() returns normally in
    // every case.
    restorePort();
    hide();
}

bool frmSender::openAt1200()
{
    // An open port is closed first so that the speed and framing below apply to a fresh open.
    if (Module1::gSerialPortOpen) {
        link().closePort();
        Module1::gSerialPortOpen = false;
    }
    link().setLineSpeed(kSendSpeed);
    link().Serial1->setParity(QSerialPort::NoParity);
    link().Serial1->setDataBits(QSerialPort::Data8);
    link().Serial1->setStopBits(QSerialPort::OneStop);
    if (!link().openPort()) {
        link().showMessage("Error Opening Serial Port", QString());
        return false;
    }
    Module1::gSerialPortOpen = true;
    return true;
}

void frmSender::restorePort()
{
    // What was typed leaves at 1200 baud before the speed changes under it.
    link().drainOutput();
    link().setLineSpeed(kRestoreSpeed);
    link().Serial1->setParity(QSerialPort::NoParity);
    link().Serial1->setDataBits(QSerialPort::Data8);
    link().Serial1->setStopBits(QSerialPort::OneStop);
    link().Serial1_DataAvailable();
    link().closePort();
    // A port that will not reopen is not flagged open: the next operation then opens it afresh.
    if (!link().openPort()) {
        Module1::gSerialPortOpen = false;
        link().showMessage("Error Opening Serial Port", QString());
    }
}

void frmSender::showProgress(int64_t done, int64_t total)
{
    // The arithmetic is done in 64 bits before the cast: 5735 of 5738 bytes gives 99. A total of 0
    // leaves the bar unchanged rather than dividing by zero.
    if (!Module1::TXAbort && total > 0)
        pb->setValue(static_cast<int>(done * 100 / total));
}

std::optional<QByteArray> frmSender::companion(const QString &name)
{
    QString notFound;
    // notFound receives the text that is shown when the file cannot be found.
    const std::optional<QString> path = link().companionFile(name, &notFound);
    if (!path) {
        link().showMessage(notFound, QString());
        return std::nullopt;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        link().showMessage("Cannot Read File : " + *path, QString());
        return std::nullopt;
    }
    return file.readAll();
}

void frmSender::typeLine(const char *line)
{
    // Each typed line ends in CR alone, with no LF.
    Module7::Send_Cmd(std::string(line) + Module7::kCR);
}

SerialLink &frmSender::link()
{
    return SerialLink::current();
}

frmFirst *frmFirst::instance()
{
    if (!s_first)
        s_first = new frmFirst;
    return s_first;
}

frmFirst::frmFirst() : frmSender(QStringLiteral("Send Basic Program"))
{
    setObjectName("frmFirst");
}

void frmFirst::send()
{
    const std::optional<QByteArray> program = companion(QStringLiteral("quorrel.bas"));
    if (!program)
        return;
    const QByteArray &text = *program;
    pb->setValue(0);
    // nextLine always moves pos forward, so the loop ends. The abort flag is checked before each
    // line, and DoEvents(-1) lets a Cancel click run between lines.
    for (qsizetype pos = 0; pos < text.size() && !Module1::TXAbort;) {
        const QByteArray line = nextLine(text, pos);
        Module7::Send_Cmd(line.toStdString() + Module7::kCR);
        // Progress counts bytes used up, including line ends, so long and short lines weigh as
        // their length.
        showProgress(pos, text.size());
        Module7::DoEvents(-1);
    }
    // The flag is read and cleared before the closing lines, so those lines are typed in full even
    // after a Cancel.
    const bool aborted = Module1::TXAbort;
    Module1::TXAbort = false;
    if (aborted)
        for (const char *line : kAbortLines)
            typeLine(line);
    else
        for (const char *line : kCompletionLines)
            typeLine(line);
}

frmFormat *frmFormat::instance()
{
    if (!s_format)
        s_format = new frmFormat;
    return s_format;
}

frmFormat::frmFormat() : frmSender(QStringLiteral("Send Format Program"))
{
    setObjectName("frmFormat");
}

void frmFormat::send()
{
    // The program is read before the loader is typed: a loader started without it would leave
    // the BBC waiting for bytes that never come.
    const std::optional<QByteArray> program = companion(QStringLiteral("Aform"));
    // With no file, neither the loader nor any byte is typed.
    if (program) {
        for (const char *line : kLoaderLines)
            typeLine(line);
    }
    if (program && !Module1::TXAbort) {
        const QByteArray &bytes = *program;
        pb->setValue(0);
        for (qsizetype pos = 0; pos < bytes.size() && !Module1::TXAbort; ++pos) {
            // Each byte goes out on its own and is followed by the bytePaceMs wait; the progress
            // update and an event pass then come before the next abort check.
            Module7::Send_Char(std::string(1, bytes[pos]));
            Module7::DoEvents(bytePaceMs);
            showProgress(pos + 1, bytes.size());
            Module7::DoEvents(-1);
        }
    }
    // A cancelled send leaves no abort behind for the next command.
    Module1::TXAbort = false;
}
