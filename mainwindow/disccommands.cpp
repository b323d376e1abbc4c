// Opening, saving and creating disc images, and the save offer.

#include "mainwindow/frmmain.h"

#include "appshell/hostdialogs.h"
#include "appshell/uihooks.h"
#include "engine/engine.h"

#include <algorithm>
#include <cstring>

namespace fs = std::filesystem;

namespace
{

const QString kAnyFilter = QStringLiteral("Any (*)");

QString plainTitle()
{
    return QString::fromStdString(Module1::titleText(false));
}

// The New Disc Image command of that item name: a blank image of its geometry, after the save offer.
void newDiscImage(frmMain &window, const char *itemName)
{
    const std::vector<BlankDisc::Geometry> &table = BlankDisc::newDiscCommands();
    const auto row = std::find_if(table.begin(), table.end(), [itemName](const BlankDisc::Geometry &g) {
        return std::strcmp(g.itemName, itemName) == 0;
    });
    if (row == table.end())
        return;
    if (Module1::gDirty && !window.QuerySaveChanges())
        return;
    Module1::gsRoot = row->rootName;
    Module1::gsFile.reset();
    Module3::NewDisc(row->tracks, row->heads, row->sectorsPerTrack);
    window.RebuildTree();
}

} // namespace

bool frmMain::QuerySaveChanges()
{
    // No lets the caller go on, but the changes are still unsaved until something replaces the
    // image: a caller that then stops (a cancelled file dialog, a refused file) keeps them marked.
    if (!AppShell::askYesNo(QStringLiteral("Save your changes now ?"),
                            QStringLiteral("Changes will be lost")))
        return true;
    // The changes are kept until a save has succeeded; a cancelled or failed save stops the caller.
    return DiscSave(Module1::gsFile);
}

void frmMain::OpenDisc(const fs::path &file)
{
    const std::string name = file.filename().string();
    // A refused file leaves the open image, its name and its title as they were.
    if (ImageFile::load(file) == Engine::Outcome::Refused)
        return;
    Module1::gsRoot = name;
    Module1::gsFile = file;
    Module1::gDirty = false;
    RebuildTree();
}

bool frmMain::DiscSave(const std::optional<fs::path> &file)
{
    std::optional<fs::path> target = file;
    if (!target) {
        const fs::path suggested =
            Module1::gsFile ? Module1::gsFile->parent_path() / Module1::gsRoot : fs::path(Module1::gsRoot);
        target =
            HostDialogs::choose({HostDialogs::Kind::SaveFile, kAnyFilter, HostDialogs::toText(suggested)});
        if (!target)
            return false;
    }
    const std::string name = target->filename().string();
    // A failed write keeps the image bound to the file it came from.
    if (ImageFile::save(*target) == Engine::Outcome::Refused)
        return false;
    Module1::gsRoot = name;
    Module1::gsFile = *target;
    setWindowTitle(plainTitle());
    return true;
}

bool frmMain::DiscOpenDiscImage_Action()
{
    if (Module1::gDirty && !QuerySaveChanges())
        return false;
    const QString start = Module1::gsFile ? HostDialogs::toText(Module1::gsFile->parent_path()) : QString();
    if (const std::optional<fs::path> file =
            HostDialogs::choose({HostDialogs::Kind::OpenFile, HostDialogs::discImagesFilter(), start}))
        OpenDisc(*file);
    return false;
}

bool frmMain::DiscSaveDiscImage_Action()
{
    DiscSave(Module1::gsFile);
    return false;
}

bool frmMain::DiscSaveDiscImageAs_Action()
{
    DiscSave(std::nullopt);
    return false;
}

bool frmMain::NewDiscImageTrackDSD640Kadl_Action()
{
    newDiscImage(*this, "NewDiscImageTrackDSD640Kadl");
    return false;
}
bool frmMain::NewDiscImageTrackSSD320Kadf_Action()
{
    newDiscImage(*this, "NewDiscImageTrackSSD320Kadf");
    return false;
}
bool frmMain::NewDiscImageTrackSSD160Kadf_Action()
{
    newDiscImage(*this, "NewDiscImageTrackSSD160Kadf");
    return false;
}
bool frmMain::NewDiscImage1MBHardDisc_Action()
{
    newDiscImage(*this, "NewDiscImage1MBHardDisc");
    return false;
}
bool frmMain::NewDiscImage2MBHardDisc_Action()
{
    newDiscImage(*this, "NewDiscImage2MBHardDisc");
    return false;
}
bool frmMain::NewDiscImage4MBHardDisc_Action()
{
    newDiscImage(*this, "NewDiscImage4MBHardDisc");
    return false;
}
bool frmMain::NewDiscImage8MBHardDisc_Action()
{
    newDiscImage(*this, "NewDiscImage8MBHardDisc");
    return false;
}
bool frmMain::NewDiscImage16MBHardDisc_Action()
{
    newDiscImage(*this, "NewDiscImage16MBHardDisc");
    return false;
}
bool frmMain::NewDiscImage32MBHardDisc_Action()
{
    newDiscImage(*this, "NewDiscImage32MBHardDisc");
    return false;
}
bool frmMain::NewDiscImage64MBHardDisc_Action()
{
    newDiscImage(*this, "NewDiscImage64MBHardDisc");
    return false;
}
