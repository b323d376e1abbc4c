#pragma once
// frmCLI: the star-command console: a command typed in txtCmd runs on the BBC and its output is
// appended to rtbCLI; with Find, Find Next, Save File, Page Setup and Print on the output.

#include "seriallink/protocol/commands.h"
#include "viewers/frmviewmenu.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class SerialLink;

// The console's menu bar: the same File and Edit items as a view window's.
class frmCLIMenu : public frmViewMenu
{
    Q_OBJECT
public:
    explicit frmCLIMenu(QWidget *parent = nullptr);
};

class frmCLI : public QMainWindow
{
    Q_OBJECT
public:
    // The open console, or a new one (it deletes itself when closed).
    static frmCLI *instance();

    void Layout();
    void CreateControls();
    // Return runs the typed command (true: the key is consumed); any other key is the field's.
    bool txtCmd_KeyDown(const QString &key);
    void AddMenuHandlers();
    void Event_Open();
    void Event_Resized();
    void Event_Close();

    bool EditFindNext_Action();
    bool EditFind_Action();
    bool FileClose_Action();
    bool FilePageSetup_Action();
    bool FilePrint_Action();
    bool FileSaveFile_Action();

    void Form_Resize();

    QPlainTextEdit *rtbCLI = nullptr;
    QLineEdit *txtCmd = nullptr;

    int32_t fp = 0;
    QString PageSetup;
    QString gName;

    // The pane's text as appended (each BBC line end as CR LF), which Save File writes.
    const QString &shownText() const { return m_text; }

    static constexpr int kDesignWidth = 611;
    static constexpr int kDesignHeight = 359;
    static constexpr int kCommandHeight = 22;
    // The most a read of the output takes at once.
    static constexpr int32_t kChunkSize = 1024;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    frmCLI();
    // The body of Return: sends the typed command and shows its output, until its end or an abort.
    bool runCommand();
    // Appends output to the pane, letting events run first; false when the window has closed.
    bool showOutput(const std::string &output);
    bool closed() const { return m_closed; }

    // The link, looked up at every use: a window may outlive the link it was opened for.
    static SerialLink &link();
    frmCLIMenu *m_menuBar = nullptr;
    QWidget *m_face = nullptr;
    QString m_text;
    Module7::LineEnds m_lineEnds; // of the command that runs
    bool m_closed = false;
    bool m_commandRunning = false; // a close must abort it
};
