// The catalogue browser: filling the directory tree and the file list from the image, and their events.

#include "mainwindow/browser.h"

#include "mainwindow/frmmain.h"

#include "appshell/latin1text.h"
#include "appshell/mainmenu.h"
#include "engine/engine.h"
#include "mainwindow/dragdropview.h"
#include "mainwindow/state.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <unordered_set>

namespace
{
// The row pictures: an expandable tree row, a directory, a file.
QIcon OPEN()
{
    static const QIcon picture = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    return picture;
}
QIcon CLOSED()
{
    static const QIcon picture = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    return picture;
}
QIcon LEAF()
{
    static const QIcon picture = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return picture;
}

QString windowTitleFor(bool markUnsaved)
{
    return QString::fromStdString(Module1::titleText(markUnsaved));
}

QString latin1(const std::string &text)
{
    return Latin1Text::shown(text);
}

int32_t rowSector(const QTreeWidgetItem *row)
{
    return row->text(1).toInt();
}

// A file list row. Names sort as the catalogue orders them, without regard to case; the other
// columns are fixed-width texts and sort as they read.
class ListRow : public QTreeWidgetItem
{
public:
    explicit ListRow(const QStringList &cells) : QTreeWidgetItem(cells, QTreeWidgetItem::UserType) {}
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QString &a = text(column);
        const QString &b = other.text(column);
        if (column == 0)
            if (const int byCase = a.compare(b, Qt::CaseInsensitive); byCase != 0)
                return byCase < 0;
        return a < b;
    }
};

// One row per used entry of the directory, by the row contract; none without the marker.
QList<QTreeWidgetItem *> listRows(int32_t dir)
{
    QList<QTreeWidgetItem *> rows;
    if (!Catalogue::markerTest(dir))
        return rows;
    for (const Catalogue::Entry used : Catalogue::entries(dir)) {
        const int64_t entry = used.offset();
        const bool directory = used.isDirectory();
        QStringList cells{latin1(used.name()), latin1(Module4::FileAttr(entry)),
                          "(" + latin1(Module3::Get1Hex(entry + Catalogue::kSequence)) + ")"};
        if (directory)
            cells << latin1(Module3::Get3Hex(entry + Catalogue::kStart)) << QString() << QString()
                  << QString();
        else
            cells << latin1(Module3::Get4Hex(entry + Catalogue::kLoad))
                  << latin1(Module3::Get4Hex(entry + Catalogue::kExec))
                  << latin1(Module3::Get4Hex(entry + Catalogue::kLength))
                  << latin1(Module3::Get3Hex(entry + Catalogue::kStart));
        auto *row = new ListRow(cells);
        row->setIcon(0, directory ? CLOSED() : LEAF());
        rows << row;
    }
    return rows;
}

// A tree row for the directory at sector under the directory at parent.
QTreeWidgetItem *treeRowFor(const QString &name, int32_t sector, int32_t parent)
{
    return new QTreeWidgetItem({name, QString::number(sector), QString::number(parent)});
}

