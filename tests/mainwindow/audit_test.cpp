// The *EXALL audit: every ".adf" and ".adl" image below a folder listed into one file, each block the
// *EXALL view of that image; Cancel during the walk and during the listing; the user's own image given
// back exactly as it was.

#include "engine/engine.h"
#include "mainwindow/frmprogress.h"
#include "tests/support/imagebuilder.h"
#include "viewers/frmfind.h"
#include "viewers/frmview.h"
#include "viewers/frmviewmenu.h"
#include "viewers/render/catalogue.h"
#include "windowtest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <fstream>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;

// Failures show texts as text.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace
{

QString fileText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

void writeFile(const fs::path &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// What the progress window showed when events last ran.
struct ProgressSeen {
    QString label;
    int bar = -1;
    bool modalToMain = false;
};

class Audit : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        base = fs::path(m_dir.path().toStdString());
        tree = base / "tree";
        fs::create_directories(tree);
        out = base / "exall.txt";
        w = open();
        Module1::ui.doEvents = [this] {
            QCoreApplication::processEvents();
            if (frmProgress *progress = w->findChild<frmProgress *>()) {
                seen = {progress->txtImages->text(), progress->pb->value(),
                        progress->windowModality() == Qt::WindowModal && progress->parentWidget() == w};
                if (onEvents)
                    onEvents(*progress);
            }
        };
    }

    // An image at path whose root holds a directory named tag, saved in the layout its size asks for.
    static void saveImage(const fs::path &path, const std::string &tag, int64_t sectors)
    {
        ASSERT_TRUE(TestSupport::buildImage(
            "$." + tag + "/\n$." + tag + ".CODE 1900 801F 300\n$.README 0 0 40 LWR", sectors));
        ASSERT_EQ(sectors == 2560 ? Module2::SaveDisc_ADL(path) : Module2::SaveDisc_ADF(path),
                  Engine::Outcome::Done);
    }

    // The user's image: saved as mine.adl, then changed and not saved again.
    void openUserImage()
    {
        const fs::path file = base / "mine.adl";
        saveImage(file, "MINE", 2560);
        w->OpenDisc(file);
        ASSERT_TRUE(TestSupport::addEntries("$.NEWER 0 0 20"));
        ASSERT_TRUE(Module1::gDirty);
        w->RebuildTree();
        userBytes = std::vector<uint8_t>(Module1::DiscImg);
    }
    void expectUserImageBack() const
    {
        EXPECT_TRUE(Module1::DiscImg == userBytes);
        EXPECT_EQ(Module1::gsRoot, "mine.adl");
        EXPECT_EQ(Module1::gsFile, base / "mine.adl");
        EXPECT_TRUE(Module1::gDirty);
        EXPECT_EQ(w->windowTitle(), "Tavisk - mine.adl*");
        EXPECT_EQ(w->findChild<frmProgress *>(), nullptr);
    }

    // Runs the command with the folder and the output file chosen, answering No to the save offer.
    bool audit(const fs::path &folder, const fs::path &output)
    {
        chosenFiles = {folder, output};
        return w->DiscEXALLDrive_Action();
    }

    // The block the audit file should hold for an image: its path lines, then what the *EXALL view
    // of the image shows.
    QString expectedBlock(const fs::path &image)
    {
        onEvents = nullptr;
        messages.clear();
        w->OpenDisc(image);
        EXPECT_TRUE(messages.empty()) << image << ": " << messages.front();
        const std::vector<QPointer<frmView>> before = views();
        w->DirectoryViewAsEXALL_Action();
        QString text;
        for (const QPointer<frmView> &view : views()) {
            if (std::find(before.begin(), before.end(), view) == before.end()) {
                text = view->shownText();
                delete view.data();
            }
        }
        return pathLines(image) + text;
    }
    QString expectedFile(const std::vector<fs::path> &images)
    {
        QString all;
        for (const fs::path &image : images)
            all += expectedBlock(image);
        return all;
    }
    // The block for a file that holds no directory: its path lines and the one line that says so.
    static QString notDirectoryBlock(const fs::path &file)
    {
        return pathLines(file) + QString::fromLatin1(Render::kNotDirectory) + "\r\n";
    }
    // The block for a file that cannot be read: its path lines and the reason.
    static QString unreadableBlock(const fs::path &file)
    {
        return pathLines(file) +
               "Cannot Open Disc Image : " + QString::fromStdString(file.filename().string()) + "\r\n";
    }
    static QString pathLines(const fs::path &file)
    {
        return "\r\n" + QString::fromStdString(file.string()) + "\r\n\r\n";
    }
    static std::vector<QPointer<frmView>> views() { return openWindows<frmView>(); }

    frmMain *w = nullptr;
    fs::path base, tree, out;
    std::vector<uint8_t> userBytes;
    ProgressSeen seen;
    std::function<void(frmProgress &)> onEvents;

private:
    QTemporaryDir m_dir;
};

