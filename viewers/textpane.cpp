#include "viewers/textpane.h"

#include "appshell/hostdialogs.h"
#include "appshell/latin1text.h"
#include "engine/image.h"
#include "viewers/frmfind.h"
#include "viewers/printing.h"
#include "viewers/viewstate.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace TextPane
{

namespace
{

// 1-based position of the first occurrence of the search text at or after start; 0 for none.
int32_t findFrom(const QPlainTextEdit &pane, int32_t start)
{
    if (Module1::gStr.isEmpty())
        return 0;
    const qsizetype at = pane.document()->toRawText().indexOf(Module1::gStr, start - 1, Qt::CaseInsensitive);
    return at < 0 ? 0 : static_cast<int32_t>(at + 1);
}

// The pane's line that holds a 0-based text position.
int lineOf(const QPlainTextEdit &pane, int position)
{
    const QTextBlock block = pane.document()->findBlock(position);
    const QTextLayout *layout = block.layout();
    if (!block.isValid() || !layout || layout->lineCount() == 0)
        return block.isValid() ? block.firstLineNumber() : 0;
    return block.firstLineNumber() + layout->lineForTextPosition(position - block.position()).lineNumber();
}

// Selects the hit at fp and scrolls it into view when its line is not shown.
void showHit(QPlainTextEdit &pane, int32_t fp)
{
    QTextCursor hit(pane.document());
    hit.setPosition(fp - 1);
    hit.setPosition(std::min<int>(fp - 1 + Module1::gStr.size(), pane.document()->characterCount() - 1),
                    QTextCursor::KeepAnchor);
    // Rows are counted in the window's own font, as the panes have always measured them.
    const int rows = pane.height() / QFontMetrics(pane.window()->font()).height();
    const int line = lineOf(pane, fp);
    QScrollBar *scroll = pane.verticalScrollBar();
    const int top = scroll->value();
    pane.setTextCursor(hit);
    scroll->setValue(line < top || line > top + rows - 1 ? std::max(0, line - rows / 2) : top);
    pane.viewport()->update();
}

// Searches from start: selects and shows the hit, or answers -1.
int32_t searchFrom(QPlainTextEdit &pane, int32_t start)
{
    const int32_t hit = findFrom(pane, start);
    if (hit == 0)
        return -1;
    showHit(pane, hit);
    return hit;
}

} // namespace

void append(QPlainTextEdit &pane, const QString &text, const QTextCharFormat &format)
{
    QTextCursor cursor = pane.textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, format);
    pane.setTextCursor(cursor);
}

std::optional<int32_t> find(QPlainTextEdit &pane)
{
    QPointer<QPlainTextEdit> self(&pane);
    QPointer<frmFind> dialog = new frmFind(pane.window());
    frmFind::showModal(*dialog);
    delete dialog.data();
    if (!self)
        return std::nullopt;
    if (!Module1::gDoFind)
        return -1;
    const int32_t hit = searchFrom(pane, 1);
    if (hit == -1) {
        Module1::showMessage("Text Not Found");
        if (!self)
            return std::nullopt;
    }
    return hit;
}

int32_t findNext(QPlainTextEdit &pane, int32_t fp)
{
    return fp == -1 ? -1 : searchFrom(pane, fp + 1);
}

void saveAs(QWidget &window, const QString &defaultName, const QString &text)
{
    QPointer<QWidget> alive(&window);
    const std::optional<std::filesystem::path> chosen =
        HostDialogs::choose({HostDialogs::Kind::SaveFile, QString(), defaultName, &window});
    if (!alive || !chosen)
        return;
    saveText(text, HostDialogs::toText(*chosen));
}

void saveText(const QString &text, const QString &file)
{
    // The text goes out as the one line it is, its own lines ending in CR LF, and ends in CR LF
    // itself; a failed write leaves any earlier file in place.
    QByteArray contents = QByteArray::fromStdString(Latin1Text::bytes(text));
    contents.append("\r\n");
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size() || !out.commit())
        Module1::showMessage("Cannot Save File : " + file.toStdString());
}

std::optional<QString> pageSetup(QPlainTextEdit &pane, const QString &setup)
{
    QPointer<QPlainTextEdit> self(&pane);
    QString chosen = setup;
    ViewPrinting::pageSetup(chosen, pane.window());
    if (!self)
        return std::nullopt;
    return chosen;
}

void print(QPlainTextEdit &pane, const QString &setup)
{
    // Printed from a copy: the print dialog runs events, and the window may close meanwhile.
    std::unique_ptr<QTextDocument> text(pane.document()->clone());
    text->setDefaultFont(pane.font());
    ViewPrinting::print(*text, setup, pane.window());
}

} // namespace TextPane
