// Receiving and sending disc and data images, and the transfer options.

#include "mainwindow/frmmain.h"

#include "appshell/mainmenu.h"
#include "engine/image.h"
#include "seriallink/seriallink.h"
#include "seriallink/transfers.h"

#include <QAction>

#include <system_error>

namespace fs = std::filesystem;

namespace
{

bool autoLoad()
{
    const frmMainMenu *bar = frmMainMenu::existing();
    const QAction *item = bar ? bar->Child("OptionsMenu", "OptionsAutoLoad") : nullptr;
    return item && item->isChecked();
}

bool sameFile(const std::optional<fs::path> &a, const fs::path &b)
{
    std::error_code ec;
    return a && fs::equivalent(*a, b, ec);
}

bool hasSerialPort()
{
    const SerialLink &link = SerialLink::current();
    if (link.hasSerialPort())
        return true;
    link.showMessage("No Serial Ports Found On System", QString());
    return false;
}

// The receive commands: the disc of a drive into an image file, opened afterwards with Auto Load.
void receiveImage(frmMain &window, int32_t drive, int32_t mode)
{
    if (!hasSerialPort())
        return;
    fs::path file;
    if (Module8::RX_DISC(drive, mode, file) == Engine::Outcome::Refused || !autoLoad())
        return;
    if (Module1::gDirty) {
        // The received file may be the one the open image came from: saving there would
        // overwrite what just arrived, so a Yes then asks where to save instead.
        const std::optional<fs::path> bound = Module1::gsFile;
        if (sameFile(bound, file))
            Module1::gsFile.reset();
        if (!window.QuerySaveChanges()) {
            Module1::gsFile = bound;
            return;
        }
    }
    window.OpenDisc(file);
}

void sendImage(int32_t drive, int32_t mode)
{
    if (hasSerialPort())
        Module9::TX_DISC(drive, mode);
}

} // namespace

bool frmMain::ReceiveDiscImageDrive0_Action()
{
    receiveImage(*this, 0, Module8::kDiscImage);
    return false;
}
bool frmMain::ReceiveDiscImageDrive1_Action()
{
    receiveImage(*this, 1, Module8::kDiscImage);
    return false;
}
bool frmMain::ReceiveDiscImageDrive4_Action()
{
    receiveImage(*this, 4, Module8::kDiscImage);
    return false;
}
bool frmMain::ReceiveDiscImageDrive5_Action()
{
    receiveImage(*this, 5, Module8::kDiscImage);
    return false;
}
bool frmMain::ReceiveDataImageDrive0_Action()
{
    receiveImage(*this, 0, Module8::kDataImage);
    return false;
}
bool frmMain::ReceiveDataImageDrive1_Action()
{
    receiveImage(*this, 1, Module8::kDataImage);
    return false;
}
bool frmMain::ReceiveDataImageDrive4_Action()
{
    receiveImage(*this, 4, Module8::kDataImage);
    return false;
}
bool frmMain::ReceiveDataImageDrive5_Action()
{
    receiveImage(*this, 5, Module8::kDataImage);
    return false;
}
bool frmMain::SendDiscImageDrive0_Action()
{
    sendImage(0, Module8::kDiscImage);
    return false;
}
bool frmMain::SendDiscImageDrive1_Action()
{
    sendImage(1, Module8::kDiscImage);
    return false;
}
bool frmMain::SendDiscImageDrive4_Action()
{
    sendImage(4, Module8::kDiscImage);
    return false;
}
bool frmMain::SendDiscImageDrive5_Action()
{
    sendImage(5, Module8::kDiscImage);
    return false;
}
bool frmMain::SendDataImageDrive0_Action()
{
    sendImage(0, Module8::kDataImage);
    return false;
}
bool frmMain::SendDataImageDrive1_Action()
{
    sendImage(1, Module8::kDataImage);
    return false;
}
bool frmMain::SendDataImageDrive4_Action()
{
    sendImage(4, Module8::kDataImage);
    return false;
}
bool frmMain::SendDataImageDrive5_Action()
{
    sendImage(5, Module8::kDataImage);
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
