// Catalogue edit and property commands, and the disc option check marks.

#include "mainwindow/frmmain.h"

#include "appshell/latin1text.h"
#include "engine/engine.h"
#include "mainwindow/editoptions.h"
#include "mainwindow/frmaddr.h"
#include "mainwindow/frmattr.h"
#include "mainwindow/frmboot.h"
#include "mainwindow/frmtitle.h"
#include "mainwindow/renaming.h"
#include "mainwindow/state.h"

#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <deque>

namespace
{

// The sectors of every tree row, followed through any compaction during an edit: when one of them
// moves the tree's hidden cells are stale and the tree must be built again.
class TreeSectors
{
public:
    explicit TreeSectors(QTreeWidget *tree)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const int32_t sector = (*it)->text(1).toInt();
            m_before.push_back(sector);
            m_tracked.emplace_back(sector);
        }
    }
    bool moved() const
    {
        for (size_t i = 0; i < m_before.size(); ++i)
            if (m_tracked[i].value() != m_before[i])
                return true;
        return false;
    }

private:
    std::vector<int32_t> m_before;
    std::deque<Compaction::TrackedSector> m_tracked;
};

// Shows a dialog modally and then releases it; the hand-over globals carry its outcome.
template <typename Dialog> int showModal(Dialog *dialog)
{
    QPointer<Dialog> guard(dialog);
    const int result = dialog->exec();
    delete guard.data();
    return result;
}

} // namespace

namespace
{

struct Deletion {
    bool directoryDeleted = false; // a directory row went in full
    bool partlyDeleted = false;    // a recursive deletion was refused after it may have removed some
    bool treeStale = false;        // a compaction moved a directory that has a tree row
    int32_t listed = 0;            // the listed directory's sector afterwards
};

// Deletes the list's selected rows in display order up to the first refusal. The listed directory is
// followed through any compaction the releases cause; the kind and sector of each entry come from the
// catalogue, not the row, and an entry the directory no longer holds counts as deleted.
Deletion deleteSelectedRows(const QTreeWidget *list, QTreeWidget *tree, int32_t dir, bool force,
                            bool recursive)
{
    Deletion result;
    Compaction::TrackedSector listed(dir);
    {
        const TreeSectors treeSectors(tree);
        {
            const Compaction::Deferral deferral;
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *row = list->topLevelItem(i);
                const std::string name = Latin1Text::bytes(row->text(0));
                const int32_t slot = row->isSelected() ? Module2::GetPos(listed.value(), name) : -1;
                if (slot < 0)
                    continue;
                const int64_t entry = Catalogue::entryOffset(listed.value(), slot);
                bool refused = false;
                if (!Catalogue::hasAttribute(entry, Catalogue::kDirectory)) {
                    refused =
                        Module2::DeleteFile(listed.value(), name, false, force) == Engine::Outcome::Refused;
                } else {
                    const auto sector = static_cast<int32_t>(Catalogue::childSector(entry));
                    refused = Module2::DeleteDirectory(listed.value(), sector, name, force, recursive) ==
                              Engine::Outcome::Refused;
                    result.directoryDeleted = result.directoryDeleted || !refused;
                    result.partlyDeleted = refused && recursive;
                }
                if (refused)
                    break;
            }
        }
        result.treeStale = treeSectors.moved();
    }
    result.listed = listed.value();
    return result;
}

} // namespace

bool frmMain::FileDeleteFile_Action()
{
    const bool force = EditOptions::deleteLocked();
    const bool recursive = EditOptions::deleteNonEmptyDirectories();
    const int32_t dir = Module1::mSelectedNode < 0 ? Catalogue::kRootSector : Module1::mSelectedNode;
    if (Module1::mSelectedItem < 0)
        return false;
    const Deletion done = deleteSelectedRows(lvwDB, tvwDB, dir, force, recursive);
    if (done.directoryDeleted) {
        RebuildTree();
        GetRootTitles();
    } else if (done.treeStale || done.partlyDeleted) {
        // Rows of directories that moved or went must not be edited through: the tree is built again
        // and the user stays in the directory they were in.
        RebuildTree();
        showDirectory(done.listed);
    } else {
        Module1::mSelectedNode = done.listed;
        GetRootTitles();
    }
    return false;
}

bool frmMain::FileRenameFile_Action()
{
    QTreeWidgetItem *row = Module1::mSelectedItem < 0 ? nullptr : lvwDB->topLevelItem(Module1::mSelectedItem);
    if (!row)
        return false;
    Renaming::editName(this, lvwDB, row, [this] { GetRootTitles(); });
    return false;
}