TEST_F(Audit, ListsEveryImageOfTheTreeInNameOrderAndGivesTheUserImageBack)
{
    saveImage(tree / "b.adf", "BEE", 1280);
    fs::create_directory(tree / "S");
    saveImage(tree / "S" / "c.adl", "SEA", 2560);
    saveImage(tree / "a.adl", "AYE", 2560);
    saveImage(tree / "GAME.ADF", "GAME", 1280);
    saveImage(tree / "Disc.Adl", "DISC", 2560);
    // Read as ".adf" it would not fit a 320K disc; read as ".adl", the name's end, it lists.
    saveImage(tree / "a.adf.adl", "BOTH", 2560);
    saveImage(tree / "gone.adf", "GONE", 1280);
    fs::copy_file(tree / "b.adf", tree / "disc.adf.bak");
    fs::create_symlink(tree / "b.adf", tree / "x.adf");
    fs::create_directory_symlink(tree / "S", tree / "L");
    writeFile(tree / "notes.adf", "Not a disc image at all\n");
    writeFile(tree / "empty.adf", "");
    openUserImage();
    answer = false;
    // Once the listing has begun, an image still to come vanishes; and the command cannot start again.
    bool retried = false;
    onEvents = [&](frmProgress &) {
        if (seen.bar > 0 && !retried) {
            retried = true;
            fs::remove(tree / "gone.adf");
            EXPECT_FALSE(w->DiscEXALLDrive_Action());
        }
    };

    EXPECT_FALSE(audit(tree, out));

    EXPECT_EQ(questions, QStringList{"Save your changes now ? | Changes will be lost"});
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].kind, HostDialogs::Kind::Folder);
    EXPECT_EQ(dialogs[1].kind, HostDialogs::Kind::SaveFile);
    EXPECT_EQ(dialogs[1].filter, "Any (*)");
    EXPECT_EQ(dialogs[1].defaultPath, "exall.txt");
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(seen.label, "Found 9 Images");
    EXPECT_EQ(seen.bar, 100);
    EXPECT_TRUE(seen.modalToMain);
    expectUserImageBack();

    const QString written = fileText(out);
    for (const char *tag : {"BEE", "SEA", "AYE", "GAME", "DISC", "BOTH"})
        EXPECT_TRUE(written.contains(tag)) << tag;
    EXPECT_EQ(written, expectedFile({tree / "Disc.Adl", tree / "GAME.ADF", tree / "a.adf.adl", tree / "a.adl",
                                     tree / "b.adf"}) +
                           notDirectoryBlock(tree / "empty.adf") + unreadableBlock(tree / "gone.adf") +
                           notDirectoryBlock(tree / "notes.adf") + expectedBlock(tree / "S" / "c.adl"));
}

TEST_F(Audit, OfA64MBUserImageHoldsTheUserBlockAtTheSameAddress)
{
    saveImage(tree / "a.adf", "AYE", 1280);
    // The user's image is a full-size hard disc: a copy of it on the way aside or back would be a
    // new block of 64 MB.
    ASSERT_TRUE(TestSupport::buildImage("$.BIG 1900 801F 300", TestSupport::kBigHardDiscSectors));
    w->RebuildTree();
    const uint8_t *block = Module1::DiscImg.data();
    const std::vector<uint8_t> bytes(Module1::DiscImg);

    EXPECT_FALSE(audit(tree, out));

    EXPECT_EQ(Module1::DiscImg.data(), block);
    EXPECT_TRUE(Module1::DiscImg == bytes);
    EXPECT_TRUE(fileText(out).contains("AYE"));
}

// The label counts what the walk found; a folder without images gives an empty file.
struct CountCase {
    const char *name;
    int images;
    const char *label;
    int bar;
};
void PrintTo(const CountCase &count, std::ostream *out)
{
    *out << count.images << " images";
}

class AuditCount : public Audit, public ::testing::WithParamInterface<CountCase>
{
};

TEST_P(AuditCount, LabelsTheCountAndFillsTheBar)
{
    std::vector<fs::path> images;
    for (int i = 0; i < GetParam().images; ++i) {
        images.push_back(tree / std::string("d").append(std::to_string(i)).append(".adf"));
        saveImage(images.back(), std::string("D").append(std::to_string(i)), 1280);
    }
    writeFile(tree / "readme.txt", "no image");
    openUserImage();

    EXPECT_FALSE(audit(tree, out));

    EXPECT_EQ(seen.label, GetParam().label);
    EXPECT_EQ(seen.bar, GetParam().bar);
    EXPECT_TRUE(fs::exists(out));
    expectUserImageBack();
    EXPECT_EQ(fileText(out), expectedFile(images));
}

