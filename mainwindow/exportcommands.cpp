// Export to host files with sidecars, dragging rows out and dropping host files in.

#include "mainwindow/frmmain.h"

bool frmMain::FileExportFile_Action()
{
    return false;
}
bool frmMain::DirectoryExportDirectory_Action()
{
    return false;
}

void frmMain::ListViewDrag(QMimeData * /*drag*/) {}
void frmMain::ExportDisc(const std::filesystem::path & /*folder*/, int32_t /*sector*/) {}
void frmMain::ExportFiles(const std::filesystem::path & /*folder*/, int32_t /*sector*/) {}

bool frmMain::tvwDB_DragRow(QMimeData * /*drag*/, int32_t /*row*/)
{
    return false;
}
bool frmMain::lvwDB_DragRow(QMimeData * /*drag*/, int32_t /*row*/)
{
    return false;
}
void frmMain::tvwDB_DropObject(const QMimeData * /*item*/, int32_t /*action*/) {}
void frmMain::lvwDB_DropObject(const QMimeData * /*item*/, int32_t /*action*/) {}
