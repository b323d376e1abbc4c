// Export File and Export Directory, rows dragged out of the file list and the tree, and host files
// dropped on them, on images built from text lines.

#include "appshell/longoperation.h"
#include "edittest.h"
#include "engine/export.h"
#include "mainwindow/browser.h"
#include "tests/support/hostfiles.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <fstream>

namespace
{

namespace fs = std::filesystem;
using TestSupport::hostTree;
using Tree = std::map<std::string, std::string>;

const char *kNested = R"(
    $.LOADER 1900 801F 400 LWR
    $.GAMES/ LR
    $.GAMES.ELITE FF1900 FF8023 1234
    $.GAMES.EMPTY/
    $.GAMES.EMPTY0 0 0 0 -
)";

std::string bytesOf(const std::string &path, int64_t length)
{
    const std::vector<uint8_t> bytes = TestSupport::pattern(path, length);
    return {bytes.begin(), bytes.end()};
}

// The contents of $.GAMES as the catalogue walk writes them: no further space on any line.
Tree gamesContents(const std::string &prefix)
{
    return {{prefix + "ELITE", bytesOf("$.GAMES.ELITE", 0x1234)},
            {prefix + "ELITE.INF", "ELITE      00FF1900 00FF8023 00001234 WR\n"},
            {prefix + "EMPTY", "/"},
            {prefix + "EMPTY.INF", "EMPTY      DWR\n"},
            {prefix + "EMPTY0", ""},
            {prefix + "EMPTY0.INF", "EMPTY0     00000000 00000000 00000000 \n"}};
}

Tree merged(Tree a, const Tree &b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// What exporting the rows GAMES and LOADER of the nested disc writes.
Tree gamesAndLoaderExported()
{
    return merged(gamesContents("GAMES/"), {{"GAMES", "/"},
                                            {"GAMES.INF", "GAMES      DLR \n"},
                                            {"LOADER", bytesOf("$.LOADER", 0x400)},
                                            {"LOADER.INF", "LOADER     00001900 0000801F 00000400 LWR \n"}});
}

// Every entry of the disc by path with its catalogue fields (its sidecar line), and every file's bytes.
std::vector<std::string> catalogueLines()
{
    std::vector<std::string> lines;
    Catalogue::Walk walk;
    walk.entry = [&](const Catalogue::Entry &entry, const Catalogue::Place &in) {
        std::string path = "$";
        for (const Catalogue::Entry &step : in.trail)
            path.append(".").append(step.name());
        lines.push_back(path + "." + InfSidecar::entryLine(entry.dir, entry.slot, false));
        return Catalogue::Step::Go;
    };
    Catalogue::walk(walk);
    return lines;
}

class ExportWindow : public EditWindowTest
{
protected:
    void SetUp() override
    {
        EditWindowTest::SetUp();
        ASSERT_TRUE(m_host.isValid());
    }
    fs::path host(const std::string &name) const { return HostDialogs::toPath(m_host.path()) / name; }

    // The drag's host items: each as its path relative to the drag's folder, all in that one folder.
    QStringList dragged(const QMimeData &drag, fs::path *folder = nullptr) const
    {
        QStringList names;
        std::optional<fs::path> common;
        for (const QUrl &url : drag.urls()) {
            EXPECT_TRUE(url.isLocalFile());
            const fs::path item = HostDialogs::toPath(url.toLocalFile());
            EXPECT_TRUE(fs::exists(item)) << item;
            if (!common)
                common = item.parent_path();
            EXPECT_EQ(item.parent_path(), *common);
            names << QString::fromStdString(item.filename().string());
        }
        if (folder && common)
            *folder = *common;
        return names;
    }

    static QMimeData *urlsOf(const std::vector<fs::path> &items)
    {
        auto *data = new QMimeData;
        QList<QUrl> urls;
        for (const fs::path &item : items)
            urls << QUrl::fromLocalFile(HostDialogs::toText(item));
        data->setUrls(urls);
        return data;
    }
    static void writeText(const fs::path &file, const std::string &text) { std::ofstream(file) << text; }

    // The refresh timer is armed as a drop leaves it; it is then run at once.
    void expectRefreshArmedThenRun()
    {
        EXPECT_TRUE(w->tmrRefresh->isActive());
        EXPECT_TRUE(w->tmrRefresh->isSingleShot());
        EXPECT_EQ(w->tmrRefresh->interval(), 100);
        w->tmrRefresh->stop();
        w->tmrRefresh_Action();
    }

private:
    QTemporaryDir m_host;
};

} // namespace

