// Receiving and sending disc and data images, and the transfer options.

#include "mainwindow/frmmain.h"

bool frmMain::ReceiveDiscImageDrive0_Action()
{
    return false;
}
bool frmMain::ReceiveDiscImageDrive1_Action()
{
    return false;
}
bool frmMain::ReceiveDiscImageDrive4_Action()
{
    return false;
}
bool frmMain::ReceiveDiscImageDrive5_Action()
{
    return false;
}
bool frmMain::ReceiveDataImageDrive0_Action()
{
    return false;
}
bool frmMain::ReceiveDataImageDrive1_Action()
{
    return false;
}
bool frmMain::ReceiveDataImageDrive4_Action()
{
    return false;
}
bool frmMain::ReceiveDataImageDrive5_Action()
{
    return false;
}
bool frmMain::SendDiscImageDrive0_Action()
{
    return false;
}
bool frmMain::SendDiscImageDrive1_Action()
{
    return false;
}
bool frmMain::SendDiscImageDrive4_Action()
{
    return false;
}
bool frmMain::SendDiscImageDrive5_Action()
{
    return false;
}
bool frmMain::SendDataImageDrive0_Action()
{
    return false;
}
bool frmMain::SendDataImageDrive1_Action()
{
    return false;
}
bool frmMain::SendDataImageDrive4_Action()
{
    return false;
}
bool frmMain::SendDataImageDrive5_Action()
{
    return false;
}

// A check item's mark is inverted by the item itself when it is chosen; the option is read where it acts.
bool frmMain::QuorrelCheckBeforeTransfer_Action()
{
    return false;
}
bool frmMain::OptionsPlayWave_Action()
{
    return false;
}
bool frmMain::OptionsAutoLoad_Action()
{
    return false;
}
