/*
 * Shows the trace in a resizable read-only pane, in a window that deletes itself when closed. The
 * text is kept in m_text with any CRs as they arrived and is shown with those CRs removed.
 * appendToPane adds to both copies, and trimPane drops the oldest 4096 characters once m_text
 * passes 32000 and then redraws the pane. The event filter swallows every key pressed in the pane.
 * Closing clears gTraceWindow, closes the trace file, stores the geometry and writes the
 * preference file.
 */
#include "seriallink/frmtrace.h"

#include "appshell/dialoglook.h"
#include "appshell/preferences.h"
#include "appshell/windowplace.h"
#include "seriallink/link.h"
#include "seriallink/linkstate.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace
{

QString shownText(QString text)
{
    // Removing CR makes CR LF a single line break; a lone CR joins the lines around it.
    return text.remove(QChar('\r'));
}

} // namespace

frmTrace::frmTrace(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    Event_Open();
}

void frmTrace::Layout()
{
    setWindowTitle("Trace");
    DialogLook::setTitleButtons(*this, DialogLook::TitleButtons::CloseAndMinimise);
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void frmTrace::CreateControls()
{
    rtbTrace = new QPlainTextEdit(this);
    rtbTrace->setObjectName("rtbTrace");
    rtbTrace->setReadOnly(true);
    rtbTrace->setLineWrapMode(QPlainTextEdit::NoWrap);
    rtbTrace->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rtbTrace->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("Courier New");
    font.setStyleHint(QFont::Monospace);
    rtbTrace->setFont(font);
    rtbTrace->installEventFilter(this);
}

// Returning true for every key stops keys from reaching the pane; the filter passes both KeyPress
// and ShortcutOverride here.
bool frmTrace::rtbTrace_KeyDown(const QString &)
{
    return true;
}

void frmTrace::Event_Open()
{
    // The centring defaults use the design size, not the stored one.
    WindowPlace::restore(*this, QStringLiteral("Trace"), QSize(kDesignWidth, kDesignHeight));
    Form_Resize();
}

void frmTrace::Event_Resized()
{
    Form_Resize();
}

void frmTrace::Event_Close()
{
    Module1::gTraceWindow = false;
    Module7::closeTraceFile();
    WindowPlace::store(*this, QStringLiteral("Trace"));
    XMLPreferences::WritePrefFile();
}

void frmTrace::Form_Resize()
{
    rtbTrace->move(0, 0);
    rtbTrace->resize(width(), height());
}

void frmTrace::trimPane()
{
    // One trim per call: at 32001 characters it leaves 27905, but an append of more than 4096
    // characters can stay above 32000 until the next call.
    if (m_text.size() <= 32000)
        return;
    m_text.remove(0, 4096);
    // The pane is rebuilt from m_text so that it and the stored text stay in step after the cut.
    rtbTrace->setPlainText(shownText(m_text));
}

void frmTrace::appendToPane(const QString &line)
{
    m_text += line;
    QTextCursor cursor(rtbTrace->document());
    cursor.movePosition(QTextCursor::End);
    // Inserts at the end without resetting the document; trimming is left to trimPane.
    cursor.insertText(shownText(line));
}

bool frmTrace::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rtbTrace &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
        return rtbTrace_KeyDown(static_cast<QKeyEvent *>(event)->text());
    return QWidget::eventFilter(watched, event);
}

void frmTrace::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, and then the pane is fitted to the new client size.
    QWidget::resizeEvent(event);
    Event_Resized();
}

void frmTrace::closeEvent(QCloseEvent *event)
{
    Event_Close();
    event->accept();
}
