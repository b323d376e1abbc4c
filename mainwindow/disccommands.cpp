// Opening, saving and creating disc images, and the save offer.

#include "mainwindow/frmmain.h"

#include "appshell/uihooks.h"
#include "engine/engine.h"

void frmMain::QuerySaveChanges()
{
    // The flag clears before the question, so a caller never asks twice and always goes on.
    Module1::gDirty = false;
    if (AppShell::askYesNo(QStringLiteral("Save your changes now ?"), QStringLiteral("Changes will be lost")))
        DiscSave(Module1::gsFile);
}

// The commands below are filled in with the open and save work.
void frmMain::OpenDisc(const std::filesystem::path & /*file*/) {}
void frmMain::DiscSave(const std::optional<std::filesystem::path> & /*file*/) {}

bool frmMain::DiscOpenDiscImage_Action()
{
    return false;
}
bool frmMain::DiscSaveDiscImage_Action()
{
    return false;
}
bool frmMain::DiscSaveDiscImageAs_Action()
{
    return false;
}
bool frmMain::NewDiscImageTrackDSD640Kadl_Action()
{
    return false;
}
bool frmMain::NewDiscImageTrackSSD320Kadf_Action()
{
    return false;
}
bool frmMain::NewDiscImageTrackSSD160Kadf_Action()
{
    return false;
}
bool frmMain::NewDiscImage1MBHardDisc_Action()
{
    return false;
}
bool frmMain::NewDiscImage2MBHardDisc_Action()
{
    return false;
}
bool frmMain::NewDiscImage4MBHardDisc_Action()
{
    return false;
}
bool frmMain::NewDiscImage8MBHardDisc_Action()
{
    return false;
}
bool frmMain::NewDiscImage16MBHardDisc_Action()
{
    return false;
}
bool frmMain::NewDiscImage32MBHardDisc_Action()
{
    return false;
}
bool frmMain::NewDiscImage64MBHardDisc_Action()
{
    return false;
}
