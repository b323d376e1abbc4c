/*
 * Shows one image entry or catalogue as read-only text in its own window. Construction builds the
 * menu, text pane and handlers, then restores the stored window place. Show_File runs once: render
 * picks a renderer by Tag, which fills m_sink with styled runs and m_messages with notes, and only
 * afterwards are messages shown and runs appended while events keep running. Closing stores the
 * place without any Wordwise widening, and Find, Save and Print hand the pane and the collected
 * m_text to TextPane.
 */
#include "viewers/frmview.h"

#include "appshell/dialoglook.h"
#include "appshell/hostdialogs.h"
#include "appshell/latin1text.h"
#include "appshell/preferences.h"
#include "appshell/windowplace.h"
#include "engine/ascii.h"
#include "engine/catalogue.h"
#include "engine/image.h"
#include "viewers/frmviewmenu.h"
#include "viewers/render/basic.h"
#include "viewers/render/catalogue.h"
#include "viewers/render/disassembler.h"
#include "viewers/render/text.h"
#include "viewers/render/wordwise.h"
#include "viewers/textpane.h"
#include "viewers/viewstate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>

namespace
{
// The watch cursor for the life of a build, put back however the build ends (the window may
// be gone by then; the cursor is the application's).
struct BusyCursor {
    BusyCursor() { Module1::setBusy(true); }
    ~BusyCursor() { Module1::setBusy(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

using Latin1Text::bytes;
using Latin1Text::shown;

// A cell read as a hexadecimal number; 0 when it is not one.
uint32_t hexCell(const QString &cell)
{
    return Latin1Text::hexCell(cell).value_or(0);
}

// The length of a directory block, which the hex view dumps for a directory row.
constexpr int64_t kDirectoryBlockBytes = 1280;
// The Wordwise preview's window is this much wider than the others.
constexpr int kWordwiseWidening = 50;
} // namespace

// The order matters: Layout creates m_menuBar before AddMenuHandlers looks items up in it, and
// CreateControls creates m_face and rtbView before Event_Open resizes them.
frmView::frmView(QWidget *parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName("frmView");
    // Closing deletes the window, which is why Show_File and ShowData guard with QPointer while
    // events run.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    AddMenuHandlers();
    Event_Open();
}

void frmView::Layout()
{
    m_menuBar = new frmViewMenu(this);
    setMenuBar(m_menuBar);
    setWindowTitle(QStringLiteral("View File"));
    DialogLook::setTitleButtons(*this, DialogLook::TitleButtons::CloseAndMinimise);
    // A starting size; WindowPlace::restore in Event_Open may replace it from the preferences.
    resize(694, 373);
    setMinimumSize(64, 64);
}

void frmView::CreateControls()
{
    m_face = new QWidget(this);
    setCentralWidget(m_face);

    rtbView = new QPlainTextEdit(m_face);
    rtbView->setObjectName("rtbView");
    rtbView->setGeometry(20, 20, 635, 313);
    rtbView->setReadOnly(true);
    // Nothing is ever undone in a view, and recording each insertion would slow large views.
    rtbView->document()->setUndoRedoEnabled(false);
    rtbView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    rtbView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rtbView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    // The fixed-pitch font takes the application's point size, so the view matches the rest of the
    // interface.
    font.setPointSizeF(QApplication::font().pointSizeF());
    rtbView->setFont(font);
    QPalette colours = rtbView->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    rtbView->setPalette(colours);
}

void frmView::AddMenuHandlers()
{
    // Every handler returns false; the lambdas below discard that result.
    struct Binding {
        const char *name;
        bool (frmView::*handler)();
    };
    // FileClose is bound too, though the bar has no such item: the close box closes a view.
    static const Binding kBindings[] = {
        {"EditFindNext", &frmView::EditFindNext_Action}, {"EditFind", &frmView::EditFind_Action},
        {"FileClose", &frmView::FileClose_Action},       {"FilePageSetup", &frmView::FilePageSetup_Action},
        {"FilePrint", &frmView::FilePrint_Action},       {"FileSaveFile", &frmView::FileSaveFile_Action},
    };
    // A name the menu lacks yields a null item and connects nothing.
    for (const Binding &binding : kBindings)
        if (QAction *item = m_menuBar->item(QString::fromLatin1(binding.name)))
            connect(item, &QAction::triggered, this,
                    [this, handler = binding.handler] { (this->*handler)(); });

    // The standard editing commands act on the text, which the user can select but not change.
    connect(m_menuBar->item("EditCut"), &QAction::triggered, rtbView, &QPlainTextEdit::cut);
    connect(m_menuBar->item("EditCopy"), &QAction::triggered, rtbView, &QPlainTextEdit::copy);
    connect(m_menuBar->item("EditPaste"), &QAction::triggered, rtbView, &QPlainTextEdit::paste);
    connect(m_menuBar->item("EditClear"), &QAction::triggered, rtbView, [this] {
        // Checked here because removeSelectedText on a cursor edits the document even when the
        // widget is read-only.
        if (!rtbView->isReadOnly())
            rtbView->textCursor().removeSelectedText();
    });
    connect(m_menuBar->item("EditSelectAll"), &QAction::triggered, rtbView, &QPlainTextEdit::selectAll);

    connect(m_menuBar->item("FileQuit"), &QAction::triggered, this, &frmViewMenu::quitProgram);
}

void frmView::Event_Open()
{
    WindowPlace::restore(*this, QStringLiteral("View"), XMLPreferences::kViewSize);
    Form_Resize();
    // Every new view registers itself here, replacing the previous view in Module1::gViewForm.
    Module1::gViewForm = this;
}

void frmView::Event_Resized()
{
    Form_Resize();
}

void frmView::Event_Close()
{
    // The widening is taken off first, so a Wordwise preview widened from 694 to 744 pixels stores
    // 694, and the next view opens at the plain width.
    WindowPlace::store(geometry().marginsRemoved(m_widening), QStringLiteral("View"));
    XMLPreferences::WritePrefFile();
}

void frmView::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Event_Resized();
}

void frmView::closeEvent(QCloseEvent *event)
{
    // m_closed makes Event_Close run only once, and Show_File and ShowData read it to stop
    // appending once the window has been closed.
    if (!m_closed) {
        m_closed = true;
        Event_Close();
    }
    event->accept();
}

void frmView::Form_Resize()
{
    // The text pane always fills the central widget; resizeEvent calls this on every resize.
    rtbView->setGeometry(m_face->rect());
}

bool frmView::FileClose_Action()
{
    close();
    return false;
}

// ---- Building the view

void frmView::Show_File()
{
    // A second call does nothing, so the text is never appended twice.
    if (m_built)
        return;
    m_built = true;
    Form_Resize();
    // The busy cursor covers rendering and display, and its destructor restores the cursor on
    // every return, including the early ones.
    const BusyCursor busy;
    // render only sets the title and fills m_sink and m_messages; nothing has reached rtbView yet.
    render();

    // From here on events run: the window may be closed, and even deleted, at any step. What is
    // still to do is held in locals, and the window is touched only while it is open.
    QPointer<frmView> self(this);
    // Taken out of the members, so the loops below run from locals that outlive a deleted window.
    const std::vector<std::string> messages = std::exchange(m_messages, {});
    const std::vector<Render::Run> chunks = m_sink.take();
    // Messages come before the text, such as the Wordwise notes on unknown commands.
    for (const std::string &message : messages) {
        Module1::showMessage(message);
        if (!self || m_closed)
            return;
    }
    for (const Render::Run &chunk : chunks) {
        ShowData(chunk.text, chunk.style);
        if (!self || m_closed)
            return;
    }
    // The caret stays at the end of the text; the view shows its start.
    rtbView->verticalScrollBar()->setValue(0);
    rtbView->viewport()->update();
}

void frmView::ShowData(std::string_view text, Render::Style style)
{
    const QString shown = Latin1Text::shown(Ascii::withLfAfterCr(text));
    // A run of one character is appended without yielding; a longer run lets events run first, and
    // the window may be closed or deleted meanwhile.
    if (shown.size() > 1) {
        QPointer<frmView> self(this);
        Module1::doEvents();
        if (!self || m_closed)
            return;
    }
    QTextCharFormat format;
    format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    format.setFontUnderline(style.underline);
    TextPane::append(*rtbView, shown, format);
    // m_text keeps the plain text without formatting; Save writes exactly this.
    m_text += shown;
}

void frmView::render()
{
    // For the file-row modes the directory sector comes from the load cell, which holds the start
    // sector for a directory row.
    const auto rowDirectory = [this] { return static_cast<int32_t>(hexCell(Selection.load)); };
    const auto dirName = [](int32_t sector) { return shown(Module2::GetDirName(sector)); };
    // An unknown Tag renders nothing and leaves the window empty with its default title.
    switch (Tag) {
    case ViewText:
        ShowText();
        break;
    case ViewHex:
        ShowHex();
        break;
    case ViewBasic:
        Show_Basic();
        break;
    case ViewSpaceMap:
        ShowMap();
        break;
    case ViewFileCAT:
        ShowCat(rowDirectory());
        break;
    case ViewFileCATALL:
        ShowCatAll(rowDirectory(), dirName(rowDirectory()));
        break;
    case ViewFileEX:
        ShowEX(rowDirectory());
        break;
    case ViewFileEXALL:
        ShowExAll(rowDirectory(), dirName(rowDirectory()));
        break;
    case ViewDirectoryCAT:
        ShowCat(Selection.listedDirectory);
        break;
    case ViewDirectoryCATALL:
        ShowCatAll(Selection.listedDirectory, dirName(Selection.listedDirectory));
        break;
    case ViewDirectoryEX:
        ShowEX(Selection.listedDirectory);
        break;
    case ViewDirectoryEXALL:
        ShowExAll(Selection.listedDirectory, dirName(Selection.listedDirectory));
        break;
    case ViewDisassembly:
        ShowDis();
        break;
    case ViewWordwise:
        ShowWordwise();
        break;
    default:
        break;
    }
}

void frmView::showFileTitle(std::string_view title)
{
    // gName is the name Save passes to TextPane::saveAs.
    gName = Selection.name;
    setWindowTitle(shown(title) + gName);
}

std::span<const uint8_t> frmView::selectedFile() const
{
    // A blank or malformed sector or length cell reads as 0.
    return Render::fileBytes(hexCell(Selection.sector), hexCell(Selection.length));
}

void frmView::ShowText()
{
    showFileTitle(Render::kViewFileTitle);
    Render::ShowText(m_sink, selectedFile());
}

void frmView::ShowHex()
{
    showFileTitle(Render::kViewFileTitle);
    // A directory row, with D among its attributes, dumps one 1280-byte directory block from the
    // sector in its load cell instead of file bytes.
    if (Selection.attributes.contains(QLatin1Char('D'), Qt::CaseInsensitive))
        Render::ShowHex(m_sink, Render::fileBytes(hexCell(Selection.load), kDirectoryBlockBytes));
    else
        Render::ShowHex(m_sink, selectedFile());
}

void frmView::Show_Basic()
{
    showFileTitle(Render::kViewFileTitle);
    Render::Show_Basic(m_sink, selectedFile());
}

void frmView::ShowDis()
{
    showFileTitle(Render::kDisassembleTitle);
    // Disassembly also takes the load address, read from the load cell.
    Render::ShowDis(m_sink, hexCell(Selection.sector), hexCell(Selection.length), hexCell(Selection.load));
}

void frmView::ShowMap()
{
    gName = shown(Render::kMapName);
    setWindowTitle(shown(Render::kMapTitle));
    Render::ShowMap(m_sink);
}

void frmView::ShowCat(int32_t sector)
{
    setWindowTitle(shown(Render::kCatTitle));
    Render::ShowCat(m_sink, sector);
}

void frmView::ShowEX(int32_t sector)
{
    setWindowTitle(shown(Render::kExTitle));
    Render::ShowEX(m_sink, sector);
}

void frmView::ShowCatAll(int32_t sector, const QString &path)
{
    setWindowTitle(shown(Render::kCatAllTitle));
    // The name Save offers is whatever ShowCatAll returns, not the row's name.
    gName = shown(Render::ShowCatAll(m_sink, sector, bytes(path)));
}

void frmView::ShowExAll(int32_t sector, const QString &path)
{
    setWindowTitle(shown(Render::kExAllTitle));
    gName = shown(Render::ShowExAll(m_sink, sector, bytes(path)));
}

void frmView::ShowWordwise()
{
    showFileTitle(Render::kViewFileTitle);
    const std::string load = bytes(Selection.load);
    const std::string exec = bytes(Selection.exec);
    // Only a load and exec pair recognised as a Wordwise document widens the window.
    if (WordWise::isWordwiseDocument(load, exec)) {
        // The widening is this preview's alone: it stays on the screen, and the place stored at
        // close is the window's without it.
        const QRect before = geometry();
        const QRect wanted = WindowPlace::onScreen(
            QRect(before.topLeft(), QSize(before.width() + kWordwiseWidening, before.height())));
        // When onScreen keeps the corner, only the size changes; otherwise the window also moves
        // to stay on the screen.
        if (wanted.topLeft() == before.topLeft())
            resize(wanted.size());
        else
            setGeometry(wanted);
        // For example, a window at left 100 and 694 wide that onScreen moves to left 80 at 744
        // wide gets margins 20 and 30, and removing them at close gives back left 100 and width
        // 694.
        const int shift = before.left() - wanted.left();
        m_widening = QMargins(shift, 0, wanted.width() - before.width() - shift, 0);
    }
    // A document full of unknown commands would otherwise raise a box for every one of them.
    const auto note = [this](const std::string &text) {
        // Each distinct note is kept once, in order of first appearance.
        if (std::find(m_messages.begin(), m_messages.end(), text) == m_messages.end())
            m_messages.push_back(text);
    };
    // The renderer gets the whole image plus a byte offset, the start sector times kSectorSize.
    WordWise::showWordwise(std::span<const uint8_t>(Module1::DiscImg),
                           static_cast<int64_t>(hexCell(Selection.sector)) * Module1::kSectorSize,
                           hexCell(Selection.length), load, exec, m_sink, note);
}

// ---- Find

bool frmView::EditFind_Action()
{
    // fp changes only on a hit; a miss keeps the previous position for Find Next.
    if (const std::optional<int32_t> hit = TextPane::find(*rtbView))
        fp = *hit;
    return false;
}

bool frmView::EditFindNext_Action()
{
    // Find Next searches on from fp and stores whatever position TextPane::findNext returns.
    fp = TextPane::findNext(*rtbView, fp);
    return false;
}

// ---- Save, page setup, print

bool frmView::FileSaveFile_Action()
{
    TextPane::saveAs(*this, gName, m_text);
    return false;
}

bool frmView::FilePageSetup_Action()
{
    // The page setup is replaced only when the dialog returns a value; otherwise the previous
    // setup stays.
    if (const std::optional<QString> setup = TextPane::pageSetup(*rtbView, PageSetup))
        PageSetup = *setup;
    return false;
}

bool frmView::FilePrint_Action()
{
    // Printing uses the setup last kept by Page Setup.
    TextPane::print(*rtbView, PageSetup);
    return false;
}
