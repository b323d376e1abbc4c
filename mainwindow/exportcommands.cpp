// Export to host files with sidecars, dragging rows out and dropping host files in.

#include "mainwindow/frmmain.h"

#include "appshell/hostdialogs.h"
#include "appshell/latin1text.h"
#include "appshell/longoperation.h"
#include "engine/engine.h"
#include "engine/export.h"
#include "mainwindow/state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <functional>

namespace fs = std::filesystem;

namespace
{

// Runs one export into root, with the watch cursor when busy, and reports it once the cursor is back.
// True when everything was written; items receives the host items of the entries given to it. An export
// has no Cancel: it lets events run, but input that arrives meanwhile is refused, and nothing else starts
// in the middle of it.
bool runExport(const fs::path &root, bool busy,
               const std::function<Engine::Outcome(Export::Exporter &)> &work,
               std::vector<fs::path> *items = nullptr)
{
    const LongOperation::Gate operation(LongOperation::Input::Excluded);
    if (!operation.claimed())
        return false;
    if (busy)
        Module1::setBusy(true);
    Export::Exporter exporter(root);
    const Engine::Outcome worked = work(exporter);
    if (busy)
        Module1::setBusy(false);
    if (items)
        *items = exporter.items();
    // The report comes after the cursor is back, whatever the work did.
    const Engine::Outcome reported = exporter.finish();
    return worked == Engine::Outcome::Done && reported == Engine::Outcome::Done;
}

// The program's private folder for drags: owner-only, made at the first drag and kept, with
// everything dragged, until the program ends (a file manager may copy from it after the drag
// returned). Each drag writes into a new folder of its own inside it, so nothing of an earlier drag
// can ride along with a later one.
class DragFolder : public QObject
{
public:
    // A new empty folder for one drag; none after a message.
    static std::optional<fs::path> next()
    {
        static QPointer<DragFolder> s_folder;
        if (!s_folder)
            s_folder = new DragFolder(QCoreApplication::instance());
        return s_folder->nextFolder();
    }

private:
    explicit DragFolder(QObject *parent)
        : QObject(parent), m_dir(QDir::tempPath() + QStringLiteral("/Tavisk-XXXXXX"))
    {
        if (m_dir.isValid())
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::optional<fs::path> nextFolder()
    {
        if (!m_dir.isValid()) {
            Module1::showMessage("Cannot Export : " + QDir::tempPath().toStdString() + " (" +
                                 m_dir.errorString().toStdString() + ")");
            return std::nullopt;
        }
        const fs::path folder = HostDialogs::toPath(m_dir.path()) / std::to_string(++m_drags);
        std::string reason;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(folder, ec)) ||
            Export::makeFolder(folder, reason) == Engine::Outcome::Refused) {
            Module1::showMessage("Cannot Export : " + folder.string() + " (" +
                                 (reason.empty() ? "already there" : reason) + ")");
            return std::nullopt;
        }
        return folder;
    }

    QTemporaryDir m_dir;
    int m_drags = 0;
};

// The slot of the listed directory's entry that a file list row shows: the entry of that name whose
// start sector is the row's. -1 for a row that no longer matches the catalogue.
int32_t slotOfRow(const QTreeWidgetItem *row)
{
    const int32_t dir = Module1::mSelectedNode;
    if (!Catalogue::markerTest(dir))
        return -1;
    const std::string name = Latin1Text::bytes(row->text(0));
    const bool directory = row->text(1).contains(QLatin1Char('D'));
    const std::optional<uint32_t> sector = Latin1Text::hexCell(row->text(directory ? 3 : 6));
    for (const Catalogue::Entry entry : Catalogue::entries(dir))
        if (entry.name() == name && entry.isDirectory() == directory &&
            (!sector || static_cast<uint32_t>(entry.child()) == *sector))
            return entry.slot;
    return -1;
}

// The slot of the directory starting at sector among parent's entries; -1 when there is none.
int32_t directorySlot(int32_t parent, int32_t sector)
{
    if (parent < Catalogue::kRootSector || !Catalogue::markerTest(parent))
        return -1;
    for (const Catalogue::Entry entry : Catalogue::entries(parent))
        if (entry.isDirectory() && entry.child() == sector)
            return entry.slot;
    return -1;
}

// The slots of the selected rows of the file list, from the first row to the last.
std::vector<int32_t> selectedSlots(const QTreeWidget *list)
{
    std::vector<int32_t> entrySlots;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        if (!row->isSelected())
            continue;
        if (const int32_t slot = slotOfRow(row); slot >= 0)
            entrySlots.push_back(slot);
    }
    return entrySlots;
}

QList<QUrl> urlsOf(const std::vector<fs::path> &items)
{
    QList<QUrl> urls;
    for (const fs::path &item : items)
        urls << QUrl::fromLocalFile(HostDialogs::toText(item));
    return urls;
}

// Writes the entries in those entrySlots of dir into a new drag folder and puts them on the drag: a file's
// data file then its sidecar, a directory's sidecar then its folder. False, after a message, when
// something could not be written; the drag folder is then removed again.
bool dragEntries(QMimeData *drag, int32_t dir, const std::vector<int32_t> &entrySlots)
{
    if (entrySlots.empty())
        return false;
    const std::optional<fs::path> folder = DragFolder::next();
    if (!folder)
        return false;
    std::vector<fs::path> items;
    const bool written = runExport(
        *folder, false,
        [&](Export::Exporter &exporter) {
            for (const int32_t slot : entrySlots)
                if (exporter.entry(*folder, dir, slot, true) == Engine::Outcome::Refused)
                    return Engine::Outcome::Refused;
            return Engine::Outcome::Done;
        },
        &items);
    if (!written) {
        std::error_code ignored;
        fs::remove_all(*folder, ignored);
        return false;
    }
    drag->setUrls(urlsOf(items));
    return true;
}

