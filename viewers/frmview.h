#pragma once
// frmView: a view window: one read-only styled text area that shows a rendering of part of the
// image, with Find, Find Next, Save File, Page Setup and Print.

#include "viewers/render/sink.h"
#include "viewers/viewsink.h"

#include <QMainWindow>
#include <QMargins>
#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QPlainTextEdit;
class frmViewMenu;

// What a view window builds (frmView::Tag); each view command sets one. 13 is set by none.
enum ViewMode : int32_t {
    ViewText = 0,
    ViewHex = 1,
    ViewBasic = 2,
    ViewSpaceMap = 3,
    ViewFileCAT = 4,
    ViewFileCATALL = 5,
    ViewFileEX = 6,
    ViewFileEXALL = 7,
    ViewDirectoryCAT = 8,
    ViewDirectoryCATALL = 9,
    ViewDirectoryEX = 10,
    ViewDirectoryEXALL = 11,
    ViewDisassembly = 12,
    ViewWordwise = 14,
};

// What a view reads of the main window's selection: the cells of the focused file-list row (as
// the list shows them, hex numbers as text) and the directory the list shows.
struct ViewSelection {
    QString name;       // column 0
    QString attributes; // column 1; a directory has "D"
    QString load;       // column 3; a directory row's own sector
    QString exec;       // column 4
    QString length;     // column 5
    QString sector;     // column 6
    int32_t listedDirectory = -1;
};

class frmView : public QMainWindow
{
    Q_OBJECT
public:
    // A new view window, placed where the last one closed; it deletes itself when closed.
    explicit frmView(QWidget *parent = nullptr);

    void Layout();
    void CreateControls();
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
    // Builds the view that Tag selects from Selection, once per window. Events run while the
    // text is appended; the window may be closed meanwhile, and is then no longer written to.
    void Show_File();
    // Appends rendered bytes at the very end of rtbView, a LF after every CR, in the given style.
    void ShowData(std::string_view text, Render::Style style = {});

    // The renderings: each sets the title and gName and renders into the window's sink; Show_File
    // then appends what they rendered.
    void ShowHex();
    void Show_Basic();
    void ShowText();
    void ShowMap();
    void ShowCat(int32_t sector);
    void ShowEX(int32_t sector);
    void ShowDis();
    void ShowCatAll(int32_t sector, const QString &path);
    void ShowExAll(int32_t sector, const QString &path);
    void ShowWordwise();

    QPlainTextEdit *rtbView = nullptr;

    QString gName;
    int32_t fp = 0;
    int32_t Tag = 0;
    QString PageSetup;
    ViewSelection Selection;

    // The text exactly as appended (CR LF line ends, Latin-1), which Save File writes.
    const QString &shownText() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void render();
    // The file views' title: the given text and the row's name, which the window records.
    void showFileTitle(std::string_view title);
    // The bytes of the selected row's file in the image.
    std::span<const uint8_t> selectedFile() const;

    frmViewMenu *m_menuBar = nullptr;
    QWidget *m_face = nullptr;
    ViewSink m_sink;
    // Distinct messages of the Wordwise formatter, shown once each before the text.
    std::vector<std::string> m_messages;
    QString m_text;
    QMargins m_widening; // what the Wordwise preview added to the window on either side
    bool m_built = false;
    bool m_closed = false;
};
