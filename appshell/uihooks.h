#pragma once
// AppShell: the engine's ties to the user interface wired to Qt, and the program's one question box.

#include <QString>

#include <functional>

class QWidget;

namespace AppShell
{

// Wires Module1::ui to Qt: message boxes parented to the active window, the main window's status
// line and title, the busy cursor, the "Pad Disc Images" check mark and the event pump; and the
// question box below. The only place where the program opens a QMessageBox.
void wireEngineHooks();
// Unwires everything (end of the run).
void unwireEngineHooks();

// The window a message box or the question belongs to: the active window; while none is (a dialog
// has just closed), the window most recently active that is still shown; else the main window.
QWidget *messageParent();

// A modal message box with an OK button and a title of its own (an empty title means none): the
// serial windows' messages. Tests replace it with a recorder.
extern std::function<void(const QString &text, const QString &title)> message;
// Runs the message hook; unwired, the engine's message hook shows the text.
void showMessage(const QString &text, const QString &title);

// Whether a message reports a failure, which its box shows with the warning icon. Nearly every
// message does; the few that only tell an outcome (a search without a hit, a document's command
// that the preview passes over) keep the information icon.
bool reportsFailure(const QString &text);

// Asks a Yes/No question in a modal box; True for Yes. Tests replace it with a recorder.
extern std::function<bool(const QString &text, const QString &title)> question;
// Runs the question hook; No when none is wired.
bool askYesNo(const QString &text, const QString &title);

} // namespace AppShell