void markExpandable(QTreeWidgetItem *row, bool expandable)
{
    row->setIcon(0, expandable ? OPEN() : CLOSED());
    row->setChildIndicatorPolicy(expandable ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

int depthOf(const QTreeWidgetItem *row)
{
    int depth = 0;
    for (const QTreeWidgetItem *up = row->parent(); up; up = up->parent())
        ++depth;
    return depth;
}

// Fills the subtree below top: the sub-directories of each directory in catalogue order, those with
// sub-directories of their own filled in turn. The walk enters each directory once (seen holds those
// already in the tree) and no deeper than the walk's limit, so a damaged catalogue that points back at
// an ancestor cannot nest for ever; a directory met again shows as a plain row.
void fillSubtree(QTreeWidgetItem *top, std::unordered_set<int32_t> seen)
{
    // Each directory's rows are gathered while its entries are read and added when it is left.
    struct Level {
        QTreeWidgetItem *row;
        QList<QTreeWidgetItem *> children;
    };
    std::vector<Level> levels;
    QTreeWidgetItem *last = top;
    Catalogue::Walk fill;
    fill.top = rowSector(top);
    fill.depth = depthOf(top);
    fill.seen = std::move(seen);
    fill.entry = [&](const Catalogue::Entry &entry, const Catalogue::Place &) {
        if (entry.isDirectory()) {
            last = treeRowFor(latin1(entry.name()), entry.child(), entry.dir);
            levels.back().children << last;
        }
        return Catalogue::Step::Go;
    };
    fill.enter = [&](const Catalogue::Place &place) {
        if (!place.trail.empty()) {
            const bool expandable = Module6::DirectoryContainsDirectories(place.sector);
            markExpandable(last, expandable);
            if (!expandable)
                return Catalogue::Step::SkipSubtree;
        }
        levels.push_back({last, {}});
        return Catalogue::Step::Go;
    };
    fill.leave = [&](const Catalogue::Place &) {
        levels.back().row->addChildren(levels.back().children);
        levels.pop_back();
    };
    fill.skip = [&](const Catalogue::Place &place, Catalogue::Skip) {
        if (!place.trail.empty())
            markExpandable(last, false);
        return Catalogue::Step::Go;
    };
    Catalogue::walk(fill);
}

// Watches the pointer over the tree for the drop target: plain moves and moves during a drag.
class TreePointer : public QObject
{
public:
    explicit TreePointer(frmMain *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject * /*watched*/, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            m_window->tvwDB_MouseMove(at.x(), at.y());
            break;
        }
        case QEvent::DragMove: {
            const QPoint at = static_cast<QDragMoveEvent *>(event)->position().toPoint();
            m_window->tvwDB_MouseMove(at.x(), at.y());
            break;
        }
        case QEvent::MouseButtonRelease: {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            m_window->tvwDB_MouseUp(at.x(), at.y());
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    frmMain *m_window;
};
} // namespace

int32_t Browser::rowOf(QTreeWidget *view, const QTreeWidgetItem *item)
{
    int32_t row = 0;
    for (QTreeWidgetItemIterator it(view); *it; ++it, ++row)
        if (*it == item)
            return row;
    return -1;
}

int32_t frmMain::treeRow(const QTreeWidgetItem *item) const
{
    return Browser::rowOf(tvwDB, item);
}

QTreeWidgetItem *frmMain::treeItem(int32_t row) const
{
    if (row < 0)
        return nullptr;
    for (QTreeWidgetItemIterator it(tvwDB); *it; ++it, --row)
        if (row == 0)
            return *it;
    return nullptr;
}

QTreeWidgetItem *frmMain::treeItemOfSector(int32_t sector) const
{
    const QString text = QString::number(sector);
    for (QTreeWidgetItemIterator it(tvwDB); *it; ++it)
        if ((*it)->text(1) == text)
            return *it;
    return nullptr;
}

QTreeWidgetItem *frmMain::selectedDirectoryItem()
{
    QTreeWidgetItem *item = treeItemOfSector(Module1::mSelectedNode);
    Module1::gSelectedNode = item ? treeRow(item) : -1;
    return item;
}

void frmMain::highlightTreeRow(QTreeWidgetItem *item)
{
    tvwDB->clearSelection();
    tvwDB->setCurrentItem(item);
    item->setSelected(true);
    tvwDB->scrollToItem(item);
}

void frmMain::showDirectory(int32_t sector)
{
    Module1::mSelectedNode = sector;
    tvwDB->clearSelection();
    if (QTreeWidgetItem *item = selectedDirectoryItem())
        highlightTreeRow(item);
    GetRootTitles();
}

void frmMain::RebuildTree()
{
    Module1::gRebuildTree = false;
    MakeRootColumns();
    setWindowTitle(windowTitleFor(true));
    Module1::setBusy(true);
    QTreeWidgetItem *root = nullptr;
    {
        // The whole tree is built and opened at once, without a redraw or an expand event per row.
        const QSignalBlocker quiet(tvwDB);
        tvwDB->setUpdatesEnabled(false);
        tvwDB->clear();
        tvwDB->setColumnCount(3);
        tvwDB->setColumnHidden(1, true);
        tvwDB->setColumnHidden(2, true);
        root = treeRowFor(latin1(Module2::GetDirName(Catalogue::kRootSector)), Catalogue::kRootSector, -1);
        tvwDB->addTopLevelItem(root);
        const bool expandable = Module6::DirectoryContainsDirectories(Catalogue::kRootSector);
        markExpandable(root, expandable);
        if (expandable) {
            fillSubtree(root, {});
            tvwDB->expandAll();
        }
        tvwDB->setUpdatesEnabled(true);
    }
    Module1::setBusy(false);
    Module3::ShowFree();
    Module1::mSelectedNode = Catalogue::kRootSector;
    Module1::gSelectedNode = 0;
    tvwDB->setCurrentItem(root);
    GetRootTitles();
}

void frmMain::MakeRootColumns()
{
    static const int kPercent[] = {25, 8, 7, 15, 15, 15, 15};
    lvwDB->setColumnCount(7);
    lvwDB->setHeaderLabels({QStringLiteral("FileName"), QStringLiteral("Attr"), QStringLiteral("Seq"),
                            QStringLiteral("Load"), QStringLiteral("Exec"), QStringLiteral("Size"),
                            QStringLiteral("Sector")});
    const int width = lvwDB->viewport()->width();
    for (int column = 0; column < 7; ++column)
        lvwDB->setColumnWidth(column, width * kPercent[column] / 100);
    lvwDB->setSortingEnabled(true);
    lvwDB->sortByColumn(0, Qt::AscendingOrder);
}

void frmMain::GetRootTitles()
{
    Module1::setBusy(true);
    setWindowTitle(windowTitleFor(false));
    Module1::mSelectedItem = -1;
    // Rows go in unsorted and are sorted once, by the column and direction the user last chose.
    const int sortColumn = lvwDB->header()->sortIndicatorSection();
    const Qt::SortOrder sortOrder = lvwDB->header()->sortIndicatorOrder();
    lvwDB->setUpdatesEnabled(false);
    lvwDB->setSortingEnabled(false);
    lvwDB->clear();
    lvwDB->addTopLevelItems(listRows(Module1::mSelectedNode));
    Module3::ShowFree();
    lvwDB->sortByColumn(sortColumn, sortOrder);
    lvwDB->setSortingEnabled(true);
    if (QTreeWidgetItem *first = lvwDB->topLevelItem(0)) {
        lvwDB->setCurrentItem(first);
        Module1::mSelectedItem = 0;
    }
    lvwDB->setUpdatesEnabled(true);
    Module1::setBusy(false);
    refreshMenuEnabling();
}

bool frmMain::tvwDB_CellClick(int32_t row, int32_t column, int32_t /*x*/, int32_t /*y*/)
{
    const QTreeWidgetItem *item = treeItem(row);
    if (column == 0 && item) {
        Module1::gSelectedNode = row;
        Module1::mSelectedNode = rowSector(item);
        GetRootTitles();
    }
    return false;
}

void frmMain::tvwDB_ExpandRow(int32_t row)
{
    QTreeWidgetItem *item = treeItem(row);
    if (!item)
        return;
    // An expanded row reads its directory afresh; its whole subtree opens with it.
    const QSignalBlocker quiet(tvwDB);
    qDeleteAll(item->takeChildren());
    std::unordered_set<int32_t> inTree;
    for (QTreeWidgetItemIterator it(tvwDB); *it; ++it)
        inTree.insert(rowSector(*it));
    fillSubtree(item, std::move(inTree));
    tvwDB->expandRecursively(tvwDB->indexFromItem(item));
    selectedDirectoryItem();
}

void frmMain::tvwDB_Open()
{
    // Collapsing a row removes the rows beneath it; expanding it again reads them from the image.
    connect(tvwDB, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        qDeleteAll(item->takeChildren());
        selectedDirectoryItem();
    });
    // Directories dragged from the tree onto another of its rows are copied there.
    if (auto *view = qobject_cast<DragDropView *>(tvwDB))
        view->acceptHostItems(true);
    tvwDB->viewport()->setMouseTracking(true);
    tvwDB->viewport()->installEventFilter(new TreePointer(this));
}

void frmMain::tvwDB_MouseMove(int32_t x, int32_t y)
{
    const QTreeWidgetItem *item = tvwDB->itemAt(QPoint(x, y));
    Module1::gDropRow = item ? treeRow(item) : -1;
}

void frmMain::tvwDB_MouseUp(int32_t /*x*/, int32_t /*y*/)
{
    Module1::gDropRow = -1;
}

bool frmMain::tvwDB_MouseDown(int32_t x, int32_t y)
{
    // The Directory menu acts on the chosen directory, so the row clicked is chosen first, as a
    // left click would choose it; on empty space the choice stays and its row is highlighted again.
    if (QTreeWidgetItem *item = tvwDB->itemAt(QPoint(x, y))) {
        tvwDB_CellClick(treeRow(item), 0, x, y);
        highlightTreeRow(item);
    } else if (QTreeWidgetItem *chosen = selectedDirectoryItem()) {
        highlightTreeRow(chosen);
    }
    DirectoryMenu()->popup(tvwDB->viewport()->mapToGlobal(QPoint(x, y)));
    return false;
}

bool frmMain::tvwDB_CellKeyDown(int32_t /*row*/, int32_t /*column*/, const QString &key)
{
    if (key == QChar(27))
        Module1::gDone = true;
    return false;
}

bool frmMain::lvwDB_CellClick(int32_t row, int32_t /*column*/, int32_t /*x*/, int32_t /*y*/)
{
    Module1::mSelectedItem = row;
    return false;
}

bool frmMain::lvwDB_CellKeyDown(int32_t /*row*/, int32_t /*column*/, const QString &key)
{
    if (key == QChar(27))
        Module1::gDone = true;
    return false;
}

void frmMain::lvwDB_Open()
{
    if (auto *view = qobject_cast<DragDropView *>(lvwDB))
        view->acceptHostItems(false);
    // A click on a heading re-sorts the rows: the focused row stays on the entry it was on.
    auto focused = std::make_shared<QTreeWidgetItem *>(nullptr);
    connect(lvwDB->model(), &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this, focused] { *focused = lvwDB->topLevelItem(Module1::mSelectedItem); });
    connect(lvwDB->model(), &QAbstractItemModel::layoutChanged, this, [this, focused] {
        if (*focused)
            Module1::mSelectedItem = lvwDB->indexOfTopLevelItem(*focused);
        *focused = nullptr;
    });
}

