// The view window alone: place and size, the output primitive, the text and hex views, Find and
// Find Next, Save File, Page Setup and Print, the menu bar, and closing a view mid-build.

#include "viewers/frmviewmenu.h"
#include "viewtest.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <numeric>

namespace
{

using View = ViewTest;

// Wordwise documents written as text: '@' is the command introducer 0x02, '~' the terminator
// 0x07 and '\n' a CR.
std::vector<uint8_t> wordwise(std::string_view text)
{
    std::vector<uint8_t> bytes;
    // Each char becomes one byte: the three marks turn into their control codes and any other char
    // keeps its value, so the result is as long as the text.
    for (const char c : text)
        bytes.push_back(c == '@' ? 0x02 : c == '~' ? 0x07 : c == '\n' ? 0x0D : static_cast<uint8_t>(c));
    return bytes;
}

// Copies each char unchanged as one byte, with no line-end translation, so '\r' stays 0x0D and
// "AAAA" gives four 0x41 bytes.
std::vector<uint8_t> latin1(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Runs of the view's text that are bold or underlined, as "b:text" or "u:text".
QStringList styledRuns(const frmView *view)
{
    QStringList runs;
    // Walks every block and every fragment in it; a fragment is a run of one format, so
    // neighbouring text of one style comes back as one run.
    for (QTextBlock block = view->rtbView->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Any weight above normal counts as bold, and a fragment both bold and underlined
            // yields two entries, the "b:" one first.
            if (format.fontWeight() > QFont::Normal)
                runs << "b:" + it.fragment().text();
            if (format.fontUnderline())
                runs << "u:" + it.fragment().text();
        }
    return runs;
}

TEST_F(View, FirstViewIsCentredAtTheDefaultSizeAndLaterViewsOpenWhereTheLastClosed)
{
    // Mode 13 builds an empty window (see the unknown-mode test below), so placement is checked
    // with no content; with no stored place the window is 611x359 centred on the first screen.
    frmView *first = build(13, {});
    EXPECT_EQ(first->geometry(), QRect(XMLPreferences::centredOnScreen0(QSize(611, 359)), QSize(611, 359)));
    EXPECT_EQ(Module1::gViewForm, first);
    first->setGeometry(40, 50, 500, 300);
    first->close();

    XMLPreferences::InitPrefFile(XMLPreferences::kPrefFileName); // read back from the file
    // Close stored the geometry set just before it, 40,50 and 500x300, under four keys.
    EXPECT_EQ(XMLPreferences::GetPrefInteger("ViewLeft", -1), 40);
    EXPECT_EQ(XMLPreferences::GetPrefInteger("ViewTop", -1), 50);
    EXPECT_EQ(XMLPreferences::GetPrefInteger("ViewWidth", -1), 500);
    EXPECT_EQ(XMLPreferences::GetPrefInteger("ViewHeight", -1), 300);
    // Both later views open at the stored place instead of stepping away from one another, and
    // gViewForm follows the newest.
    frmView *second = build(13, {});
    frmView *third = build(13, {});
    for (const frmView *view : {second, third})
        EXPECT_EQ(view->geometry(), QRect(40, 50, 500, 300));
    EXPECT_EQ(Module1::gViewForm, third);
    EXPECT_TRUE(ui.messages.empty());
}

// The view's place as stored in the preference file.
QRect storedViewPlace()
{
    using XMLPreferences::GetPrefInteger;
    // A missing key reads as -1, so an unsaved place comes back as -1,-1 sized -1x-1 instead of
    // matching by accident.
    return QRect(GetPrefInteger("ViewLeft", -1), GetPrefInteger("ViewTop", -1),
                 GetPrefInteger("ViewWidth", -1), GetPrefInteger("ViewHeight", -1));
}

void storeViewPlace(const QRect &place)
{
    // Writes the same four keys close writes, so a test can set where the next view opens without
    // opening and closing one first.
    XMLPreferences::SetPrefInteger("ViewLeft", place.left());
    XMLPreferences::SetPrefInteger("ViewTop", place.top());
    XMLPreferences::SetPrefInteger("ViewWidth", place.width());
    XMLPreferences::SetPrefInteger("ViewHeight", place.height());
}

TEST_F(View, OpeningAndClosingAViewLeavesItsStoredPlaceAsItWas)
{
    const QRect place(30, 200, 611, 359);
    storeViewPlace(place);
    // Ten rounds catch drift: an open and close that moved or resized the window by even a pixel
    // would compound and show in a later round.
    for (int cycle = 0; cycle < 10; ++cycle) {
        frmView *view = build(13, {});
        // Letting events run applies any pending move or resize before the geometry is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(view->geometry(), place) << "cycle " << cycle;
        view->close();
        EXPECT_EQ(storedViewPlace(), place) << "cycle " << cycle;
    }
}

TEST_F(View, FifteenWordwisePreviewsLeaveTheStoredPlaceAsItWasWithinTheScreen)
{
    // The length is hex: "Hi\n\n" encodes as H, i, CR, CR, exactly 4 bytes.
    ASSERT_TRUE(TestSupport::buildImage("$.DOC FFFFFFFF FFFFFFFF 4"));
    putContents("$.DOC", wordwise("Hi\n\n"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed 30,20 inside the available area, so the preview that is 50 wider still fits.
    const QRect place(screen.left() + 30, screen.top() + 20, 611, 359);
    storeViewPlace(place);
    for (int preview = 1; preview <= 15; ++preview) {
        frmView *view = build(ViewWordwise, row("$.DOC"));
        QCoreApplication::processEvents();
        // The preview is 50 wider than the stored 611, capped at the screen's width, yet closing
        // it must store the stored place, not the widened one.
        EXPECT_EQ(view->width(), std::min(611 + 50, screen.width())) << "preview " << preview;
        EXPECT_TRUE(screen.contains(view->geometry())) << "preview " << preview;
        view->close();
        EXPECT_EQ(storedViewPlace(), place) << "preview " << preview;
    }
    // A text view afterwards opens at the stored place, not wider.
    EXPECT_EQ(build(13, {})->geometry(), place);
}

TEST_F(View, WordwisePreviewNearTheScreensEdgeStaysOnItAndLeavesTheStoredPlace)
{
    ASSERT_TRUE(TestSupport::buildImage("$.DOC FFFFFFFF FFFFFFFF 4"));
    putContents("$.DOC", wordwise("Hi\n\n"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // So near the right edge that the wider preview moves left by 30 to stay on the screen.
    const QRect place(screen.left() + 100, screen.top() + 40, screen.width() - 120, 300);
    storeViewPlace(place);
    frmView *view = build(ViewWordwise, row("$.DOC"));
    QCoreApplication::processEvents();
    // Worked through: the stored width screen.width() - 120 grows by 50 to screen.width() - 70;
    // starting at screen.left() + 100 it would end 30 past the right edge, so it opens at
    // screen.left() + 70.
    EXPECT_EQ(view->geometry(), QRect(screen.left() + 70, screen.top() + 40, screen.width() - 70, 300));
    view->close();
    EXPECT_EQ(storedViewPlace(), place);
}

TEST_F(View, AStoredPlaceOffEveryScreenOpensOnTheScreen)
{
    // A place far off every screen; the view is moved onto the primary screen but keeps the stored
    // 500x300 size.
    storeViewPlace(QRect(-5000, 9000, 500, 300));
    frmView *view = build(13, {});
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(view->geometry())) << view->geometry().x() << "," << view->geometry().y();
    EXPECT_EQ(view->size(), QSize(500, 300));
}

TEST_F(View, TextAreaFillsTheWindowAfterEveryResize)
{
    frmView *view = build(13, {});
    view->resize(400, 250);
    QCoreApplication::processEvents();
    // After resizing to 400x250 and letting events run, the text area must cover the central
    // widget's whole rect from its origin.
    EXPECT_EQ(view->rtbView->geometry(), view->centralWidget()->rect());
    EXPECT_EQ(view->rtbView->pos(), QPoint(0, 0));
}

TEST_F(View, UnknownModeLeavesAnEmptyWindowTitledViewFile)
{
    frmView *view = build(13, {});
    EXPECT_EQ(view->windowTitle(), "View File");
    EXPECT_TRUE(text(view).isEmpty());
    EXPECT_TRUE(view->gName.isEmpty());
    // Even a mode that shows nothing turns the busy cursor on and then off, once each.
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, false}));
}

TEST_F(View, ShowDataAppendsALineFeedAfterEveryCarriageReturnAtTheVeryEnd)
{
    frmView *view = build(13, {});
    // Each CR is appended as CR LF, so "A\rB" becomes "A\r\nB".
    view->ShowData("A\rB");
    // A selection the user made does not move where the next piece goes.
    QTextCursor start(view->rtbView->document());
    // The cursor is put at the document's start; later pieces must still go at the end.
    view->rtbView->setTextCursor(start);
    // An incoming CR LF becomes CR LF then the LF as sent, which the text area shows as an extra
    // empty line: hence "B\r\n\nC" and three line breaks in text().
    view->ShowData("\r\n");
    view->ShowData("C");
    EXPECT_EQ(view->shownText(), "A\r\nB\r\n\nC");
    EXPECT_EQ(text(view), "A\nB\n\nC");
}

// One row of the parameterised text-view test: name becomes the test's suffix and bytes become the
// contents of $.F.
struct TextCase {
    const char *name;
    std::vector<uint8_t> bytes;
    std::string shown; // the text as appended, with its CR LF line ends
};

// The ViewTest fixture with TextCase rows, supplied by INSTANTIATE_TEST_SUITE_P below.
class TextView : public ViewTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(TextView, ShowsEachByteAndEndsLinesAtCr)
{
    imageWithFile(GetParam().bytes);
    frmView *view = build(ViewText, row("$.F"));
    EXPECT_EQ(view->windowTitle(), "View File - F");
    EXPECT_EQ(view->gName, "F");
    const std::string &shown = GetParam().shown;
    // fromLatin1 maps each byte to the code point of the same value, and the explicit size keeps
    // the NUL of the high-bytes row inside the expected string.
    EXPECT_EQ(view->shownText(), QString::fromLatin1(shown.data(), qsizetype(shown.size())));
}

// The rows show that an LF alone is dropped, a CR becomes CR LF and a CR LF counts once, so CR LF
// LF is one line; the high-bytes row is built from pointer and length 4 so its NUL is kept.
INSTANTIATE_TEST_SUITE_P(
    View, TextView,
    ::testing::Values(
        TextCase{"CrLfBetweenTwoLetters", {0x41, 0x0D, 0x0A, 0x42}, "A\r\nB"},
        TextCase{"LfOnlyLineEndsAreDropped", {0x41, 0x0A, 0x42, 0x0A}, "AB"},
        TextCase{"TwoCrsAreTwoEmptyLines", {0x0D, 0x0D}, "\r\n\r\n"},
        TextCase{"CrLfLfIsOneEmptyLine", {0x0D, 0x0A, 0x0A}, "\r\n"},
        TextCase{"HighBytesAndControlCodesAreCharacters", {0xC1, 0x00, 0x07, 0xFF}, {"\xC1\x00\x07\xFF", 4}},
        TextCase{"EmptyFile", {}, ""}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

TEST_F(View, HexDumpLinesHoldSixteenBytesAndTheLastItsRest)
{
    // Seventeen bytes from 0x30 upward with five swapped in: in the character column 0xC1 shows as
    // 'A' (0x41 with the top bit cleared), while 0x7F, 0xFF, CR and NUL all show as '.'.
    std::vector<uint8_t> bytes(17);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0x30});
    bytes[1] = 0xC1;
    bytes[2] = 0x7F;
    bytes[3] = 0xFF;
    bytes[4] = 0x0D;
    bytes[5] = 0x00;
    imageWithFile(bytes);
    frmView *view = build(ViewHex, row("$.F"));
    EXPECT_EQ(view->windowTitle(), "View File - F");
    // Each line is a six-digit hex offset, sixteen bytes of "XX ", two spaces and sixteen
    // characters; the last line's single byte 0x40 is padded by 45 spaces, three for each of the
    // 15 missing bytes, plus the two, so '@' lines up with the character column.
    const QString expected = "000000 : 30 C1 7F FF 0D 00 36 37 38 39 3A 3B 3C 3D 3E 3F  0A....6789:;<=>?\r\n"
                             "000010 : 40" +
                             QString(45 + 2, ' ') + "@\r\n";
    EXPECT_EQ(view->shownText(), expected);
}

TEST_F(View, HexViewOfADirectoryRowDumpsItsWholeBlock)
{
    // A directory and one file 0x20 bytes long in it.
    ASSERT_TRUE(TestSupport::buildImage("$.GAMES/\n$.GAMES.ELITE 1900 801F 20"));
    frmView *view = build(ViewHex, row("$.GAMES"));
    EXPECT_EQ(view->windowTitle(), "View File - GAMES");
    const QStringList lines = view->shownText().split("\r\n");
    // The block is 0x500 bytes: 80 lines of 16, the last at offset 0x4F0.
    ASSERT_EQ(lines.size(), 81); // 80 lines and what follows the last line end
    EXPECT_TRUE(lines[0].startsWith("000000 : ")) << lines[0].toStdString();
    // The dump covers the directory's own bytes, whose marker "Hugo" shows in the first line's
    // character column.
    EXPECT_TRUE(lines[0].contains("Hugo")) << lines[0].toStdString();
    EXPECT_TRUE(lines[79].startsWith("0004F0 : ")) << lines[79].toStdString();
}

TEST_F(View, BoldAndUnderlineBelongToTheWordwiseViewAlone)
{
    // The document leaves underline switched on at its end.
    ASSERT_TRUE(TestSupport::buildImage("$.DOC FFFFFFFF FFFFFFFF 11\n$.DATA 1900 8023 10"));
    // The length 11 is hex: the encoded text is 17 bytes; US switches underline on and UE off, so
    // only b and d come out underlined.
    putContents("$.DOC", wordwise("a@US~b@UE~c@US~d\n"));
    frmView *preview = build(ViewWordwise, row("$.DOC"));
    EXPECT_EQ(preview->windowTitle(), "View File - DOC");
    EXPECT_EQ(styledRuns(preview), (QStringList{"u:b", "u:d"}));

    // Later views of a plain file in other modes must show text but no bold or underline, so no
    // format carries over from the preview.
    for (int mode : {ViewHex, ViewText, ViewDisassembly}) {
        frmView *after = build(mode, row("$.DATA"));
        EXPECT_FALSE(after->shownText().isEmpty()) << mode;
        EXPECT_TRUE(styledRuns(after).isEmpty()) << mode;
    }
}

TEST_F(View, WordwisePreviewIsWiderAndRefusesOtherFilesInPlainText)
{
    ASSERT_TRUE(TestSupport::buildImage("$.DOC FFFFFFFF FFFFFFFF 4\n$.PROG 1900 FFFFFFFF 4"));
    putContents("$.DOC", wordwise("Hi\n\n"));
    const int normal = build(13, {})->width();
    frmView *preview = build(ViewWordwise, row("$.DOC"));
    // The preview is exactly 50 wider than the window for mode 13; the refused $.PROG keeps the
    // normal width and shows only the message.
    EXPECT_EQ(preview->width(), normal + 50);
    frmView *refused = build(ViewWordwise, row("$.PROG"));
    EXPECT_EQ(refused->width(), normal);
    EXPECT_EQ(refused->shownText(), "This does not appear to be a WordWise Document");
    EXPECT_EQ(refused->windowTitle(), "View File - PROG");
}

TEST_F(View, WordwiseShowsEachUnrecognisedCommandOncePerPreview)
{
    std::string document;
    // 300 repeats of the two unknown commands ZZ and QQ, yet each is reported once per preview,
    // not 300 times.
    for (int i = 0; i < 300; ++i)
        document += "a@ZZ~b@QQ~\n";
    // hexLength writes the size in hex for the builder: 300 lines of 11 bytes are 3300 bytes, CE4.
    ASSERT_TRUE(TestSupport::buildImage("$.DOC FFFFFFFF FFFFFFFF " + hexLength(document.size())));
    putContents("$.DOC", wordwise(document));
    frmView *first = build(ViewWordwise, row("$.DOC"));
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Unrecognised Command ZZ", "Unrecognised Command QQ"}));
    // The commands print nothing themselves, so the first line reads "ab" followed by CR LF.
    EXPECT_TRUE(first->shownText().startsWith("ab\r\n"));
    ui.messages.clear();
    // A second preview reports both again, so the record of commands already reported starts
    // afresh for each build.
    build(ViewWordwise, row("$.DOC"));
    EXPECT_EQ(ui.messages.size(), 2u);
}

// ---- Find

TEST_F(View, FindSelectsOverlappingHitsOneByOne)
{
    imageWithFile(latin1("AAAA"));
    frmView *view = build(ViewText, row("$.F"));
    findAnswer = typeAndOK("aa");
    view->EditFind_Action();
    // The search text is kept in the global gStr, shared by every view window.
    EXPECT_EQ(Module1::gStr, "aa");
    const auto selection = [view] {
        const QTextCursor c = view->rtbView->textCursor();
        // Gives the hit as its one-based first and last character: "aa" over characters 0 and 1 is
        // (1,2), matching fp = 1.
        return std::pair(c.selectionStart() + 1, c.selectionEnd());
    };
    EXPECT_EQ(view->fp, 1);
    EXPECT_EQ(selection(), std::pair(1, 2));
    // Each Find Next searches from one past the last hit's start, so the overlapping hits at 2 and
    // 3 are found too.
    view->EditFindNext_Action();
    EXPECT_EQ(selection(), std::pair(2, 3));
    view->EditFindNext_Action();
    EXPECT_EQ(selection(), std::pair(3, 4));
    // After the last hit Find Next records none and leaves the selection; then it does nothing.
    view->EditFindNext_Action();
    EXPECT_EQ(view->fp, -1);
    EXPECT_EQ(selection(), std::pair(3, 4));
    view->EditFindNext_Action();
    EXPECT_EQ(view->fp, -1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(View, FindIgnoresCaseBothWays)
{
    imageWithFile(latin1("one Word\rtwo word"));
    frmView *view = build(ViewText, row("$.F"));
    findAnswer = typeAndOK("WORD");
    view->EditFind_Action();
    // "one Word" puts the hit at one-based 5, and "WORD" matches "Word" and "word" alike.
    EXPECT_EQ(view->fp, 5);
    view->EditFindNext_Action();
    EXPECT_EQ(view->fp, 14); // the CR LF of the text is one line break in the text area
    EXPECT_EQ(view->rtbView->textCursor().selectedText(), "word");
}

TEST_F(View, FindThatFailsSaysSoAndRecordsNoHit)
{
    imageWithFile(latin1("AAAA"));
    frmView *view = build(ViewText, row("$.F"));
    findAnswer = typeAndOK("B");
    view->EditFind_Action();
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Text Not Found"});
    EXPECT_EQ(view->fp, -1);
    // A failed Find sets fp to -1 and clears the selection; Find Next reads -1 as nothing to
    // continue from.
    EXPECT_FALSE(view->rtbView->textCursor().hasSelection());
    // Find Next then does nothing, and says nothing.
    view->EditFindNext_Action();
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(View, FindDialogOpensWithTheLastSearchTextSelectedAndCancelKeepsIt)
{
    // Both globals are set before the dialog opens; the dialog's answer checks that gDoFind has
    // been cleared by the time it shows.
    Module1::gStr = "old";
    Module1::gDoFind = true;
    QString shown;
    bool allSelected = false;
    findAnswer = [&](frmFind &dialog) {
        shown = dialog.txtFind->text();
        allSelected = dialog.txtFind->selectedText() == shown;
        EXPECT_FALSE(Module1::gDoFind);
        dialog.txtFind->setText("new");
        // Cancelling after typing "new" must leave gStr at "old", make no search and leave fp at
        // -1.
        dialog.cmdCancel_Action();
    };
    imageWithFile(latin1("old"));
    frmView *view = build(ViewText, row("$.F"));
    view->EditFind_Action();
    EXPECT_EQ(findDialogs, 1);
    EXPECT_EQ(shown, "old");
    EXPECT_TRUE(allSelected);
    EXPECT_EQ(Module1::gStr, "old");
    EXPECT_EQ(view->fp, -1);
    EXPECT_FALSE(view->rtbView->textCursor().hasSelection());
    view->EditFindNext_Action();
    EXPECT_EQ(view->fp, -1);
}

TEST_F(View, FindNextInANewWindowUsesTheSearchTextOfAnother)
{
    imageWithFile(latin1("xyz xyz"));
    frmView *first = build(ViewText, row("$.F"));
    findAnswer = typeAndOK("yz");
    first->EditFind_Action();
    frmView *second = build(ViewText, row("$.F"));
    // A new window starts at fp 0, so its Find Next searches from the beginning with the gStr
    // another window set.
    EXPECT_EQ(second->fp, 0);
    second->EditFindNext_Action();
    // "yz" first occurs at one-based 2 in "xyz xyz".
    EXPECT_EQ(second->fp, 2);
    EXPECT_EQ(first->fp, 2); // each window keeps its own place
}

TEST_F(View, FindScrollsAFarHitHalfAWindowDownAndLeavesAShownHitAlone)
{
    std::string lines;
    // 300 lines, L1000 to L1299, each ended by a CR, so line n holds L followed by 1000 + n.
    for (int i = 0; i < 300; ++i)
        lines.append("L").append(std::to_string(1000 + i)).push_back('\r');
    imageWithFile(latin1(lines));
    frmView *view = build(ViewText, row("$.F"));
    QScrollBar *scroll = view->rtbView->verticalScrollBar();
    ASSERT_EQ(scroll->value(), 0);
    // How many text lines fit in the text area, used to predict where a far hit scrolls to.
    const int rows = view->rtbView->height() / QFontMetrics(view->font()).height();

    findAnswer = typeAndOK("L1002");
    view->EditFind_Action();
    EXPECT_EQ(scroll->value(), 0);

    findAnswer = typeAndOK("L1250");
    view->EditFind_Action();
    // The scroll value counts lines here: with 20 rows shown, 250 - 10 = 240 puts the hit half a
    // window down.
    EXPECT_EQ(scroll->value(), 250 - rows / 2);

    // A hit above the lines shown, within the first half window, scrolls to the very top.
    findAnswer = typeAndOK("L1001");
    view->EditFind_Action();
    EXPECT_EQ(scroll->value(), 0);
}

// ---- Save File

TEST_F(View, SaveFileWritesTheTextWithCrLfLineEndsAndEveryByteUnchanged)
{
    // Every byte value except LF, which the text view drops and so could never come back.
    std::vector<uint8_t> bytes;
    for (int b = 0; b < 256; ++b)
        if (b != 10)
            bytes.push_back(static_cast<uint8_t>(b));
    imageWithFile(bytes);
    frmView *view = build(ViewText, row("$.F"));
    QTemporaryDir folder;
    saveTarget = folder.filePath("saved.txt");
    view->FileSaveFile_Action();
    // The save dialog is offered the file's name, F.
    EXPECT_EQ(offeredNames, QStringList{"F"});

    QByteArray expected;
    for (const uint8_t b : bytes) {
        expected.append(static_cast<char>(b));
        // On saving, each CR is followed by LF; every other byte, high and control bytes included,
        // is written as it came.
        if (b == 13)
            expected.append('\n');
    }
    // Saving ends the text with CR LF even though the last byte, 0xFF, ends no line.
    expected.append("\r\n");
    QFile saved(saveTarget);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), expected);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(View, SaveFileOffersNoNameForACatalogueAndWritesNothingWhenCancelled)
{
    ASSERT_TRUE(TestSupport::buildImage("$.F 0 0 10"));
    // A catalogue view is offered an empty name, and a cleared saveTarget stands for a cancelled
    // dialog, after which nothing is written and nothing is said.
    frmView *view = build(ViewDirectoryCAT, row("$.F"));
    saveTarget.clear();
    view->FileSaveFile_Action();
    EXPECT_EQ(offeredNames, QStringList{""});
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(View, SaveFileToAPlaceThatCannotBeWrittenSaysSoAndKeepsTheText)
{
    imageWithFile(latin1("keep"));
    frmView *view = build(ViewText, row("$.F"));
    QTemporaryDir folder;
    // A path inside a folder that does not exist cannot be opened for writing.
    saveTarget = folder.filePath("missing/saved.txt");
    view->FileSaveFile_Action();
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Save File : " + saveTarget.toStdString()});
    EXPECT_EQ(view->shownText(), "keep");
}

// ---- Page Setup and Print

// Pages of a PDF file written by Qt.
int pdfPages(const QString &file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    // Counts "/Type /Page" objects; the lookahead skips "/Pages", the page tree node, so each page
    // counts once. A file that cannot be opened gives -1.
    return int(QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type\\s*/Page(?!s)")));
}

class ViewPrint : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Stands in for the print dialog: counts calls, records the orientation it was given,
        // sends output to a PDF in the preference folder and returns printAnswer as OK or Cancel.
        ViewPrinting::printDialog = [this](QPrinter &printer, QWidget *) {
            ++printDialogs;
            printedOrientation = printer.pageLayout().orientation();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf());
            return printAnswer;
        };
    }
    QString pdf() const { return m_prefFolder.filePath("view.pdf"); }
    // Lines of the view's font that fill one 600-point block, roughly.
    static int linesPerPage(const frmView *view)
    {
        const QFontMetricsF metrics(view->rtbView->font());
        // A line's height in points is its pixel height times 72 over the vertical DPI; 600 points
        // divided by that gives the count.
        return int(600.0 / (metrics.height() * 72.0 / view->logicalDpiY()));
    }
    int printDialogs = 0;
    bool printAnswer = true;
    QPageLayout::Orientation printedOrientation = QPageLayout::Portrait;
};

TEST_F(ViewPrint, PrintWritesOnePageForAShortText)
{
    imageWithFile(latin1("one line\r"));
    frmView *view = build(ViewText, row("$.F"));
    view->FilePrint_Action();
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(pdfPages(pdf()), 1);
}

TEST_F(ViewPrint, PrintBreaksALongTextIntoPages)
{
    frmView *probe = build(13, {});
    const int perPage = linesPerPage(probe);
    ASSERT_GT(perPage, 10);
    std::string lines;
    // Two and a half pages' worth of lines must print as three pages.
    for (int i = 0; i < perPage * 5 / 2; ++i)
        lines += "line " + std::to_string(i) + "\r";
    imageWithFile(latin1(lines));
    frmView *view = build(ViewText, row("$.F"));
    view->FilePrint_Action();
    EXPECT_EQ(pdfPages(pdf()), 3);
}

TEST_F(ViewPrint, CancelledPrintDialogPrintsNothing)
{
    imageWithFile(latin1("text"));
    frmView *view = build(ViewText, row("$.F"));
    printAnswer = false;
    view->FilePrint_Action();
    EXPECT_FALSE(QFile::exists(pdf()));
}

TEST_F(ViewPrint, PageSetupIsKeptByItsWindowAndUsedToPrint)
{
    imageWithFile(latin1("text"));
    frmView *view = build(ViewText, row("$.F"));
    frmView *other = build(ViewText, row("$.F"));
    // The page-setup dialog is replaced by one that switches to landscape and accepts.
    ViewPrinting::pageSetupDialog = [](QPrinter &printer, QWidget *) {
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    view->FilePageSetup_Action();
    // The setup is kept as a string on the window that ran it; the other window's stays empty.
    EXPECT_FALSE(view->PageSetup.isEmpty());
    EXPECT_TRUE(other->PageSetup.isEmpty());

    // The next page setup starts from it; cancelling keeps it.
    QPageLayout::Orientation offered = QPageLayout::Portrait;
    const QString kept = view->PageSetup;
    // This dialog must be offered the stored landscape; it switches to portrait and answers
    // Cancel, and that change must be thrown away.
    ViewPrinting::pageSetupDialog = [&offered](QPrinter &printer, QWidget *) {
        offered = printer.pageLayout().orientation();
        printer.setPageOrientation(QPageLayout::Portrait);
        return false;
    };
    view->FilePageSetup_Action();
    EXPECT_EQ(offered, QPageLayout::Landscape);
    EXPECT_EQ(view->PageSetup, kept);

    // Each window prints with its own setup: landscape for view, the default portrait for other.
    view->FilePrint_Action();
    EXPECT_EQ(printedOrientation, QPageLayout::Landscape);
    EXPECT_EQ(pdfPages(pdf()), 1);
    other->FilePrint_Action();
    EXPECT_EQ(printedOrientation, QPageLayout::Portrait);
}

TEST(ViewPrinting, SetupStringsSurviveTheRoundTripAndNonsenseIsRefused)
{
    QPrinter printer;
    printer.setPageSize(QPageSize(QSizeF(300, 400), QPageSize::Point));
    printer.setPageOrientation(QPageLayout::Landscape);
    // A 300x400 point page turned landscape, with margins 10 left, 20 top, 30 right and 40 bottom.
    printer.setPageMargins(QMarginsF(10, 20, 30, 40), QPageLayout::Point);
    const QString setup = ViewPrinting::setupString(printer);
    QPrinter copy;
    ASSERT_TRUE(ViewPrinting::applySetup(copy, setup));
    EXPECT_EQ(ViewPrinting::setupString(copy), setup);
    double width = 0;
    double height = 0;
    ViewPrinting::pageSize(setup, copy, width, height);
    // The landscape page is 400 wide and 300 high; pageSize takes off the side margins and a
    // further 36 each way, giving 324 by 204.
    EXPECT_DOUBLE_EQ(width, 400 - 10 - 30 - 36);
    EXPECT_DOUBLE_EQ(height, 300 - 20 - 40 - 36);
    ViewPrinting::pageSize(QString(), copy, width, height);
    // An empty setup string gives fixed sizes, 540 by 648, whatever copy holds.
    EXPECT_DOUBLE_EQ(width, 540);
    EXPECT_DOUBLE_EQ(height, 648);
    // Each of these four strings is refused, and a refusal leaves copy's setup as it was.
    for (const char *bad : {"", "page=1 2", "page=x 1 1;orientation=0;margins=0 0 0 0",
                            "page=999 1 1;orientation=0;margins=0 0 0 0"})
        EXPECT_FALSE(ViewPrinting::applySetup(copy, bad)) << bad;
    EXPECT_EQ(ViewPrinting::setupString(copy), setup);
}

// ---- The menu bar

TEST_F(View, EachWindowHasItsOwnMenuBarWithTheViewItems)
{
    frmView *first = build(13, {});
    frmView *second = build(13, {});
    auto *bar = qobject_cast<frmViewMenu *>(first->menuBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar, second->menuBar());
    QStringList shown;
    // Lists each menu, then its items as object name, text and shortcut; a separator shows as "-"
    // and an item with no shortcut ends in a space.
    for (QAction *menu : bar->actions()) {
        shown << menu->objectName() + " " + menu->text();
        for (QAction *item : menu->menu()->actions())
            shown << item->objectName() + " " + (item->isSeparator() ? "-" : item->text()) + " " +
                         item->shortcut().toString();
    }
    EXPECT_EQ(shown,
              (QStringList{"FileMenu &File", "FileSaveFile Save File... Ctrl+Shift+S",
                           "FilePageSetup Page Setup... Ctrl+Shift+P", "FilePrint Print Ctrl+P",
                           "FileQuit Quit Ctrl+Q", "EditMenu &Edit", "EditFind Find... Ctrl+F",
                           "EditFindNext Find Next Ctrl+G", "UntitledSeparator - ", "EditCut Cu&t Ctrl+X",
                           "EditCopy &Copy Ctrl+C", "EditPaste &Paste Ctrl+V", "EditClear Clear ",
                           "UntitledSeparator0 - ", "EditSelectAll Select &All Ctrl+A"}));
    // The view's menu has no FileClose item, and item() gives null for a name it lacks.
    EXPECT_EQ(bar->item("FileClose"), nullptr);
}

TEST_F(View, MenuItemsRunTheWindowsCommands)
{
    imageWithFile(latin1("abc abc"));
    frmView *view = build(ViewText, row("$.F"));
    auto *bar = qobject_cast<frmViewMenu *>(view->menuBar());
    findAnswer = typeAndOK("bc");
    bar->item("EditFind")->trigger();
    // Menu items call the same handlers as the methods: "bc" is first hit at 2 and next at 6 in
    // "abc abc".
    EXPECT_EQ(view->fp, 2);
    bar->item("EditFindNext")->trigger();
    EXPECT_EQ(view->fp, 6);
    bar->item("EditSelectAll")->trigger();
    EXPECT_EQ(view->rtbView->textCursor().selectedText(), "abc abc");
    QTemporaryDir folder;
    saveTarget = folder.filePath("menu.txt");
    bar->item("FileSaveFile")->trigger();
    EXPECT_TRUE(QFile::exists(saveTarget));
}

// ---- Building

TEST_F(View, ClosingAViewWhileItIsBeingBuiltStopsTheBuild)
{
    // A 64K file makes a build long enough that events run during it, which is when the queued
    // close fires.
    std::vector<uint8_t> bytes(0x10000);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    imageWithFile(bytes);
    for (int mode : {ViewHex, ViewDisassembly}) {
        ui.busy.clear();
        // Made by hand rather than with build(), so the close can be queued before Show_File
        // starts.
        auto *view = new frmView;
        // QPointer becomes null once the window is deleted, which shows the close destroyed it.
        QPointer<frmView> guard(view);
        view->Tag = mode;
        view->Selection = row("$.F");
        view->show();
        // The user closes the window as soon as events run.
        QTimer::singleShot(0, view, &QWidget::close);
        view->Show_File();
        // Runs deferred deletions, so a window closed with deleteLater is gone before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull()) << mode;
        // The busy cursor still goes on once and off once, though the build was cut short.
        EXPECT_EQ(ui.busy, (std::vector<bool>{true, false})) << mode;
    }
}

TEST_F(View, AViewOpenedWhileAnotherIsBuiltIsBuiltInsideItAndBothComplete)
{
    std::vector<uint8_t> bytes(0x4000, 0x41);
    imageWithFile(bytes);
    const ViewSelection file = row("$.F");
    frmView *inner = nullptr;
    auto *outer = new frmView;
    outer->Tag = ViewHex;
    outer->Selection = file;
    outer->show();
    // The timer fires while the outer build lets events run, so the text view is built inside it.
    QTimer::singleShot(0, outer, [&] { inner = build(ViewText, file); });
    outer->Show_File();
    ASSERT_NE(inner, nullptr);
    // 0x4000 'A' bytes show as that many A's; the hex view has 0x400 lines of 16 bytes, each ended
    // by CR LF.
    EXPECT_EQ(inner->shownText(), QString(0x4000, 'A'));
    EXPECT_EQ(outer->shownText().count("\r\n"), 0x400);
    // gViewForm names the inner window, built last, even though the outer build returned after it.
    EXPECT_EQ(Module1::gViewForm, inner);
}

} // namespace
