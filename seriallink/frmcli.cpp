/*
 * Runs the serial console: a read-only output pane above a one-line command field, with the usual
 * File and Edit commands. At most one live console exists, and instance() makes a new one once the
 * last has been closed. Return in the field claims the serial line, sends the text as a star
 * command and streams the reply into the pane, pumping events between waits. A close during a
 * command sets TXAbort, and the Return handler then sends the abort and drains the line.
 */
#include "seriallink/frmcli.h"

#include "appshell/dialoglook.h"
#include "appshell/hostdialogs.h"
#include "appshell/latin1text.h"
#include "appshell/preferences.h"
#include "appshell/windowplace.h"
#include "seriallink/link.h"
#include "seriallink/linkstate.h"
#include "seriallink/protocol/banners.h"
#include "seriallink/seriallink.h"
#include "viewers/textpane.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCharFormat>

#include <filesystem>
#include <optional>

namespace
{

// This is a QPointer, so it turns null once the closed console is deleted.
QPointer<frmCLI> s_console;

// The standard editing commands act on whichever of the console's controls has the focus.
template <typename LineEditStep, typename PaneStep>
void onFocused(QWidget *window, LineEditStep lineEditStep, PaneStep paneStep)
{
    // Only a focused control inside this console counts. With focus in another window, the command
    // does nothing.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->window() != window)
        return;
    // A focused widget that is neither a line edit nor a plain-text pane is ignored.
    if (auto *field = qobject_cast<QLineEdit *>(focused))
        lineEditStep(*field);
    else if (auto *pane = qobject_cast<QPlainTextEdit *>(focused))
        paneStep(*pane);
}

} // namespace

frmCLIMenu::frmCLIMenu(QWidget *parent) : frmViewMenu(parent)
{
    setObjectName("frmCLIMenu");
}

bool SerialLink::QuorrelCli_Action()
{
    if (!hasSerialPort()) {
        showMessage("No Serial Ports Found On System", QString());
        return false;
    }
    hooks.showModal(*frmCLI::instance());
    return false;
}

SerialLink &frmCLI::link()
{
    return SerialLink::current();
}

frmCLI *frmCLI::instance()
{
    // A closed console is only waiting to be deleted: the next one is new.
    if (!s_console || s_console->closed())
        s_console = new frmCLI;
    return s_console;
}

frmCLI::frmCLI() : QMainWindow(nullptr, Qt::Window)
{
    setObjectName("frmCLI");
    // Closing deletes the window later. The m_closed flag covers the time until then, and
    // instance() checks it.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
    // Event_Open runs from the constructor, so the place is restored and the controls laid out
    // before the first show.
    Event_Open();
}

