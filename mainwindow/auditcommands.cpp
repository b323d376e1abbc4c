// The *EXALL audit of a folder of images.

#include "mainwindow/frmmain.h"

bool frmMain::DiscEXALLDrive_Action()
{
    return false;
}
void frmMain::AuditDirectories(frmProgress * /*progress*/, const std::filesystem::path & /*folder*/) {}
void frmMain::ShowExAll(int32_t /*sector*/, const QString & /*path*/) {}
void frmMain::ShowData(const QString & /*text*/) {}
void frmMain::ShowHeader(int32_t /*sector*/) {}
