// The view commands: each opens a new view window on the selection.

#include "mainwindow/frmmain.h"
#include "mainwindow/state.h"
#include "viewers/frmview.h"

namespace
{
// The focused row's cells and the listed directory, as the view reads them.
ViewSelection currentSelection(const frmMain &window)
{
    // The row is not checked here. The directory and free-space commands reach this with whatever
    // mSelectedItem holds, -1 included.
    const int row = Module1::mSelectedItem;
    ViewSelection selection;
    selection.name = window.fileListCell(row, 0);
    selection.attributes = window.fileListCell(row, 1);
    selection.load = window.fileListCell(row, 3);
    selection.exec = window.fileListCell(row, 4);
    selection.length = window.fileListCell(row, 5);
    selection.sector = window.fileListCell(row, 6);
    // The listed directory is taken from mSelectedNode at the moment of the command, for row views
    // as well as directory views.
    selection.listedDirectory = Module1::mSelectedNode;
    return selection;
}

// The main window keeps nothing of the window it opens: the view lives until the user closes it.
void openView(const frmMain &window, ViewMode mode)
{
    // The view has no parent, so it is a top-level window of its own. Tag and Selection are set
    // before it is shown and filled.
    auto *view = new frmView;
    view->Tag = mode;
    view->Selection = currentSelection(window);
    view->show();
    view->Show_File();
}

void openRowView(const frmMain &window, ViewMode mode)
{
    // With no focused file-list row (-1), a row command does nothing.
    if (Module1::mSelectedItem >= 0)
        openView(window, mode);
}

void openDirectoryView(const frmMain &window, ViewMode mode)
{
    // A negative mSelectedNode means no listed directory, and then no directory view opens.
    if (Module1::mSelectedNode >= 0)
        openView(window, mode);
}
} // namespace

bool frmMain::FileViewAsText_Action()
{
    openRowView(*this, ViewText);
    return false;
}
bool frmMain::FileViewAsHex_Action()
{
    openRowView(*this, ViewHex);
    return false;
}
bool frmMain::FileViewAsBasic_Action()
{
    openRowView(*this, ViewBasic);
    return false;
}
bool frmMain::FileViewAsWordwise_Action()
{
    openRowView(*this, ViewWordwise);
    return false;
}
bool frmMain::FileDisassembleFile_Action()
{
    openRowView(*this, ViewDisassembly);
    return false;
}
bool frmMain::DiscViewFreeSpaceMap_Action()
{
    // The free-space map opens without checking either the focused row or the listed directory.
    openView(*this, ViewSpaceMap);
    return false;
}
bool frmMain::FileViewAsCAT_Action()
{
    openRowView(*this, ViewFileCAT);
    return false;
}
bool frmMain::FileViewAsCATALL_Action()
{
    openRowView(*this, ViewFileCATALL);
    return false;
}
bool frmMain::FileViewAsEX_Action()
{
    openRowView(*this, ViewFileEX);
    return false;
}
bool frmMain::FileViewAsEXALL_Action()
{
    openRowView(*this, ViewFileEXALL);
    return false;
}
bool frmMain::DirectoryViewAsCAT_Action()
{
    openDirectoryView(*this, ViewDirectoryCAT);
    return false;
}
bool frmMain::DirectoryViewAsCATALL_Action()
{
    openDirectoryView(*this, ViewDirectoryCATALL);
    return false;
}
bool frmMain::DirectoryViewAsEX_Action()
{
    openDirectoryView(*this, ViewDirectoryEX);
    return false;
}
bool frmMain::DirectoryViewAsEXALL_Action()
{
    openDirectoryView(*this, ViewDirectoryEXALL);
    return false;
}