// Imports the dropped host items into dir in order, stopping at the first refusal, then has the
// browser refreshed shortly after, whatever happened.
void importDropped(frmMain &window, const QMimeData *item, int32_t dir)
{
    // The import's messages run their own loops: no other command may start inside them.
    const LongOperation::Gate operation(LongOperation::Input::Excluded);
    if (!operation.claimed())
        return;
    for (const QUrl &url : item->urls()) {
        if (!url.isLocalFile())
            continue;
        if (Module2::ImportFile(dir, HostDialogs::toPath(url.toLocalFile())) == Engine::Outcome::Refused)
            break;
    }
    window.tmrRefresh->setSingleShot(true);
    window.tmrRefresh->start();
}

} // namespace

bool frmMain::FileExportFile_Action()
{
    if (LongOperation::running() || Module1::mSelectedItem == -1)
        return false;
    const std::optional<fs::path> folder = HostDialogs::choose({HostDialogs::Kind::Folder, {}, {}});
    if (!folder)
        return false;
    // The rows are read before any event runs: the list may be refilled while the export goes on.
    const int32_t dir = Module1::mSelectedNode;
    const std::vector<int32_t> entrySlots = selectedSlots(lvwDB);
    runExport(*folder, true, [&](Export::Exporter &exporter) {
        for (const int32_t slot : entrySlots) {
            if (exporter.entry(*folder, dir, slot, true) == Engine::Outcome::Refused)
                return Engine::Outcome::Refused;
            Module1::doEvents();
        }
        return Engine::Outcome::Done;
    });
    return false;
}

bool frmMain::DirectoryExportDirectory_Action()
{
    if (LongOperation::running() || Module1::mSelectedNode < 0)
        return false;
    const std::optional<fs::path> folder = HostDialogs::choose({HostDialogs::Kind::Folder, {}, {}});
    if (!folder)
        return false;
    ExportDisc(*folder, Module1::mSelectedNode);
    return false;
}

bool frmMain::ListViewDrag(QMimeData *drag)
{
    return dragEntries(drag, Module1::mSelectedNode, selectedSlots(lvwDB));
}

void frmMain::ExportDisc(const fs::path &folder, int32_t sector)
{
    runExport(folder, true, [&](Export::Exporter &exporter) { return exporter.contents(folder, sector); });
}

bool frmMain::ExportFiles(const fs::path &folder, int32_t sector)
{
    return runExport(folder, false,
                     [&](Export::Exporter &exporter) { return exporter.contents(folder, sector); });
}

bool frmMain::tvwDB_DragRow(QMimeData *drag, int32_t row)
{
    const QTreeWidgetItem *item = treeItem(row);
    if (LongOperation::running() || !item)
        return false;
    const int32_t sector = item->text(1).toInt();
    if (sector == Catalogue::kRootSector) {
        // The root's own entries, read from the catalogue whatever directory the list shows.
        std::vector<int32_t> entrySlots;
        if (Catalogue::markerTest(sector))
            for (const Catalogue::Entry entry : Catalogue::entries(sector))
                entrySlots.push_back(entry.slot);
        const QPointer<frmMain> alive(this);
        const bool written = dragEntries(drag, sector, entrySlots);
        if (alive)
            lvwDB->clearSelection();
        return written;
    }
    // The directory as its parent's entry, as the file list drags it: its sidecar, then its folder,
    // so that a drop brings it back with its name, addresses and attributes.
    const int32_t parent = item->text(2).toInt();
    if (const int32_t slot = directorySlot(parent, sector); slot >= 0)
        return dragEntries(drag, parent, {slot});
    const std::optional<fs::path> folder = DragFolder::next();
    if (!folder)
        return false;
    const fs::path exported = *folder / Module2::ADFS_TO_MAC(Latin1Text::bytes(item->text(0)));
    if (!ExportFiles(exported, sector)) {
        std::error_code ignored;
        fs::remove_all(*folder, ignored);
        return false;
    }
    drag->setUrls({QUrl::fromLocalFile(HostDialogs::toText(exported))});
    return true;
}

bool frmMain::lvwDB_DragRow(QMimeData *drag, int32_t /*row*/)
{
    return !LongOperation::running() && ListViewDrag(drag);
}

void frmMain::tvwDB_DropObject(const QMimeData *item, int32_t /*action*/)
{
    if (LongOperation::running())
        return;
    if (Module1::gDropRow < 0)
        Module1::gDropRow = Module1::gSelectedNode;
    const QTreeWidgetItem *target = treeItem(Module1::gDropRow);
    if (!target)
        return;
    importDropped(*this, item, target->text(1).toInt());
}

void frmMain::lvwDB_DropObject(const QMimeData *item, int32_t /*action*/)
{
    if (LongOperation::running() || Module1::mSelectedNode <= 0)
        return;
    importDropped(*this, item, Module1::mSelectedNode);
}
