// The catalogue browser: filling the directory tree and the file list from the image, and their events.

#include "mainwindow/frmmain.h"

#include "appshell/mainmenu.h"
#include "engine/engine.h"
#include "mainwindow/state.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace
{
// The row pictures: an expandable tree row, a directory, a file.
QIcon OPEN()
{
    return QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
}
QIcon CLOSED()
{
    return QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
}
QIcon LEAF()
{
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

QString windowTitleFor()
{
    return QStringLiteral("Tavisk - ") + QString::fromStdString(Module1::gsRoot);
}
} // namespace

int32_t frmMain::treeRow(const QTreeWidgetItem *item) const
{
    int32_t row = 0;
    for (QTreeWidgetItemIterator it(tvwDB); *it; ++it, ++row)
        if (*it == item)
            return row;
    return -1;
}

QTreeWidgetItem *frmMain::treeItem(int32_t row) const
{
    for (QTreeWidgetItemIterator it(tvwDB); *it; ++it, --row)
        if (row == 0)
            return *it;
    return nullptr;
}

void frmMain::RebuildTree()
{
    Module1::gRebuildTree = false;
    Module1::setBusy(true);
    MakeRootColumns();
    setWindowTitle(windowTitleFor() + (Module1::gDirty ? QStringLiteral("*") : QString()));
    tvwDB->clear();
    tvwDB->setColumnCount(3);
    tvwDB->setColumnHidden(1, true);
    tvwDB->setColumnHidden(2, true);
    auto *root = new QTreeWidgetItem(tvwDB, {QString::fromLatin1(Module2::GetDirName(Catalogue::kRootSector)),
                                             QString::number(Catalogue::kRootSector), QStringLiteral("-1")});
    if (Module6::DirectoryContainsDirectories(Catalogue::kRootSector)) {
        root->setIcon(0, OPEN());
        root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        root->setExpanded(true);
    } else {
        root->setIcon(0, CLOSED());
    }
    Module3::ShowFree();
    Module1::mSelectedNode = Catalogue::kRootSector;
    Module1::gSelectedNode = 0;
    tvwDB->setCurrentItem(root);
    GetRootTitles();
    Module1::setBusy(false);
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
    setWindowTitle(windowTitleFor());
    Module1::mSelectedItem = -1;
    lvwDB->setSortingEnabled(false);
    lvwDB->clear();
    const int32_t dir = Module1::mSelectedNode;
    if (Catalogue::markerTest(dir)) {
        for (int slot = 0; slot < Catalogue::kSlots && !Catalogue::unusedSlot(dir, slot); ++slot) {
            const int64_t entry = Catalogue::entryOffset(dir, slot);
            const bool directory = Catalogue::hasAttribute(entry, Catalogue::kDirectory);
            QStringList cells{QString::fromLatin1(Module2::GetName(dir, slot)),
                              QString::fromLatin1(Module4::FileAttr(entry)),
                              "(" + QString::fromLatin1(Module3::Get1Hex(entry + Catalogue::kSequence)) +
                                  ")"};
            if (directory) {
                cells << QString::fromLatin1(Module3::Get3Hex(entry + Catalogue::kStart)) << QString()
                      << QString() << QString();
            } else {
                cells << QString::fromLatin1(Module3::Get4Hex(entry + Catalogue::kLoad))
                      << QString::fromLatin1(Module3::Get4Hex(entry + Catalogue::kExec))
                      << QString::fromLatin1(Module3::Get4Hex(entry + Catalogue::kLength))
                      << QString::fromLatin1(Module3::Get3Hex(entry + Catalogue::kStart));
            }
            auto *row = new QTreeWidgetItem(lvwDB, cells);
            row->setIcon(0, directory ? CLOSED() : LEAF());
        }
    }
    Module3::ShowFree();
    lvwDB->setSortingEnabled(true);
    lvwDB->sortByColumn(0, Qt::AscendingOrder);
    if (lvwDB->topLevelItemCount() > 0) {
        lvwDB->setCurrentItem(lvwDB->topLevelItem(0));
        Module1::mSelectedItem = 0;
    }
    Module1::setBusy(false);
    refreshMenuEnabling();
}

bool frmMain::tvwDB_CellClick(int32_t row, int32_t column, int32_t /*x*/, int32_t /*y*/)
{
    const QTreeWidgetItem *item = treeItem(row);
    if (column == 0 && item) {
        Module1::gSelectedNode = row;
        Module1::mSelectedNode = item->text(1).toInt();
        GetRootTitles();
    }
    return false;
}

bool frmMain::lvwDB_CellClick(int32_t row, int32_t /*column*/, int32_t /*x*/, int32_t /*y*/)
{
    Module1::mSelectedItem = row;
    return false;
}

bool frmMain::tvwDB_MouseDown(int32_t x, int32_t y)
{
    DirectoryMenu()->popup(tvwDB->viewport()->mapToGlobal(QPoint(x, y)));
    return false;
}

bool frmMain::lvwDB_MouseDown(int32_t x, int32_t y)
{
    FileMenu()->popup(lvwDB->viewport()->mapToGlobal(QPoint(x, y)));
    return false;
}

bool frmMain::tvwDB_CellKeyDown(int32_t /*row*/, int32_t /*column*/, const QString &key)
{
    if (key == QChar(27))
        Module1::gDone = true;
    return false;
}

bool frmMain::lvwDB_CellKeyDown(int32_t /*row*/, int32_t /*column*/, const QString &key)
{
    if (key == QChar(27))
        Module1::gDone = true;
    return false;
}

// Filled in with the directory tree's expansion, in-place renaming, double-click and refresh.
void frmMain::tvwDB_ExpandRow(int32_t /*row*/) {}
void frmMain::tvwDB_Open() {}
void frmMain::tvwDB_CellAction(int32_t /*row*/, int32_t /*column*/) {}
void frmMain::tvwDB_MouseMove(int32_t /*x*/, int32_t /*y*/) {}
void frmMain::tvwDB_MouseUp(int32_t /*x*/, int32_t /*y*/) {}
void frmMain::lvwDB_CellAction(int32_t /*row*/, int32_t /*column*/) {}
void frmMain::lvwDB_Open() {}
void frmMain::lvwDB_DoubleClick() {}
void frmMain::tmrRefresh_Action() {}
bool frmMain::FileSelectAll_Action()
{
    return false;
}