INSTANTIATE_TEST_SUITE_P(Counts, AuditCount,
                         ::testing::Values(CountCase{"NoImage", 0, "Found 0 Images", 0},
                                           CountCase{"OneImage", 1, "Found 1 Image", 100},
                                           CountCase{"ThreeImages", 3, "Found 3 Images", 100}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Audit, CancelDuringTheWalkWritesNothing)
{
    saveImage(tree / "b.adf", "BEE", 1280);
    fs::create_directory(tree / "S");
    saveImage(tree / "S" / "c.adl", "SEA", 2560);
    openUserImage();
    onEvents = [](frmProgress &progress) { progress.Cancel->click(); };

    EXPECT_FALSE(audit(tree, out));

    EXPECT_EQ(fileText(out), "");
    EXPECT_EQ(seen.label, "Found 0 Images");
    expectUserImageBack();
}

TEST_F(Audit, CancelDuringTheListingFinishesTheImageBeingListed)
{
    saveImage(tree / "b.adf", "BEE", 1280);
    fs::create_directory(tree / "S");
    saveImage(tree / "S" / "c.adl", "SEA", 2560);
    saveImage(tree / "a.adl", "AYE", 2560);
    openUserImage();
    // Escape and a close request leave the window alone; Return presses its default button, Cancel.
    onEvents = [this](frmProgress &progress) {
        if (seen.bar <= 0)
            return;
        QTest::keyClick(&progress, Qt::Key_Escape);
        progress.close();
        EXPECT_TRUE(progress.isVisible());
        EXPECT_FALSE(Module1::gCancel);
        QTest::keyClick(&progress, Qt::Key_Return);
    };

    EXPECT_FALSE(audit(tree, out));

    EXPECT_EQ(seen.label, "Found 3 Images");
    expectUserImageBack();
    EXPECT_EQ(fileText(out), expectedFile({tree / "a.adl"}));
}

// A file named as an image that holds no directory gets its path lines and the one line that says
// so, never a message; the audit goes on with the next image.
struct NotDirectoryCase {
    const char *name;
    const char *file;
    std::string bytes;
    int64_t at; // where the bytes go into a saved image of the file's kind; -1: they are the whole file
};
void PrintTo(const NotDirectoryCase &row, std::ostream *out)
{
    *out << row.name;
}

class AuditNotDirectory : public Audit, public ::testing::WithParamInterface<NotDirectoryCase>
{
};

TEST_P(AuditNotDirectory, WritesTheLineAndGoesOn)
{
    const NotDirectoryCase &row = GetParam();
    const fs::path bad = tree / row.file;
    if (row.at < 0) {
        writeFile(bad, row.bytes);
    } else {
        saveImage(bad, "LOST", bad.extension() == ".adl" ? 2560 : 1280);
        std::fstream image(bad, std::ios::binary | std::ios::in | std::ios::out);
        image.seekp(row.at);
        image.write(row.bytes.data(), std::streamsize(row.bytes.size()));
        ASSERT_TRUE(image.good());
    }
    saveImage(tree / "b.adf", "BEE", 1280);
    openUserImage();

    EXPECT_FALSE(audit(tree, out));

    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(seen.label, "Found 2 Images");
    expectUserImageBack();
    EXPECT_EQ(fileText(out), notDirectoryBlock(bad) + expectedFile({tree / "b.adf"}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, AuditNotDirectory,
    ::testing::Values(NotDirectoryCase{"EmptyAdf", "a.adf", "", -1},
                      NotDirectoryCase{"TextAdf", "a.adf", "Not a disc image at all\n", -1},
                      // Long enough to be read as a disc: its map's disc size is text, far too large.
                      NotDirectoryCase{"LongTextAdl", "a.adl", std::string(4096, 'x'), -1},
                      // The root's marker gone: sector 2 of the file holds no directory.
                      NotDirectoryCase{"DamagedAdl", "a.adl", "Hugh", 0x201}),
    [](const auto &info) { return std::string(info.param.name); });

// The audit keeps only its own loads' messages: a view window used meanwhile shows its messages as
// ever, and the audit file still says what it found.
TEST_F(Audit, MessagesOfAViewUsedDuringTheAuditShow)
{
    writeFile(tree / "a.adf", "Not a disc image at all\n");
    saveImage(tree / "b.adf", "BEE", 1280);
    openUserImage();
    w->DirectoryViewAsEXALL_Action();
    const std::vector<QPointer<frmView>> shown = views();
    ASSERT_EQ(shown.size(), 1u);
    const QPointer<frmView> view = shown.front();
    auto *bar = qobject_cast<frmViewMenu *>(view->menuBar());
    ASSERT_NE(bar, nullptr);
    const std::function<void(frmFind &)> savedFind = frmFind::showModal;
    frmFind::showModal = [](frmFind &dialog) {
        dialog.txtFind->setText("NOT IN THE VIEW");
        dialog.cmdOK_Action();
    };
    const fs::path unwritable = base / "missing" / "saved.txt";
    // Once the refused image is behind the audit, the view fails a save and a search.
    bool used = false;
    onEvents = [&](frmProgress &) {
        if (seen.bar <= 0 || used || !view)
            return;
        used = true;
        chosenFiles.push_back(unwritable);
        bar->item("FileSaveFile")->trigger();
        bar->item("EditFind")->trigger();
    };

    EXPECT_FALSE(audit(tree, out));
    frmFind::showModal = savedFind;

    EXPECT_TRUE(used);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Cannot Save File : " + unwritable.string(), "Text Not Found"}));
    expectUserImageBack();
    EXPECT_EQ(fileText(out), notDirectoryBlock(tree / "a.adf") + expectedFile({tree / "b.adf"}));
    delete view.data();
}

// A cancelled dialog, or an audit file that cannot be made, ends the command before anything is
// written; after No at the save offer the changes are still unsaved, and the title says so.
struct StopCase {
    const char *name;
    int dialogsAnswered; // the folder, then the output file
    bool outputFolderMissing;
    bool result;
    std::vector<std::string> messages;
};
void PrintTo(const StopCase &stop, std::ostream *out)
{
    *out << stop.name;
}

class AuditStops : public Audit, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(AuditStops, BeforeAnythingIsWritten)
{
    saveImage(tree / "b.adf", "BEE", 1280);
    openUserImage();
    const StopCase &stop = GetParam();
    const fs::path output = stop.outputFolderMissing ? base / "missing" / "exall.txt" : out;
    const std::vector<fs::path> answers{tree, output};
    chosenFiles.assign(answers.begin(), answers.begin() + stop.dialogsAnswered);
    int progressShown = 0;
    onEvents = [&](frmProgress &) { ++progressShown; };

    EXPECT_EQ(w->DiscEXALLDrive_Action(), stop.result);

    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(messages, stop.messages);
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(progressShown, 0);
    expectUserImageBack();
}

INSTANTIATE_TEST_SUITE_P(
    Stops, AuditStops,
    ::testing::Values(StopCase{"FolderCancelled", 0, false, true, {}},
                      StopCase{"OutputCancelled", 1, false, false, {}},
                      StopCase{"OutputCannotBeCreated", 2, true, false, {"Cannot Create File : exall.txt"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Audit, AfterYesTheSavedImageStaysSavedAndCurrent)
{
    saveImage(tree / "b.adf", "BEE", 1280);
    openUserImage();
    answer = true;

    EXPECT_FALSE(audit(tree, out));

    EXPECT_TRUE(Module1::DiscImg == userBytes);
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_EQ(w->windowTitle(), "Tavisk - mine.adl");
    EXPECT_EQ(fileText(out), expectedFile({tree / "b.adf"}));
}

TEST_F(Audit, ReportsAnAuditFileThatCouldNotBeWritten)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this host";
    saveImage(tree / "b.adf", "BEE", 1280);
    openUserImage();

    EXPECT_FALSE(audit(tree, "/dev/full"));

    EXPECT_EQ(messages, std::vector<std::string>{"Cannot Write File : full"});
    expectUserImageBack();
}

// Real discs made elsewhere, read in place: each listed as its own *EXALL view shows it, and the
// new-map disc, which holds no old-map directory, given the line that says so.
TEST_F(Audit, ListsTheRealWorldDiscsAsTheirViewsShowThem)
{
    const fs::path folder = fs::path(TAVISK_FIXTURES_DIR) / "adfs";
    openUserImage();

    EXPECT_FALSE(audit(folder, out));

    expectUserImageBack();
    EXPECT_TRUE(messages.empty()) << messages.front();
    std::vector<fs::path> images;
    for (const fs::directory_entry &item : fs::directory_iterator(folder)) {
        const std::string ext = item.path().extension().string();
        if (ext == ".adf" || ext == ".adl")
            images.push_back(item.path());
    }
    std::sort(images.begin(), images.end());
    EXPECT_EQ(seen.label, QStringLiteral("Found %1 Images").arg(images.size()));
    QString expected;
    for (const fs::path &image : images)
        expected +=
            image.filename() == "D800_newdir_notHugo.adl" ? notDirectoryBlock(image) : expectedBlock(image);
    EXPECT_EQ(fileText(out), expected);
}

} // namespace
