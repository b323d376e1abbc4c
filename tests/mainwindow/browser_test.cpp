// The catalogue browser: the directory tree and the file list filled from the image, their rows,
// choosing and double-clicking directories, sorting, and refreshing.

#include "catalogueview.h"
#include "engine/engine.h"
#include "mainwindow/browser.h"
#include "tests/support/imagebuilder.h"
#include "windowtest.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace
{

// Renders at 16 pixels so that icons can be compared pixel by pixel.
QImage pictureOf(const QIcon &icon)
{
    return icon.pixmap(16).toImage();
}

QImage standardPicture(QStyle::StandardPixmap which)
{
    return pictureOf(QApplication::style()->standardIcon(which));
}

QString sectorText(const char *path)
{
    return QString::number(TestSupport::directorySector(path));
}

class CatalogueBrowser : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        w = open();
    }
    // Builds the image and shows it as if it had just been opened.
    void show(const std::string &lines, int64_t sectors = 2560)
    {
        ASSERT_TRUE(TestSupport::buildImage(lines, sectors));
        w->RebuildTree();
    }
    QTreeWidgetItem *treeRowOf(const char *path) const
    {
        return w->treeItemOfSector(TestSupport::directorySector(path));
    }
    QTreeWidgetItem *listRowNamed(const QString &name) const
    {
        const QList<QTreeWidgetItem *> found = w->lvwDB->findItems(name, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Scrolls first because a row off screen has a rectangle outside the viewport, and the click
    // would miss.
    void clickTree(QTreeWidgetItem *row)
    {
        w->tvwDB->scrollToItem(row);
        QTest::mouseClick(w->tvwDB->viewport(), Qt::LeftButton, {}, w->tvwDB->visualItemRect(row).center());
    }
    // With twice, a single click comes first so the row is focused before the double click.
    void clickList(QTreeWidgetItem *row, bool twice = false)
    {
        const QPoint at = w->lvwDB->visualItemRect(row).center();
        QTest::mouseClick(w->lvwDB->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(w->lvwDB->viewport(), Qt::LeftButton, {}, at);
    }
    QStringList listNames() const
    {
        QStringList names;
        for (int row = 0; row < w->lvwDB->topLevelItemCount(); ++row)
            names << w->lvwDB->topLevelItem(row)->text(0);
        return names;
    }
    // Column 1 of the tree is hidden but holds each directory's sector, as the treeLines format
    // "name sector parent" shows.
    QStringList selectedTreeSectors() const
    {
        QStringList sectors;
        for (const QTreeWidgetItem *row : w->tvwDB->selectedItems())
            sectors << row->text(1);
        return sectors;
    }

    frmMain *w = nullptr;
};

// The tree rows in order are $ 0, A 1, B 2, C 3 and Z 4. The tests below use these as
// gSelectedNode values.
const char *const kNested = R"(
    $.A/
    $.A.B/
    $.A.B.C/
    $.A.B.C.DEEP 0 0 10
    $.A.FILES 0 0 10
    $.Z/
    $.Z.ONLY 0 0 10
)";

TEST_F(CatalogueBrowser, FileListRowsFollowTheRowContract)
{
    show(R"(
        $.ABCDEFGHIJ 1900 801F 12C ELWR
        $.ABC FFFF0E00 FFFF8023 0 R
        $.GAMES/ LR
        $.NONE 0 0 1
    )");
    // A file with no attribute bits at all.
    const int64_t none = TestSupport::findEntry("$.NONE")->offset;
    // Clears the top bit of the first five bytes. The name still reads, but the attribute column
    // becomes empty, as the NONE row expects.
    for (int bit = 0; bit < 5; ++bit)
        Module1::DiscImg[static_cast<size_t>(none + bit)] &= 0x7F;
    w->GetRootTitles();

    EXPECT_EQ(CatalogueView::listRows(w->lvwDB), CatalogueView::expectedListRows(2));
    // Shows the entry's byte at 0x19 as two hex digits in brackets, the form of the third column.
    const auto seq = [](const char *path) {
        return QStringLiteral("(%1)").arg(
            Module1::DiscImg[static_cast<size_t>(TestSupport::findEntry(path)->offset + 0x19)], 2, 16,
            QLatin1Char('0'));
    };
    // A directory row shows its sector as six uppercase hex digits in the fourth column and leaves
    // the other number columns empty.
    const QString games =
        QStringLiteral("%1").arg(TestSupport::directorySector("$.GAMES"), 6, 16, QLatin1Char('0')).toUpper();
    // Start sectors depend on where the builder placed the data, so they are taken from
    // expectedListRows rather than written out.
    const QString abcStart = CatalogueView::expectedListRows(2)[0][6];
    EXPECT_EQ(CatalogueView::listRows(w->lvwDB),
              (QList<QStringList>{
                  {"ABC", "R", seq("$.ABC"), "FFFF0E00", "FFFF8023", "00000000", abcStart},
                  {"ABCDEFGHIJ", "ELWR", seq("$.ABCDEFGHIJ"), "00001900", "0000801F", "0000012C",
                   CatalogueView::expectedListRows(2)[1][6]},
                  {"GAMES", "DLR", seq("$.GAMES"), games, "", "", ""},
                  {"NONE", "", seq("$.NONE"), "00000000", "00000000", "00000001",
                   CatalogueView::expectedListRows(2)[3][6]},
              }));
    EXPECT_EQ(pictureOf(listRowNamed("GAMES")->icon(0)), standardPicture(QStyle::SP_DirClosedIcon));
    EXPECT_EQ(pictureOf(listRowNamed("ABC")->icon(0)), standardPicture(QStyle::SP_FileIcon));
    EXPECT_EQ(Module1::mSelectedItem, 0);
    EXPECT_EQ(w->lvwDB->currentItem(), w->lvwDB->topLevelItem(0));
}

TEST_F(CatalogueBrowser, TheTreeShowsEveryDirectoryOpenBeneathItsParent)
{
    show(kNested);
    const QString a = sectorText("$.A"), b = sectorText("$.A.B"), c = sectorText("$.A.B.C"),
                  z = sectorText("$.Z");
    // Each line is the indent, name, sector and parent sector; the root's parent is -1.
    EXPECT_EQ(CatalogueView::treeLines(w->tvwDB),
              (QStringList{"$ 2 -1", "  A " + a + " 2", "    B " + b + " " + a, "      C " + c + " " + b,
                           "  Z " + z + " 2"}));
    EXPECT_TRUE(w->tvwDB->isColumnHidden(1));
    EXPECT_TRUE(w->tvwDB->isColumnHidden(2));
    // Rows with children are expanded with the open icon; childless rows keep the closed icon and
    // no indicator.
    for (const char *open : {"$", "$.A", "$.A.B"}) {
        const QTreeWidgetItem *row = treeRowOf(open);
        EXPECT_TRUE(row->isExpanded()) << open;
        EXPECT_EQ(row->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << open;
        EXPECT_EQ(pictureOf(row->icon(0)), standardPicture(QStyle::SP_DirOpenIcon)) << open;
    }
    for (const char *plain : {"$.A.B.C", "$.Z"}) {
        const QTreeWidgetItem *row = treeRowOf(plain);
        EXPECT_EQ(row->childCount(), 0) << plain;
        EXPECT_NE(row->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << plain;
        EXPECT_EQ(pictureOf(row->icon(0)), standardPicture(QStyle::SP_DirClosedIcon)) << plain;
    }
    // After a rebuild the root is chosen: sector 2 in mSelectedNode and visible row 0 in
    // gSelectedNode.
    EXPECT_EQ(selectedTreeSectors(), QStringList{"2"});
    EXPECT_EQ(Module1::mSelectedNode, 2);
    EXPECT_EQ(Module1::gSelectedNode, 0);
    EXPECT_NE(standardPicture(QStyle::SP_DirOpenIcon), standardPicture(QStyle::SP_DirClosedIcon));
}

TEST_F(CatalogueBrowser, FortySevenSubdirectoriesStandInCatalogueOrder)
{
    std::string lines;
    QStringList names;
    // Added in reverse (D146 first), but both views must show D100…D146 ascending, the order the
    // catalogue keeps.
    for (int i = 46; i >= 0; --i)
        lines += "$.D" + std::to_string(100 + i) + "/\n";
    for (int i = 0; i < 47; ++i)
        names << "D" + QString::number(100 + i);
    show(lines, 4224);
    const QTreeWidgetItem *root = w->tvwDB->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 47);
    QStringList shown;
    for (int i = 0; i < root->childCount(); ++i)
        shown << root->child(i)->text(0);
    EXPECT_EQ(shown, names);
    EXPECT_EQ(listNames(), names);
}

TEST_F(CatalogueBrowser, ADamagedCatalogueThatPointsBackIsShownOnce)
{
    show(R"(
        $.A/
        $.A.B/
        $.A.B.C/
        $.Z/
    )");
    const int32_t a = TestSupport::directorySector("$.A");
    // B's entry points back at A, C's at the root, and Z's far past the end of the image.
    Module1::writeLE(TestSupport::findEntry("$.A.B")->offset + 0x16, 3, static_cast<uint32_t>(a));
    // Z's field becomes 0xFFFFFF, so the tree shows sector 16777215, far past the image.
    Module1::writeLE(TestSupport::findEntry("$.Z")->offset + 0x16, 3, 0xFFFFFF);
    w->RebuildTree();
    // B points at A, which the walk has already met, so B gets a row but nothing beneath it: the
    // loop shows once.
    EXPECT_EQ(CatalogueView::treeLines(w->tvwDB),
              (QStringList{"$ 2 -1", "  A " + QString::number(a) + " 2",
                           "    B " + QString::number(a) + " " + QString::number(a), "  Z 16777215 2"}));
    // The path still resolves because Z's entry leads to that sector, while an unreferenced sector
    // gives nullopt.
    EXPECT_EQ(Catalogue::directoryPath(0xFFFFFF), (std::vector<std::string>{"Z"}));
    EXPECT_EQ(Catalogue::directoryPath(12345), std::nullopt);

    // Listing the directory past the end shows nothing and still writes the status line.
    w->MsgText->clear();
    clickTree(w->treeItemOfSector(0xFFFFFF));
    EXPECT_EQ(Module1::mSelectedNode, 0xFFFFFF);
    EXPECT_EQ(w->lvwDB->topLevelItemCount(), 0);
    EXPECT_EQ(Module1::mSelectedItem, -1);
    EXPECT_FALSE(w->MsgText->text().isEmpty());
}

TEST_F(CatalogueBrowser, ADirectoryWithoutItsMarkerIsAPlainRowAndListsNothing)
{
    show(R"(
        $.BAD/
        $.BAD.INNER/
        $.BAD.FILE 0 0 10
    )");
    const int32_t bad = TestSupport::directorySector("$.BAD");
    // Overwrites byte 1 of BAD's first sector (sector times 256, plus 1), removing the directory
    // marker.
    Module1::DiscImg[static_cast<size_t>(bad * 256 + 1)] = 'h';
    Module1::gDirty = true;
    w->RebuildTree();
    // The root's one child is BAD, and BAD gets no children because its marker is gone.
    EXPECT_EQ(treeRowOf("$")->childCount(), 1);
    const QTreeWidgetItem *row = w->treeItemOfSector(bad);
    EXPECT_EQ(row->childCount(), 0);
    EXPECT_EQ(pictureOf(row->icon(0)), standardPicture(QStyle::SP_DirClosedIcon));
    // Row 1, column 0 is BAD's name cell. Listing it gives no rows and mSelectedItem -1.
    w->tvwDB_CellClick(1, 0, 0, 0);
    EXPECT_EQ(w->lvwDB->topLevelItemCount(), 0);
    EXPECT_EQ(Module1::mSelectedItem, -1);
    // The asterisk comes from gDirty being set above.
    EXPECT_EQ(w->windowTitle(), "Tavisk - NewDisc.adl*");
}

TEST_F(CatalogueBrowser, ClickingATreeRowListsItsDirectory)
{
    show(kNested);
    clickTree(treeRowOf("$.A.B.C"));
    EXPECT_EQ(Module1::mSelectedNode, TestSupport::directorySector("$.A.B.C"));
    // C is the fourth visible tree row, index 3.
    EXPECT_EQ(Module1::gSelectedNode, 3);
    EXPECT_EQ(listNames(), QStringList{"DEEP"});
    EXPECT_EQ(Module1::mSelectedItem, 0);

    // Another column than the name changes nothing.
    w->tvwDB_CellClick(1, 1, 0, 0);
    EXPECT_EQ(Module1::gSelectedNode, 3);
    EXPECT_EQ(listNames(), QStringList{"DEEP"});
}

TEST_F(CatalogueBrowser, DoubleClickOnADirectoryRowOpensItInBothLists)
{
    show(kNested);
    clickList(listRowNamed("Z"), true);
    EXPECT_EQ(Module1::mSelectedNode, TestSupport::directorySector("$.Z"));
    // Z is visible row 4, and the tree selection follows the list.
    EXPECT_EQ(Module1::gSelectedNode, 4);
    EXPECT_EQ(selectedTreeSectors(), QStringList{sectorText("$.Z")});
    EXPECT_EQ(listNames(), QStringList{"ONLY"});

    // A file row changes nothing.
    clickList(listRowNamed("ONLY"), true);
    EXPECT_EQ(Module1::mSelectedNode, TestSupport::directorySector("$.Z"));
    EXPECT_EQ(listNames(), QStringList{"ONLY"});
}

TEST_F(CatalogueBrowser, DoubleClickOnAnEmptyListChangesNothing)
{
    show("$.EMPTY/\n");
    w->tvwDB_CellClick(1, 0, 0, 0);
    ASSERT_EQ(Module1::mSelectedItem, -1);
    // No list row is focused (mSelectedItem -1), so the double click opens nothing and the
    // selection stays on EMPTY, row 1.
    w->lvwDB_DoubleClick();
    EXPECT_EQ(Module1::mSelectedNode, TestSupport::directorySector("$.EMPTY"));
    EXPECT_EQ(Module1::gSelectedNode, 1);
}

TEST_F(CatalogueBrowser, TheChosenDirectoryIsFoundAgainWhenRowsAboveItOpenOrClose)
{
    show(kNested);
    clickTree(treeRowOf("$.Z"));
    ASSERT_EQ(Module1::gSelectedNode, 4);

    // With A closed only $, A and Z show, so Z's index drops from 4 to 2.
    w->tvwDB->collapseItem(treeRowOf("$.A"));
    EXPECT_EQ(CatalogueView::treeLines(w->tvwDB).size(), 3);
    EXPECT_EQ(Module1::gSelectedNode, 2);

    // Expanding reads the directory afresh: a directory made meanwhile shows.
    ASSERT_GE(Module2::NewDirectory(TestSupport::directorySector("$.A"), "NEW"), 0);
    w->tvwDB->expandItem(treeRowOf("$.A"));
    EXPECT_EQ(CatalogueView::treeLines(w->tvwDB), CatalogueView::expectedTreeLines());
    // NEW is now a row under A, so the rows are $, A, B, C, NEW and Z, and Z is index 5.
    EXPECT_EQ(Module1::gSelectedNode, 5);
    EXPECT_EQ(w->selectedDirectoryItem(), treeRowOf("$.Z"));
}

TEST_F(CatalogueBrowser, ADirectoryHiddenByACollapsedParentHasNoTreeRow)
{
    show(kNested);
    clickTree(treeRowOf("$.A"));
    w->tvwDB->collapseItem(treeRowOf("$.A"));
    // The list holds A's entries; B's tree row is hidden, so gSelectedNode becomes -1 and no tree
    // row is selected, though B is listed.
    clickList(listRowNamed("B"), true);
    EXPECT_EQ(Module1::mSelectedNode, TestSupport::directorySector("$.A.B"));
    EXPECT_EQ(Module1::gSelectedNode, -1);
    EXPECT_TRUE(w->tvwDB->selectedItems().isEmpty());
    EXPECT_EQ(w->selectedDirectoryItem(), nullptr);
    EXPECT_EQ(listNames(), QStringList{"C"});

    w->tvwDB->expandItem(treeRowOf("$.A"));
    // Reopening A brings B back as row 2, and the index is found again.
    EXPECT_EQ(Module1::gSelectedNode, 2);
}

TEST_F(CatalogueBrowser, AHeadingClickSortsAndARelistKeepsTheOrder)
{
    show(R"(
        $.apple 0 0 300 L
        $.Banana 0 0 100 WR
        $.cherry 0 0 200 R
    )");
    EXPECT_EQ(listNames(), (QStringList{"apple", "Banana", "cherry"}));
    clickList(listRowNamed("cherry"));
    ASSERT_EQ(Module1::mSelectedItem, 2);

    // Clicks just inside the heading of column 5, the length. That sorts Banana 100, cherry 200,
    // apple 300 ascending.
    QTest::mouseClick(w->lvwDB->header()->viewport(), Qt::LeftButton, {},
                      QPoint(w->lvwDB->header()->sectionViewportPosition(5) + 5, 5));
    EXPECT_EQ(listNames(), (QStringList{"Banana", "cherry", "apple"}));
    // The focused row stays on the entry the user chose.
    EXPECT_EQ(Module1::mSelectedItem, 1);

    w->lvwDB->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(listNames(), (QStringList{"cherry", "Banana", "apple"}));
    w->lvwDB->sortByColumn(1, Qt::AscendingOrder);
    // A relist keeps the column 1 sort, where L < R < WR gives apple, cherry, Banana, and focuses
    // the first row.
    w->GetRootTitles();
    EXPECT_EQ(listNames(), (QStringList{"apple", "cherry", "Banana"}));
    EXPECT_EQ(w->lvwDB->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(Module1::mSelectedItem, 0);

    // A rebuild resets the sort to the name column, ascending.
    w->RebuildTree();
    EXPECT_EQ(listNames(), (QStringList{"apple", "Banana", "cherry"}));
    EXPECT_EQ(w->lvwDB->header()->sortIndicatorSection(), 0);
    EXPECT_EQ(w->lvwDB->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(CatalogueBrowser, ThePointerOverTheTreeIsTheDropTarget)
{
    show(kNested);
    QWidget *viewport = w->tvwDB->viewport();
    QTest::mouseMove(viewport, w->tvwDB->visualItemRect(treeRowOf("$.A.B")).center());
    // The drop row is the visible index under the pointer: B is 2, and empty space below the rows
    // is -1.
    EXPECT_EQ(Module1::gDropRow, 2);
    QTest::mouseMove(viewport, QPoint(5, viewport->height() - 2));
    EXPECT_EQ(Module1::gDropRow, -1);
    QTest::mouseMove(viewport, w->tvwDB->visualItemRect(treeRowOf("$.Z")).center());
    EXPECT_EQ(Module1::gDropRow, 4);
    // Releasing the button clears the drop row.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Module1::gDropRow, -1);
}

TEST_F(CatalogueBrowser, SelectAllSelectsEveryRowAndFocusesTheFirst)
{
    show("$.EMPTY/\n");
    w->tvwDB_CellClick(1, 0, 0, 0);
    item("FileSelectAll")->trigger();
    // An empty list selects nothing and keeps no focused row.
    EXPECT_EQ(Module1::mSelectedItem, -1);

    show("$.A 0 0 1\n$.B 0 0 1\n$.C 0 0 1\n$.D 0 0 1\n$.E 0 0 1\n");
    clickList(listRowNamed("C"));
    item("FileSelectAll")->trigger();
    EXPECT_EQ(w->lvwDB->selectedItems().size(), 5);
    // All five rows are selected, and focus moves from C (index 2) to the first row.
    EXPECT_EQ(Module1::mSelectedItem, 0);
}

TEST_F(CatalogueBrowser, TheRefreshRebuildsTheTreeOnlyWhenAnImportMadeDirectories)
{
    show(kNested);
    clickTree(treeRowOf("$.Z"));
    TestSupport::addEntries("$.Z.MORE 0 0 10\n");
    w->tmrRefresh_Action();
    // Without gRebuildTree the refresh only relists the chosen directory, so Z stays row 4.
    EXPECT_EQ(listNames(), (QStringList{"MORE", "ONLY"}));
    EXPECT_EQ(Module1::gSelectedNode, 4);

    TestSupport::addEntries("$.Z.SUB/\n");
    Module1::gRebuildTree = true;
    // With the flag set, the refresh clears it, rebuilds the tree, chooses the root again and
    // lists the root.
    w->tmrRefresh_Action();
    EXPECT_FALSE(Module1::gRebuildTree);
    EXPECT_EQ(Module1::mSelectedNode, 2);
    EXPECT_EQ(CatalogueView::treeLines(w->tvwDB), CatalogueView::expectedTreeLines());
    EXPECT_EQ(listNames(), (QStringList{"A", "Z"}));
}

TEST_F(CatalogueBrowser, EscapeInAnEditedCellEndsTheEdit)
{
    Module1::gDone = false;
    // Neither Return nor an ordinary key sets gDone; each handler returns false every time.
    EXPECT_FALSE(w->lvwDB_CellKeyDown(0, 0, QStringLiteral("\r")));
    EXPECT_FALSE(w->tvwDB_CellKeyDown(0, 0, QStringLiteral("A")));
    EXPECT_FALSE(Module1::gDone);
    // Character 27, Escape, sets gDone in either view.
    EXPECT_FALSE(w->lvwDB_CellKeyDown(0, 0, QString(QChar(27))));
    EXPECT_TRUE(Module1::gDone);
    Module1::gDone = false;
    EXPECT_FALSE(w->tvwDB_CellKeyDown(0, 0, QString(QChar(27))));
    EXPECT_TRUE(Module1::gDone);
}

TEST_F(CatalogueBrowser, ADirectoryMovedByCompactionIsFoundAgainByItsPath)
{
    show(R"(
        $.BIG 0 0 8000
        $.D/
        $.D.E/
        $.D.E.F 0 0 10
    )");
    const int32_t before = TestSupport::directorySector("$.D.E");
    const std::optional<std::vector<std::string>> path = Catalogue::directoryPath(before);
    ASSERT_EQ(path, (std::vector<std::string>{"D", "E"}));
    // Deleting the large file frees space ahead of D, so compaction has to move D.E to a new
    // sector.
    ASSERT_EQ(Module2::DeleteFile(2, "BIG", false, false), Engine::Outcome::Done);
    Module6::Compact();
    const int32_t after = Catalogue::directoryAtPath(*path);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, TestSupport::directorySector("$.D.E"));
    EXPECT_EQ(Catalogue::directoryAtPath({"D", "X"}), -1);
    // Lookup ignores case, so "d" finds D.
    EXPECT_EQ(Catalogue::directoryAtPath({"d"}), TestSupport::directorySector("$.D"));

    w->RebuildTree();
    w->showDirectory(after);
    EXPECT_EQ(selectedTreeSectors(), QStringList{QString::number(after)});
    // After compaction the rows are $, D and E, so E is row 2 once showDirectory selects it.
    EXPECT_EQ(Module1::gSelectedNode, 2);
    EXPECT_EQ(listNames(), QStringList{"F"});
}

} // namespace