void frmMain::lvwDB_DoubleClick()
{
    const QTreeWidgetItem *row = lvwDB->topLevelItem(Module1::mSelectedItem);
    if (!row || !row->text(1).contains(QLatin1Char('D')))
        return;
    if (const std::optional<uint32_t> sector = Latin1Text::hexCell(row->text(3)))
        showDirectory(static_cast<int32_t>(*sector));
}

bool frmMain::lvwDB_MouseDown(int32_t x, int32_t y)
{
    // The File menu acts on the focused row: the row clicked becomes it, as a left click makes it.
    if (QTreeWidgetItem *item = lvwDB->itemAt(QPoint(x, y))) {
        lvwDB_CellClick(lvwDB->indexOfTopLevelItem(item), 0, x, y);
        refreshMenuEnabling();
    }
    FileMenu()->popup(lvwDB->viewport()->mapToGlobal(QPoint(x, y)));
    return false;
}

void frmMain::tmrRefresh_Action()
{
    if (Module1::gRebuildTree)
        RebuildTree();
    GetRootTitles();
}

bool frmMain::FileSelectAll_Action()
{
    if (lvwDB->topLevelItemCount() == 0)
        return false;
    lvwDB->selectAll();
    Module1::mSelectedItem = 0;
    lvwDB->setFocus();
    refreshMenuEnabling();
    return false;
}
