#pragma once
// TextPane: what a window offers on its read-only text area: appending at the end, Find and
// Find Next, Save File's writing, Page Setup and Print. The view windows and the serial console
// both use it; each keeps its own hit position, page setup and text as shown.

#include <QString>

#include <cstdint>
#include <optional>

class QPlainTextEdit;
class QWidget;
class QTextCharFormat;

namespace TextPane
{

// Inserts the text at the very end of the pane, whatever the user selected meanwhile, and leaves
// the caret there.
void append(QPlainTextEdit &pane, const QString &text, const QTextCharFormat &format);

// Find: the Find dialog, then a search of the whole text from its start. The hit's 1-based
// position, selected and brought into view, or -1 when the dialog was cancelled or there is no hit
// (after "Text Not Found"); none when the pane was closed while the dialog or the message was up.
std::optional<int32_t> find(QPlainTextEdit &pane);
// Find Next after the hit at fp: the next hit, selected and brought into view, or -1 silently.
// Does nothing (answers -1) while fp is -1.
int32_t findNext(QPlainTextEdit &pane, int32_t fp);

// Save File: the save dialog over window (defaultName suggested), then saveText; nothing when the
// dialog was cancelled or the window closed meanwhile.
void saveAs(QWidget &window, const QString &defaultName, const QString &text);
// Save File's writing: the text as one line followed by CR LF, Latin-1, replacing the file only
// once it is wholly written; a failure is reported and the text kept.
void saveText(const QString &text, const QString &file);

// Page Setup: the window's setup after the dialog (unchanged when it was cancelled); none when
// the pane was closed meanwhile.
std::optional<QString> pageSetup(QPlainTextEdit &pane, const QString &setup);
// Print of the pane's styled text over the window's page setup.
void print(QPlainTextEdit &pane, const QString &setup);

} // namespace TextPane