void frmCLI::Layout()
{
    m_menuBar = new frmCLIMenu(this);
    setMenuBar(m_menuBar);
    setWindowTitle(QStringLiteral("* Commands"));
    DialogLook::setTitleButtons(*this, DialogLook::TitleButtons::CloseAndMinimise);
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void frmCLI::CreateControls()
{
    m_face = new QWidget(this);
    setCentralWidget(m_face);

    rtbCLI = new QPlainTextEdit(m_face);
    rtbCLI->setObjectName("rtbCLI");
    // The user cannot type into the output, but can select, copy and search it.
    rtbCLI->setReadOnly(true);
    // With undo off, growing output builds no undo history.
    rtbCLI->document()->setUndoRedoEnabled(false);
    rtbCLI->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rtbCLI->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    // The fixed-pitch font keeps the application's point size.
    font.setPointSizeF(QApplication::font().pointSizeF());
    rtbCLI->setFont(font);
    QPalette colours = rtbCLI->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    rtbCLI->setPalette(colours);

    txtCmd = new QLineEdit(m_face);
    txtCmd->setObjectName("txtCmd");
    txtCmd->setFont(QFont(QStringLiteral("System"), QApplication::font().pointSize()));
    // Only the height matters here; Form_Resize sets the full geometry.
    txtCmd->resize(txtCmd->width(), kCommandHeight);
    // The filter sees each key before the field does, so Return can start a command.
    txtCmd->installEventFilter(this);
}

void frmCLI::AddMenuHandlers()
{
    struct Binding {
        const char *name;
        bool (frmCLI::*handler)();
    };
    // FileClose is bound too, though the bar has no such item: the close box closes the console.
    static const Binding kBindings[] = {
        {"EditFindNext", &frmCLI::EditFindNext_Action}, {"EditFind", &frmCLI::EditFind_Action},
        {"FileClose", &frmCLI::FileClose_Action},       {"FilePageSetup", &frmCLI::FilePageSetup_Action},
        {"FilePrint", &frmCLI::FilePrint_Action},       {"FileSaveFile", &frmCLI::FileSaveFile_Action},
    };
    // Items that the bar lacks are skipped, and each handler's bool result is dropped.
    for (const Binding &binding : kBindings)
        if (QAction *item = m_menuBar->item(QString::fromLatin1(binding.name)))
            connect(item, &QAction::triggered, this,
                    [this, handler = binding.handler] { (this->*handler)(); });

    connect(m_menuBar->item("EditCut"), &QAction::triggered, this, [this] {
        onFocused(
            this, [](QLineEdit &f) { f.cut(); }, [](QPlainTextEdit &p) { p.cut(); });
    });
    connect(m_menuBar->item("EditCopy"), &QAction::triggered, this, [this] {
        onFocused(
            this, [](QLineEdit &f) { f.copy(); }, [](QPlainTextEdit &p) { p.copy(); });
    });
    connect(m_menuBar->item("EditPaste"), &QAction::triggered, this, [this] {
        onFocused(
            this, [](QLineEdit &f) { f.paste(); }, [](QPlainTextEdit &p) { p.paste(); });
    });
    connect(m_menuBar->item("EditClear"), &QAction::triggered, this, [this] {
        // Clear acts only in the command field; in the read-only pane it does nothing.
        onFocused(
            this, [](QLineEdit &f) { f.del(); }, [](QPlainTextEdit &) {});
    });
    connect(m_menuBar->item("EditSelectAll"), &QAction::triggered, this, [this] {
        onFocused(
            this, [](QLineEdit &f) { f.selectAll(); }, [](QPlainTextEdit &p) { p.selectAll(); });
    });
    connect(m_menuBar->item("FileQuit"), &QAction::triggered, this, &frmViewMenu::quitProgram);
}

void frmCLI::Event_Open()
{
    // Restores the size and place that Event_Close stored under "CLI", then lays out the controls
    // for that size.
    WindowPlace::restore(*this, QStringLiteral("CLI"), XMLPreferences::kCLISize);
    Form_Resize();
    txtCmd->setFocus();
}

void frmCLI::Event_Resized()
{
    Form_Resize();
}

void frmCLI::Event_Close()
{
    WindowPlace::store(*this, QStringLiteral("CLI"));
    // The preferences are written at once, so the stored place is on disk when the console closes.
    XMLPreferences::WritePrefFile();
}

void frmCLI::Form_Resize()
{
    // The field takes the bottom kCommandHeight pixels across the full width, and the pane takes
    // the rest. For example, with a 300-high face and kCommandHeight 20, the field spans y 280 to
    // 300.
    const int w = m_face->width();
    const int h = m_face->height();
    txtCmd->setGeometry(0, h - kCommandHeight, w, kCommandHeight);
    rtbCLI->setGeometry(0, 0, w, h - kCommandHeight);
}

bool frmCLI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtCmd && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return and keypad Enter both become a carriage return. The field receives the key only
        // when txtCmd_KeyDown returns false.
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        return txtCmd_KeyDown(isReturn ? QStringLiteral("\r") : key->text());
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmCLI::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Event_Resized();
}

void frmCLI::closeEvent(QCloseEvent *event)
{
    // The guard runs the store and the abort once, however many close events arrive.
    if (!m_closed) {
        m_closed = true;
        // A close during a command aborts it, as Quit does through the gate's abort.
        if (m_commandRunning)
            Module1::TXAbort = true;
        Event_Close();
    }
    // Every close is accepted; a running command is aborted instead of the close being refused.
    event->accept();
}

bool frmCLI::FileClose_Action()
{
    close();
    return false;
}

// ---- Running a command

bool frmCLI::txtCmd_KeyDown(const QString &key)
{
    // Any key other than Return is left to the field.
    if (key != QLatin1String("\r"))
        return false;
    // One exchange on the line at a time: Return while a command still runs is swallowed.
    const SerialOperation operation;
    if (!operation.claimed())
        return true;
    // The console may be deleted during runCommand's waits, so m_commandRunning is reset only
    // through a live pointer.
    QPointer<frmCLI> self(this);
    m_commandRunning = true;
    const bool consumed = runCommand();
    if (self)
        self->m_commandRunning = false;
    if (Module1::TXAbort) {
        // Aborted by a close or quit, as a transfer's Abort ends it: the BBC is told to stop, and
        // what it still sends is drained, so that the next command finds the line in step.
        // Send_Cmd sends nothing while the flag is set.
        Module1::TXAbort = false;
        Module7::Send_Cmd(Module7::abortCmd());
        Module7::Swallow_Rubbish();
    }
    return consumed;
}