TEST_F(ExportWindow, ExportFileWritesTheSelectedRowsWithTheFurtherSpace)
{
    openWith(kNested);
    selectRows({"GAMES", "LOADER"});
    chosenFiles.push_back(host("out"));
    fs::create_directory(host("out"));
    item("FileExportFile")->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, HostDialogs::Kind::Folder);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(hostTree(host("out")), gamesAndLoaderExported());
    EXPECT_FALSE(Module1::gDirty);
}

TEST_F(ExportWindow, ExportFileWithNothingSelectedOrCancelledWritesNothing)
{
    openWith(kNested);
    fs::create_directory(host("out"));
    w->lvwDB->clearSelection();
    chosenFiles.push_back(host("out"));
    item("FileExportFile")->trigger();
    EXPECT_EQ(dialogs.size(), 1u); // the folder is still asked for
    item("FileExportFile")->trigger();
    EXPECT_EQ(dialogs.size(), 2u); // cancelled
    EXPECT_TRUE(hostTree(host("out")).empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExportWindow, ExportDirectoryWritesTheListedDirectorysEntriesWithoutAFolderOfItsOwn)
{
    openWith(kNested);
    listDirectory("$.GAMES");
    chosenFiles.push_back(host("games"));
    item("DirectoryExportDirectory")->trigger();
    EXPECT_EQ(hostTree(host("games")), gamesContents(""));

    listDirectory("$");
    chosenFiles.push_back(host("root"));
    item("DirectoryExportDirectory")->trigger();
    EXPECT_EQ(
        hostTree(host("root")),
        merged(gamesContents("GAMES/"), {{"GAMES", "/"},
                                         {"GAMES.INF", "GAMES      DLR\n"},
                                         {"LOADER", bytesOf("$.LOADER", 0x400)},
                                         {"LOADER.INF", "LOADER     00001900 0000801F 00000400 LWR\n"}}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExportWindow, AWriteThatFailsStopsTheExportWithOneMessage)
{
    openWith("$.A 0 0 10\n$.B/\n$.C 0 0 10");
    fs::create_directory(host("out"));
    writeText(host("out") / "B", "mine");
    selectRows({"A", "B", "C"});
    chosenFiles.push_back(host("out"));
    item("FileExportFile")->trigger();
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot Export : " + (host("out") / "B").string() +
                                                 " (a file is in the way)"});
    EXPECT_EQ(hostTree(host("out")), (Tree{{"A", bytesOf("$.A", 0x10)},
                                           {"A.INF", "A          00000000 00000000 00000010 WR \n"},
                                           {"B", "mine"},
                                           {"B.INF", "B          DWR \n"}}));
}

namespace
{

struct DragCase {
    const char *name;
    QStringList rows; // selected list rows; empty: the tree row named by treeRow
    const char *treeRow;
    QStringList items;
};

// What each dragged item brings: the list's sidecars have the further space, the contents' lines not.
const std::map<std::string, Tree> written = {
    {"LOADER", {{"LOADER", bytesOf("$.LOADER", 0x400)}}},
    {"LOADER.INF", {{"LOADER.INF", "LOADER     00001900 0000801F 00000400 LWR \n"}}},
    {"GAMES.INF", {{"GAMES.INF", "GAMES      DLR \n"}}},
    {"GAMES", merged(gamesContents("GAMES/"), {{"GAMES", "/"}})},
};

class DragOut : public ExportWindow, public ::testing::WithParamInterface<DragCase>
{
};

} // namespace

TEST_P(DragOut, ItemsAreWrittenFirstAndPutOnTheDragInOrder)
{
    const DragCase &c = GetParam();
    openWith(kNested);
    QMimeData drag;
    if (!c.rows.isEmpty()) {
        selectRows(c.rows);
        EXPECT_TRUE(w->lvwDB_DragRow(&drag, 0));
    } else {
        listDirectory("$.GAMES"); // the root row drags the root's entries whatever is listed
        QTreeWidgetItem *row = treeRowNamed(c.treeRow);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(w->tvwDB_DragRow(&drag, Browser::rowOf(w->tvwDB, row)));
    }
    fs::path folder;
    EXPECT_EQ(dragged(drag, &folder), c.items);
    EXPECT_TRUE(messages.empty());

    // One private folder of the program holds every drag.
    const fs::path privateFolder = folder.parent_path();
    EXPECT_EQ(fs::status(privateFolder).permissions() & fs::perms::all, fs::perms::owner_all);
    Tree expected;
    for (const QString &item : c.items)
        expected.merge(Tree(written.at(item.toStdString())));
    EXPECT_EQ(hostTree(folder), expected);

    // A second drag never carries the first one's items.
    QMimeData again;
    if (!c.rows.isEmpty())
        EXPECT_TRUE(w->lvwDB_DragRow(&again, 0));
    else
        EXPECT_TRUE(w->tvwDB_DragRow(&again, Browser::rowOf(w->tvwDB, treeRowNamed(c.treeRow))));
    fs::path second;
    EXPECT_EQ(dragged(again, &second), c.items);
    EXPECT_NE(second, folder);
    EXPECT_EQ(second.parent_path(), privateFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DragOut,
    ::testing::Values(DragCase{"FileRow", {"LOADER"}, "", {"LOADER", "LOADER.INF"}},
                      DragCase{"DirectoryRow", {"GAMES"}, "", {"GAMES.INF", "GAMES"}},
                      DragCase{
                          "Mixed", {"LOADER", "GAMES"}, "", {"GAMES.INF", "GAMES", "LOADER", "LOADER.INF"}},
                      DragCase{"TreeRoot", {}, "$", {"GAMES.INF", "GAMES", "LOADER", "LOADER.INF"}},
                      DragCase{"TreeDirectory", {}, "GAMES", {"GAMES.INF", "GAMES"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ExportWindow, ADirectoryDraggedFromTheTreeDropsBackWithItsEntries)
{
    openWith(kNested);
    std::vector<std::string> before = catalogueLines();
    // The import gives a directory the attributes of every new directory, whatever its sidecar says.
    ASSERT_EQ(before.front(), "$.GAMES      DLR");
    before.front() = "$.GAMES      DWR";
    QMimeData drag;
    ASSERT_TRUE(w->tvwDB_DragRow(&drag, Browser::rowOf(w->tvwDB, treeRowNamed("GAMES"))));

    // The same disc without the directory takes it back from the drag.
    ASSERT_TRUE(TestSupport::buildImage("$.LOADER 1900 801F 400 LWR", 2560));
    w->RebuildTree();
    w->lvwDB_DropObject(&drag, 0);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(catalogueLines(), before);
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

TEST_F(ExportWindow, TheRootRowLeavesTheListDeselected)
{
    openWith(kNested);
    selectRows({"LOADER"});
    QMimeData drag;
    ASSERT_TRUE(w->tvwDB_DragRow(&drag, 0));
    EXPECT_TRUE(w->lvwDB->selectedItems().isEmpty());
}

TEST_F(ExportWindow, FilesDroppedOnTheListGoIntoTheListedDirectoryAndTheListRefreshesAfter)
{
    openWith("$.SUB/\n$.OTHER/");
    listDirectory("$.SUB");
    writeText(host("PLAIN FILE"), "plain");
    writeText(host("ELITE"), "elite");
    writeText(host("ELITE.INF"), "Elite/1    00001900 0000801F 00000005 LR\n");
    const QStringList treeBefore = treeNames();
    std::unique_ptr<QMimeData> drop(urlsOf({host("PLAIN FILE"), host("ELITE"), host("ELITE.INF")}));
    w->lvwDB_DropObject(drop.get(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(catalogue(TestSupport::directorySector("$.SUB")),
              (std::vector<std::string>{"Elite/1", "PLAIN_FILE"}));
    EXPECT_TRUE(listNames().isEmpty()); // not until the timer fires
    expectRefreshArmedThenRun();
    EXPECT_EQ(listNames(), (QStringList{"Elite/1", "PLAIN_FILE"}));
    EXPECT_EQ(listRow("Elite/1")->text(1), "LR");
    EXPECT_EQ(treeNames(), treeBefore);
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

TEST_F(ExportWindow, ADropOnATreeRowGoesIntoThatRowsDirectoryThroughTheViewsEvents)
{
    openWith("$.SUB/\n$.OTHER/");
    writeText(host("NEW"), "new");
    QTreeWidgetItem *sub = treeRowNamed("SUB");
    ASSERT_NE(sub, nullptr);
    std::unique_ptr<QMimeData> drop(urlsOf({host("NEW")}));
    QWidget *viewport = w->tvwDB->viewport();
    const QPoint at = w->tvwDB->visualItemRect(sub).center();
    QDragEnterEvent enter(at, Qt::CopyAction, drop.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, drop.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(Module1::gDropRow, Browser::rowOf(w->tvwDB, sub));
    QDropEvent dropped(at, Qt::CopyAction, drop.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    EXPECT_EQ(catalogue(TestSupport::directorySector("$.SUB")), std::vector<std::string>{"NEW"});
    // The list still shows the root, and is relisted.
    expectRefreshArmedThenRun();
    EXPECT_EQ(Module1::mSelectedNode, 2);
    EXPECT_EQ(listNames(), (QStringList{"OTHER", "SUB"}));

    // Off the rows, a drop goes into the directory chosen last.
    listDirectory("$.OTHER");
    Module1::gDropRow = -1;
    std::unique_ptr<QMimeData> second(urlsOf({host("NEW")}));
    w->tvwDB_DropObject(second.get(), 0);
    EXPECT_EQ(catalogue(TestSupport::directorySector("$.OTHER")), std::vector<std::string>{"NEW"});
    expectRefreshArmedThenRun();
    EXPECT_EQ(listNames(), QStringList{"NEW"});
}

TEST_F(ExportWindow, ADropStopsAtTheFirstRefusalAndStillRefreshes)
{
    openWith("$.SUB.B 0 0 10");
    listDirectory("$.SUB");
    for (const char *name : {"A", "B", "C"})
        writeText(host(name), name);
    std::unique_ptr<QMimeData> drop(urlsOf({host("A"), host("B"), host("C")}));
    w->lvwDB_DropObject(drop.get(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"File B Already Exists"});
    expectRefreshArmedThenRun();
    EXPECT_EQ(listNames(), (QStringList{"A", "B"}));
}

TEST_F(ExportWindow, AWholeDiscComesBackThroughExportAndDrop)
{
    openWith(R"(
        $.!BOOT 0 0 20 LWR
        $.GAMES.ELITE FF1900 FF8023 1234
        $.GAMES.ARCADE.PACMAN 3000 3000 2F00 LR
        $.GAMES.ARCADE.EMPTY/
        $.GAMES.NONE 0 0 0 -
        $.TOOLS.AXB 1 2 3 R
        $.TOOLS.A_B 4 5 6
    )");
    // Two names that the host sees as one.
    const int64_t axb = TestSupport::findEntry("$.TOOLS.AXB")->offset;
    Module1::putByte(axb + 1, static_cast<uint8_t>(Module1::GetByte(axb + 1, 0x80) | '/'));
    w->RebuildTree();
    const std::vector<std::string> before = catalogueLines();
    const auto files = TestSupport::allFiles();
    ASSERT_EQ(files.count("$.TOOLS.A/B"), 1u);

    chosenFiles.push_back(host("disc"));
    item("DirectoryExportDirectory")->trigger();
    ASSERT_TRUE(messages.empty()) << messages[0];

    ASSERT_TRUE(TestSupport::buildImage(""));
    w->RebuildTree();
    std::vector<fs::path> items;
    for (const auto &item : fs::directory_iterator(host("disc")))
        items.push_back(item.path());
    std::sort(items.begin(), items.end());
    std::unique_ptr<QMimeData> drop(urlsOf(items));
    w->lvwDB_DropObject(drop.get(), 0);
    EXPECT_TRUE(messages.empty()) << messages[0];
    expectRefreshArmedThenRun();

    EXPECT_EQ(catalogueLines(), before);
    EXPECT_EQ(TestSupport::allFiles(), files);
    EXPECT_EQ(treeNames(), (QStringList{"$", "GAMES", "ARCADE", "EMPTY", "TOOLS"}));
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

TEST_F(ExportWindow, DeleteAndOpenAreDisabledAndRefusedWhileAnExportRuns)
{
    openWith(kNested);
    const std::vector<std::string> before = catalogueLines();
    selectRows({"GAMES", "LOADER"});
    fs::create_directory(host("out"));
    chosenFiles.push_back(host("out"));
    chosenFiles.push_back(host("other.adf"));
    std::map<std::string, bool> enabled;
    // Runs at the export's first letting of events, as the items would if the user's input were not refused.
    QTimer::singleShot(0, w, [&] {
        for (const char *name : {"FileDeleteFile", "DiscOpenDiscImage", "FileViewAsHex"})
            enabled[name] = item(name)->isEnabled();
        item("FileDeleteFile")->trigger();
        item("DiscOpenDiscImage")->trigger();
    });
    item("FileExportFile")->trigger();
    EXPECT_EQ(enabled,
              (std::map<std::string, bool>{
                  {"DiscOpenDiscImage", false}, {"FileDeleteFile", false}, {"FileViewAsHex", true}}));
    EXPECT_EQ(dialogs.size(), 1u); // the export's folder; Open asked for nothing
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(hostTree(host("out")), gamesAndLoaderExported());
    EXPECT_EQ(catalogueLines(), before);
    EXPECT_TRUE(item("FileDeleteFile")->isEnabled());
    EXPECT_TRUE(item("DiscOpenDiscImage")->isEnabled());
}

// Keys and clicks reach the window as the platform delivers them while Export Directory writes many
// files: the shortcuts of Compact Disc and Open, a press on the Disc menu, a click on a tree row and on a
// list row. None acts, then or once the export has ended; the export writes what it writes undisturbed.
TEST_F(ExportWindow, KeysAndClicksDuringAnExportDoNothingThenOrAfter)
{
    std::string lines;
    for (const std::string dir : {"A", "B"})
        for (int i = 0; i < 30; ++i)
            lines += "$." + dir + ".F" + std::to_string(i) + " 0 0 100\n";
    openWith(lines);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QWindow *window = w->windowHandle();
    const auto inWindow = [this](QWidget *widget, QPoint at) { return widget->mapTo(w, at); };
    const QPoint discMenu =
        inWindow(w->menuBar(), w->menuBar()->actionGeometry(w->menuBar()->actions().front()).center());
    const QPoint treeClick =
        inWindow(w->tvwDB->viewport(), w->tvwDB->visualItemRect(treeRowNamed("A")).center());
    const QPoint listClick = inWindow(w->lvwDB->viewport(), w->lvwDB->visualItemRect(listRow("B")).center());
    const std::vector<uint8_t> image(Module1::DiscImg);
    const int32_t listed = Module1::mSelectedNode;
    const QStringList rows = listNames();
    const QList<QTreeWidgetItem *> selected = w->lvwDB->selectedItems();

    chosenFiles.push_back(host("during"));
    bool delivered = false;
    QWidget *popupDuring = nullptr;
    // Runs at the export's first letting of events, with all the export's other entries still to write.
    QTimer::singleShot(0, w, [&] {
        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        QTest::mouseClick(window, Qt::LeftButton, {}, discMenu);
        QTest::mouseClick(window, Qt::LeftButton, {}, treeClick);
        QTest::mouseClick(window, Qt::LeftButton, {}, listClick);
        popupDuring = QApplication::activePopupWidget();
        delivered = true;
    });
    item("DirectoryExportDirectory")->trigger();
    ASSERT_TRUE(delivered) << "the export let no events run";
    EXPECT_EQ(popupDuring, nullptr);
    settle(); // the event loop runs again: whatever had been held back would act now
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(dialogs.size(), 1u); // the export's folder; Open asked for nothing
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Module1::DiscImg, image);
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_EQ(Module1::mSelectedNode, listed);
    EXPECT_EQ(listNames(), rows);
    EXPECT_EQ(w->lvwDB->selectedItems(), selected);

    // The same export without input writes the same, every entry.
    chosenFiles.push_back(host("quiet"));
    item("DirectoryExportDirectory")->trigger();
    const Tree written = hostTree(host("during"));
    EXPECT_EQ(written.size(), 2u * (2 + 30 * 2));
    EXPECT_EQ(written, hostTree(host("quiet")));

    // Once no export runs, the same key acts: Open asks for an image.
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs.size(), 3u);
}

namespace
{

struct LetGoCase {
    const char *name;
    bool letGo; // the button is let go while the drag's items are written
};

class DragLetGo : public ExportWindow, public ::testing::WithParamInterface<LetGoCase>
{
};

// Counts the drags that ran: the object of each is disposed of from the event loop once it has ended.
class DragsRun : public QObject
{
public:
    DragsRun() { QCoreApplication::instance()->installEventFilter(this); }
    ~DragsRun() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DeferredDelete && qobject_cast<QDrag *>(watched))
            ++count;
        return false;
    }
};

} // namespace

// A row pressed and moved far enough starts a drag, whose items are written first. A button let go
// meanwhile is refused with the other input, and the drag then ends there: it never starts afterwards,
// to follow the pointer without a button until some later click drops it.
TEST_P(DragLetGo, TheDragStartsOnlyWhileTheButtonIsHeld)
{
    openWith(kNested);
    selectRows({"GAMES"});
    QWindow *window = w->windowHandle();
    const QPoint pressed =
        w->lvwDB->viewport()->mapTo(w, w->lvwDB->visualItemRect(listRow("GAMES")).center());
    const QPoint moved = pressed + QPoint(0, 4 * QApplication::startDragDistance());
    // The release comes at the first letting of events of the writing.
    bool letGoWhileWriting = false;
    const std::function<void()> letEventsRun = Module1::ui.doEvents;
    if (GetParam().letGo)
        Module1::ui.doEvents = [&] {
            if (!letGoWhileWriting && LongOperation::running()) {
                letGoWhileWriting = true;
                QTest::mouseRelease(window, Qt::LeftButton, {}, moved);
            }
            letEventsRun();
        };
    const DragsRun drags;
    QTest::mousePress(window, Qt::LeftButton, {}, pressed);
    // The first move makes the view ready to drag, the next one starts the drag.
    QTest::mouseMove(window, pressed + QPoint(0, 1));
    QTest::mouseMove(window, moved);
    Module1::ui.doEvents = letEventsRun;
    EXPECT_EQ(letGoWhileWriting, GetParam().letGo);
    if (!GetParam().letGo)
        QTest::mouseRelease(window, Qt::LeftButton, {}, moved);
    settle();
    EXPECT_EQ(drags.count, GetParam().letGo ? 0 : 1);
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Button, DragLetGo,
                         ::testing::Values(LetGoCase{"Held", false}, LetGoCase{"LetGo", true}),
                         [](const auto &info) { return std::string(info.param.name); });
