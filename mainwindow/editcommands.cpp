// Catalogue edit and property commands, and the disc option check marks.

#include "mainwindow/frmmain.h"

bool frmMain::FileDeleteFile_Action()
{
    return false;
}
bool frmMain::FileRenameFile_Action()
{
    return false;
}
bool frmMain::DirectoryDeleteDirectory_Action()
{
    return false;
}
bool frmMain::DirectoryNewDirectory_Action()
{
    return false;
}
bool frmMain::DirectoryRenameDirectory_Action()
{
    return false;
}
bool frmMain::DirectorySetTitle_Action()
{
    return false;
}
bool frmMain::FileSetFileAddresses_Action()
{
    return false;
}
bool frmMain::FileSetFileAttributes_Action()
{
    return false;
}
bool frmMain::DiscSetBootOptions_Action()
{
    return false;
}
bool frmMain::DiscCompactDisc_Action()
{
    return false;
}

// A check item's mark is inverted by the item itself when it is chosen; the option is read where it acts.
bool frmMain::OptionsDeleteLockedFiles_Action()
{
    return false;
}
bool frmMain::OptionsDeleteNonEmptyDirectories_Action()
{
    return false;
}
bool frmMain::OptionsPadDiscImages_Action()
{
    return false;
}