bool frmCLI::runCommand()
{
    // Fresh line-end state means nothing left over from the last command's output carries into
    // this one.
    m_lineEnds = {};

    // Events run in every wait below: the console may be closed, and deleted, at any of them. A
    // close aborts the command; nothing is shown after it.
    QPointer<frmCLI> self(this);
    SerialLink &link = frmCLI::link();
    // The console has no Abort: an abort comes from a close or quit, and then nothing more is shown.
    const auto gone = [&self] { return !self || self->closed() || Module1::TXAbort; };
    const std::string command = Latin1Text::bytes(txtCmd->text());

    if (!Module1::gSerialPortOpen) {
        // An unopened port is connected first. With no ready reply, nothing is sent and false is
        // returned, so Return passes on to the field.
        if (!Module7::isReadyReply(Module7::ConnectBeeb(), true)) {
            if (!gone())
                link.showMessage("Beeb Not Responding", "Tavisk");
            return false;
        }
        // A close during the connect ends here, with the key consumed and nothing sent.
        if (gone())
            return true;
    }
    Module7::Send_Cmd("*");
    Module7::Send_Cmd("*" + command + Module7::kCR);

    const auto reportError = [&](bool asked) {
        std::string answer;
        // The error text is read only when there was a reply. It becomes the message; otherwise a
        // generic problem message is shown.
        const bool answered = asked && Module7::Get_Response(answer, kChunkSize);
        if (!gone())
            link.showMessage(answered ? Latin1Text::shown(answer)
                                      : QStringLiteral("Problem sending * Command"),
                             QStringLiteral("* Command Error"));
    };

    std::string chunk;
    Module7::Get_Response(chunk, kChunkSize);
    // An error banner or no reply at all ends the command, and the banner is sent back only when
    // something arrived.
    if (Module7::isErrorReply(chunk, true) || chunk.empty()) {
        if (!chunk.empty())
            Module7::Send_Cmd(std::string(Module7::kErrorBanner));
        reportError(!chunk.empty());
        return true;
    }

    Module7::StarOutput output;
    std::string shown;
    // Each pass shows what take produced from the chunk, then acts on its end: Ready stops, Error
    // reports, and anything else reads the next chunk.
    for (auto end = output.take(chunk, shown);; end = output.take(chunk, shown)) {
        // self is used only after gone() confirms that the console still exists.
        if (!gone())
            self->showOutput(shown);
        if (end == Module7::StarOutput::End::Ready)
            break;
        if (end == Module7::StarOutput::End::Error) {
            Module7::Send_Cmd(std::string(Module7::kErrorBanner));
            reportError(true);
            return true;
        }
        // A failed or empty read ends the loop as if complete, after showing whatever flush
        // returns.
        if (!Module7::Get_Response(chunk, kChunkSize) || chunk.empty()) {
            if (!gone())
                self->showOutput(output.flush());
            break;
        }
    }
    if (gone())
        return true;
    // Only a command that ran to its end clears the field; an error or a close leaves the text in
    // place.
    txtCmd->clear();
    rtbCLI->moveCursor(QTextCursor::End);
    return true;
}

bool frmCLI::showOutput(const std::string &output)
{
    const QString shown = Latin1Text::shown(m_lineEnds.take(output));
    // Output that converts to nothing is skipped without pumping events.
    if (shown.isEmpty())
        return true;
    // Only output longer than one character pumps events first. The console can be closed during
    // that pump, and then nothing is appended.
    if (shown.size() > 1) {
        QPointer<frmCLI> self(this);
        Module7::DoEvents(1);
        if (!self || m_closed)
            return false;
    }
    TextPane::append(*rtbCLI, shown, QTextCharFormat());
    // m_text keeps every piece shown, which Save writes out.
    m_text += shown;
    return true;
}

// ---- Find, save, page setup, print

bool frmCLI::EditFind_Action()
{
    // The find position moves only on a hit, so a failed or cancelled find keeps the old one for
    // Find Next.
    if (const std::optional<int32_t> hit = TextPane::find(*rtbCLI))
        fp = *hit;
    return false;
}

bool frmCLI::EditFindNext_Action()
{
    // Find Next continues from fp and stores whatever position findNext returns.
    fp = TextPane::findNext(*rtbCLI, fp);
    return false;
}

bool frmCLI::FileSaveFile_Action()
{
    TextPane::saveAs(*this, gName, m_text);
    return false;
}

bool frmCLI::FilePageSetup_Action()
{
    // PageSetup changes only when the setup returns a value, and Print uses it.
    if (const std::optional<QString> setup = TextPane::pageSetup(*rtbCLI, PageSetup))
        PageSetup = *setup;
    return false;
}

bool frmCLI::FilePrint_Action()
{
    TextPane::print(*rtbCLI, PageSetup);
    return false;
}
