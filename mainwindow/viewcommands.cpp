// The view commands: each opens a view window on the selection.

#include "mainwindow/frmmain.h"

bool frmMain::FileViewAsText_Action()
{
    return false;
}
bool frmMain::FileViewAsHex_Action()
{
    return false;
}
bool frmMain::FileViewAsBasic_Action()
{
    return false;
}
bool frmMain::FileViewAsWordwise_Action()
{
    return false;
}
bool frmMain::FileDisassembleFile_Action()
{
    return false;
}
bool frmMain::DiscViewFreeSpaceMap_Action()
{
    return false;
}
bool frmMain::FileViewAsCAT_Action()
{
    return false;
}
bool frmMain::FileViewAsCATALL_Action()
{
    return false;
}
bool frmMain::FileViewAsEX_Action()
{
    return false;
}
bool frmMain::FileViewAsEXALL_Action()
{
    return false;
}
bool frmMain::DirectoryViewAsCAT_Action()
{
    return false;
}
bool frmMain::DirectoryViewAsCATALL_Action()
{
    return false;
}
bool frmMain::DirectoryViewAsEX_Action()
{
    return false;
}
bool frmMain::DirectoryViewAsEXALL_Action()
{
    return false;
}