// The directory deleted is the listed one; its entry's name and parent are read from the disc
// through its sector, never from a tree row that may be stale.
bool frmMain::DirectoryDeleteDirectory_Action()
{
    const bool force = EditOptions::deleteLocked();
    const bool recursive = EditOptions::deleteNonEmptyDirectories();
    selectedDirectoryItem();
    if (Module1::gSelectedNode < 1)
        return false;
    const int32_t dir = Module1::mSelectedNode;
    if (dir != Catalogue::kRootSector && Catalogue::markerTest(dir)) {
        const auto parent =
            static_cast<int32_t>(Module1::readLE(Catalogue::dirOffset(dir) + Catalogue::kParent, 3));
        // A refusal has said why already, and a refused recursive deletion may have removed some of
        // the tree: either way the tree is built again below.
        if (const int32_t slot = Catalogue::slotOfDirectory(parent, dir); slot >= 0)
            static_cast<void>(
                Module2::DeleteDirectory(parent, dir, Module2::GetName(parent, slot), force, recursive));
    }
    RebuildTree();
    return false;
}

bool frmMain::DirectoryNewDirectory_Action()
{
    if (Module1::mSelectedNode < 0)
        return false;
    const int32_t made = Module2::NewDirectory(Module1::mSelectedNode, "NewFolder");
    if (made == -1)
        return false;
    RebuildTree();
    if (QTreeWidgetItem *row = treeItemOfSector(made)) {
        showDirectory(made);
        Renaming::editName(this, tvwDB, row);
    }
    return false;
}

bool frmMain::DirectoryRenameDirectory_Action()
{
    // Rows above the listed directory's may have been expanded or collapsed since it was chosen.
    QTreeWidgetItem *row = selectedDirectoryItem();
    if (row && Module1::gSelectedNode >= 1)
        Renaming::editName(this, tvwDB, row);
    return false;
}

bool frmMain::DirectorySetTitle_Action()
{
    showModal(new frmTitle(this));
    // The title bar marks a new title as unsaved at once, as it does every other change.
    Module3::ShowFree();
    return false;
}

bool frmMain::FileSetFileAddresses_Action()
{
    const QTreeWidgetItem *row =
        Module1::mSelectedItem < 0 ? nullptr : lvwDB->topLevelItem(Module1::mSelectedItem);
    if (!row || row->text(1).contains(u'D'))
        return false;
    const QString name = row->text(0);
    Module1::a_load = row->text(3);
    Module1::a_exec = row->text(4);
    // The close box leaves the dialog's outcome unset: it counts as Cancel.
    Module1::a_change = false;
    showModal(frmAddr::instance(this));
    if (!Module1::a_change)
        return false;
    const int32_t d = Module1::mSelectedNode;
    Module2::SetFileAddr(d, Latin1Text::bytes(name), Latin1Text::bytes(Module1::a_load),
                         Latin1Text::bytes(Module1::a_exec));
    const int32_t p = Module2::GetPos(d, Latin1Text::bytes(name));
    QTreeWidgetItem *shown = lvwDB->topLevelItem(Module1::mSelectedItem);
    if (p < 0 || !shown || shown->text(0) != name)
        return false;
    const int64_t e = Catalogue::entryOffset(d, p);
    shown->setText(2, "(" + Latin1Text::shown(Module3::Get1Hex(e + Catalogue::kSequence)) + ")");
    shown->setText(3, Latin1Text::shown(Module3::Get4Hex(e + Catalogue::kLoad)));
    shown->setText(4, Latin1Text::shown(Module3::Get4Hex(e + Catalogue::kExec)));
    Module3::ShowFree();
    return false;
}

bool frmMain::FileSetFileAttributes_Action()
{
    const QTreeWidgetItem *focused =
        Module1::mSelectedItem < 0 ? nullptr : lvwDB->topLevelItem(Module1::mSelectedItem);
    if (!focused)
        return false;
    const QString letters = focused->text(1);
    Module1::a_read = letters.contains(u'R');
    Module1::a_write = letters.contains(u'W');
    Module1::a_locked = letters.contains(u'L');
    Module1::a_change = false;
    showModal(frmAttr::instance(this));
    if (!Module1::a_change)
        return false;
    // The selected rows are taken in display order before any cell changes, since a list sorted on
    // "Attr" moves rows as their letters are rewritten.
    QList<QTreeWidgetItem *> selected;
    for (int i = 0; i < lvwDB->topLevelItemCount(); ++i)
        if (lvwDB->topLevelItem(i)->isSelected())
            selected << lvwDB->topLevelItem(i);
    const int32_t d = Module1::mSelectedNode;
    for (QTreeWidgetItem *row : selected) {
        const std::string name = Latin1Text::bytes(row->text(0));
        Module2::SetFileAttr(d, name, Module1::a_read, Module1::a_write, Module1::a_locked);
        const int32_t p = Module2::GetPos(d, name);
        if (p < 0)
            break;
        const int64_t e = Catalogue::entryOffset(d, p);
        row->setText(1, Latin1Text::shown(Module4::FileAttr(e)));
        row->setText(2, "(" + Latin1Text::shown(Module3::Get1Hex(e + Catalogue::kSequence)) + ")");
    }
    Module3::ShowFree();
    return false;
}

bool frmMain::DiscSetBootOptions_Action()
{
    // The dialog marks the image changed; the title shows it at once.
    if (showModal(new frmBoot(this)) == QDialog::Accepted)
        Module3::ShowFree();
    return false;
}

bool frmMain::DiscCompactDisc_Action()
{
    Module6::Compact();
    RebuildTree();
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
