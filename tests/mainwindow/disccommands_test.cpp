// Opening, saving and creating disc images from the Disc menu, the layout each file is read and
// written in, and the save offer that guards unsaved changes.

#include "catalogueview.h"
#include "engine/engine.h"
#include "tests/support/imagebuilder.h"
#include "windowtest.h"

#include <QLabel>
#include <QTreeWidget>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace
{

fs::path fixture(const char *name)
{
    // Fixtures live under the adfs folder of the directory the build passes in as
    // TAVISK_FIXTURES_DIR.
    return fs::path(TAVISK_FIXTURES_DIR) / "adfs" / name;
}

std::vector<uint8_t> fileBytes(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DiscCommands : public MainWindowTest
{
protected:
    void SetUp() override
    {
        // The base class must set up first; a folder that could not be made stops the test before
        // any save.
        MainWindowTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        // Every test starts with a window built by open(), which shows the start image that has no
        // file.
        w = open();
    }
    // Names inside the test's temporary folder, which QTemporaryDir removes when the fixture is
    // destroyed.
    fs::path temp(const char *name) const { return fs::path(m_folder.path().toStdString()) / name; }
    // An image of a few entries at a place that needs the whole disc, saved and opened again.
    fs::path savedImage(const char *name, int64_t sectors = 2560)
    {
        // The image has a file two levels down and a file in the root, and its size is given in
        // sectors, 2560 by default. After the save and the reopen, the window shows the image just
        // as it was read back from the file.
        EXPECT_TRUE(TestSupport::buildImage(R"(
            $.GAMES.ELITE 1900 801F 3000
            $.TEXT 0 0 12C LWR
        )",
                                            sectors));
        const fs::path file = temp(name);
        EXPECT_TRUE(w->DiscSave(file));
        w->OpenDisc(file);
        return file;
    }

    frmMain *w = nullptr;

private:
    QTemporaryDir m_folder;
};

// Opening fills the browser as the image's catalogue says.
class OpenFixture : public DiscCommands, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(OpenFixture, ShowsTheCatalogueInTheTreeAndList)
{
    const fs::path file = fixture(GetParam());
    w->OpenDisc(file);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(Module1::gsRoot, GetParam());
    EXPECT_EQ(Module1::gsFile, file);
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tavisk - ") + GetParam());
    EXPECT_EQ(CatalogueView::treeLines(w->tvwDB), CatalogueView::expectedTreeLines());
    // The list must show the root, sector 2, right after opening.
    EXPECT_EQ(CatalogueView::listRows(w->lvwDB), CatalogueView::expectedListRows(2));
    EXPECT_EQ(Module1::mSelectedNode, 2);
    EXPECT_EQ(Module1::gSelectedNode, 0);
    // The first row is selected when there is one; an empty root leaves the selection at -1.
    EXPECT_EQ(Module1::mSelectedItem, w->lvwDB->topLevelItemCount() > 0 ? 0 : -1);
    const int64_t free = FreeSpace::freeSectors();
    // Free and used bytes are both sector counts times 256, taken from FreeSpace.
    EXPECT_EQ(w->MsgText->text(), QStringLiteral("%1 Bytes Free, %2 Bytes Used")
                                      .arg(free * 256)
                                      .arg((FreeSpace::discSectors() - free) * 256));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OpenFixture,
                         ::testing::Values("S160_test.adf", "M320_test.adf", "L640_test.adl",
                                           "L640_stress_fullroot.adl", "CompactWelcome.adl",
                                           "scsi0_beebem-unix.dat", "ide0_beebem_badmapcsum.dat",
                                           "Paula_short368896.adl"),
                         [](const auto &info) {
                             // gtest test names may hold only letters, digits and underscores, so
                             // every other character becomes '_'.
                             std::string name = info.param;
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(DiscCommands, FixturesShowWhatTheirSourcesDescribe)
{
    w->OpenDisc(fixture("L640_stress_fullroot.adl"));
    // 47 rows is every slot a directory can hold.
    EXPECT_EQ(w->lvwDB->topLevelItemCount(), 47);
    w->OpenDisc(fixture("scsi0_beebem-unix.dat"));
    EXPECT_EQ(w->lvwDB->topLevelItemCount(), 11);
    w->OpenDisc(fixture("CompactWelcome.adl"));
    int deepest = 0;
    for (const QString &line : CatalogueView::treeLines(w->tvwDB))
        deepest = std::max(deepest, static_cast<int>(line.indexOf(QRegularExpression("\\S"))) / 2);
    EXPECT_EQ(deepest, 3);
}

TEST_F(DiscCommands, ARefusedFileKeepsTheOpenImageItsNameAndTitle)
{
    const fs::path kept = fixture("L640_test.adl");
    w->OpenDisc(kept);
    // Image and tree are kept so the test can show that a refused open changes neither.
    const std::vector<uint8_t> image(Module1::DiscImg);
    const QStringList tree = CatalogueView::treeLines(w->tvwDB);

    // The message names only the file name, not its folder.
    w->OpenDisc(fixture("D800_newdir_notHugo.adl"));
    EXPECT_EQ(messages, std::vector<std::string>{"Not an ADFS Old Map Disc Image : D800_newdir_notHugo.adl"});
    EXPECT_EQ(Module1::DiscImg, image);
    EXPECT_EQ(Module1::gsRoot, "L640_test.adl");
    EXPECT_EQ(Module1::gsFile, kept);
    EXPECT_EQ(w->windowTitle(), "Tavisk - L640_test.adl");
    EXPECT_EQ(CatalogueView::treeLines(w->tvwDB), tree);

    messages.clear();
    // A missing file gets its own message, and the file that is already open stays bound to the
    // window.
    w->OpenDisc(temp("missing.adl"));
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot Open Disc Image : missing.adl"});
    EXPECT_EQ(Module1::gsFile, kept);
}

TEST_F(DiscCommands, OpenAsksForADiscImageAndACancelChangesNothing)
{
    // With no chosen file queued, the open dialog comes back cancelled, and the start image stays.
    item("DiscOpenDiscImage")->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, HostDialogs::Kind::OpenFile);
    EXPECT_EQ(dialogs[0].filter, "Disc Images (*.adf *.adl *.dat *.ADF *.ADL *.DAT)");
    EXPECT_EQ(Module1::gsRoot, "NewDisc.adl");

    // A queued path answers the next file dialog.
    chosenFiles.push_back(fixture("M320_test.adf"));
    item("DiscOpenDiscImage")->trigger();
    EXPECT_EQ(Module1::gsRoot, "M320_test.adf");
    EXPECT_EQ(w->windowTitle(), "Tavisk - M320_test.adf");
}

// Open, save and open again: the same disc and the same file bytes for every size and name.
struct RoundTrip {
    // Disc size in sectors, the file name whose extension is saved with, and the state of the pad
    // option.
    int64_t sectors;
    const char *file;
    bool pad;
};

class SaveAndReopen : public DiscCommands, public ::testing::WithParamInterface<RoundTrip>
{
};

TEST_P(SaveAndReopen, GivesTheSameDiscAndTheSameFile)
{
    // The pad option is set before the first save, so every save in the test uses it.
    item("OptionsPadDiscImages")->setChecked(GetParam().pad);
    // The files are read after savedImage has saved and reopened, so they come from the image as
    // read back from disk.
    const std::map<std::string, std::vector<uint8_t>> files = [this] {
        savedImage(GetParam().file, GetParam().sectors);
        return TestSupport::allFiles();
    }();
    ASSERT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(TestSupport::allFiles(), files);
    // The reopened disc must keep its size in sectors.
    EXPECT_EQ(FreeSpace::discSectors(), GetParam().sectors);

    // The opened image, saved and opened again, is the same image, and saves to the same bytes.
    const std::vector<uint8_t> disc(Module1::DiscImg);
    const fs::path first = temp("first") / GetParam().file;
    const fs::path again = temp("again") / GetParam().file;
    // Both saves use the same file name in different folders, so both are written in the same
    // layout, and the two files can be compared byte for byte.
    for (const fs::path &file : {first, again}) {
        // DiscSave does not create folders: a save into a missing folder fails, as a later test
        // shows.
        fs::create_directory(file.parent_path());
        ASSERT_TRUE(w->DiscSave(file));
        w->OpenDisc(file);
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(Module1::DiscImg, disc);
    }
    EXPECT_EQ(fileBytes(again), fileBytes(first));
}

std::vector<RoundTrip> roundTrips()
{
    std::vector<RoundTrip> cases;
    // Six sizes times five names times both pad settings gives 60 cases.
    for (const int64_t sectors : {640, 1280, 2000, 2560, 3000, 4224})
        for (const char *file : {"disc.adf", "disc.adl", "DISC.ADL", "disc.dat", "disc.img"})
            for (const bool pad : {true, false})
                cases.push_back({sectors, file, pad});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySizeAndName, SaveAndReopen, ::testing::ValuesIn(roundTrips()),
                         [](const auto &info) {
                             std::string name = std::to_string(info.param.sectors) + "_" + info.param.file +
                                                (info.param.pad ? "_padded" : "_short");
                             // Dots are not allowed in gtest test names.
                             for (char &c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

// Real images saved in each layout and opened again hold the same disc.
struct FixtureSave {
    const char *fixture;
    const char *saveAs;
};

class SaveFixture : public DiscCommands, public ::testing::WithParamInterface<FixtureSave>
{
};

TEST_P(SaveFixture, ReopensAsTheSameDisc)
{
    w->OpenDisc(fixture(GetParam().fixture));
    // Only the disc's own sectors are kept, because the reopened image may be longer than the
    // disc, for example when it is padded.
    const int64_t discBytes = FreeSpace::discSectors() * 256;
    const std::vector<uint8_t> disc(Module1::DiscImg.begin(), Module1::DiscImg.begin() + discBytes);
    const QStringList tree = CatalogueView::treeLines(w->tvwDB);
    const QList<QStringList> rows = CatalogueView::listRows(w->lvwDB);

    chosenFiles.push_back(temp(GetParam().saveAs));
    // Save As is driven through the menu, and the queued path answers its dialog.
    item("DiscSaveDiscImageAs")->trigger();
    w->OpenDisc(temp(GetParam().saveAs));
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_GE(static_cast<int64_t>(Module1::DiscImg.size()), discBytes);
    // The reopened image must start with the same disc bytes; anything past the disc is not
    // compared.
    EXPECT_TRUE(std::equal(disc.begin(), disc.end(), Module1::DiscImg.begin()));
    EXPECT_EQ(CatalogueView::treeLines(w->tvwDB), tree);
    EXPECT_EQ(CatalogueView::listRows(w->lvwDB), rows);
}

std::vector<FixtureSave> fixtureSaves()
{
    std::vector<FixtureSave> cases;
    for (const char *image : {"S160_test.adf", "M320_test.adf", "L640_test.adl", "CompactWelcome.adl",
                              "scsi0_beebem-unix.dat", "Paula_short368896.adl"})
        for (const char *name : {"saved.adf", "saved.adl", "saved.dat"})
            cases.push_back({image, name});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SaveFixture, ::testing::ValuesIn(fixtureSaves()), [](const auto &info) {
    std::string name = std::string(info.param.fixture) + "_as_" + info.param.saveAs;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

TEST_F(DiscCommands, AFullSizeImageSavesToTheBytesItWasOpenedFrom)
{
    // For these full-size fixtures, saving under the same name must reproduce the fixture file
    // exactly.
    for (const char *image :
         {"M320_test.adf", "L640_test.adl", "L640_stress_fullroot.adl", "CompactWelcome.adl"}) {
        w->OpenDisc(fixture(image));
        ASSERT_TRUE(w->DiscSave(temp(image)));
        EXPECT_EQ(fileBytes(temp(image)), fileBytes(fixture(image))) << image;
    }
}

TEST_F(DiscCommands, TheNameAloneDecidesTheInterleave)
{
    // A double-sided disc under another name stays in sector order; any disc under ".adl" is interleaved.
    item("OptionsPadDiscImages")->setChecked(true);
    // A ".dat" file holds the image in sector order, byte for byte.
    const std::vector<uint8_t> sectorOrder = fileBytes(savedImage("disc.dat"));
    EXPECT_EQ(sectorOrder, Module1::DiscImg);
    for (const int64_t sectors : {1280, 2560}) {
        const std::vector<uint8_t> bytes = fileBytes(savedImage("disc.ADL", sectors));
        // With padding on, both sizes fill 655360 bytes, which is 2560 sectors of 256.
        ASSERT_EQ(bytes.size(), 655360u);
        // An ".ADL" name, in upper case as well, gives the interleaved order, which differs from
        // sector order for these images.
        EXPECT_EQ(bytes, ImageFile::interleave(Module1::DiscImg)) << sectors;
        EXPECT_NE(bytes, Module1::DiscImg) << sectors;
    }
}

TEST_F(DiscCommands, SaveWritesToTheOpenFileWithoutAsking)
{
    const fs::path file = savedImage("disc.adl");
    ASSERT_GE(Module2::NewDirectory(2, "NEW"), 0);
    EXPECT_EQ(w->windowTitle(), "Tavisk - disc.adl"); // edits set the title at the next relist
    // A bound file is written without any dialog.
    item("DiscSaveDiscImage")->trigger();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_EQ(w->windowTitle(), "Tavisk - disc.adl");
    w->OpenDisc(file);
    EXPECT_GE(Module2::GetPos(2, "NEW"), 0);
}

TEST_F(DiscCommands, SaveOfANewImageAsksWithItsNameAndBindsTheImageToTheFile)
{
    // With nothing queued, the save dialog comes back cancelled, so the image is still not bound
    // to a file.
    item("DiscSaveDiscImage")->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, HostDialogs::Kind::SaveFile);
    EXPECT_EQ(dialogs[0].defaultPath, "NewDisc.adl");
    EXPECT_FALSE(Module1::gsFile.has_value());

    Module1::gDirty = true;
    chosenFiles.push_back(temp("mine.adl"));
    item("DiscSaveDiscImage")->trigger();
    EXPECT_EQ(Module1::gsFile, temp("mine.adl"));
    EXPECT_EQ(Module1::gsRoot, "mine.adl");
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_EQ(w->windowTitle(), "Tavisk - mine.adl");
    // The default new image saves to 655360 bytes.
    EXPECT_EQ(fs::file_size(temp("mine.adl")), 655360u);
}

TEST_F(DiscCommands, SaveAsAlwaysAsksStartingFromTheOpenFile)
{
    const fs::path file = savedImage("first.adf", 1280);
    chosenFiles.push_back(temp("second.adf"));
    item("DiscSaveDiscImageAs")->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    // The dialog starts from the open file's path, and after the save the image is bound to the
    // new file.
    EXPECT_EQ(HostDialogs::toPath(dialogs[0].defaultPath), file);
    EXPECT_EQ(Module1::gsFile, temp("second.adf"));
    EXPECT_EQ(fileBytes(temp("second.adf")), fileBytes(file));
}

TEST_F(DiscCommands, AFailedSaveKeepsTheNameTheFileAndTheChanges)
{
    const fs::path file = savedImage("disc.adl");
    ASSERT_GE(Module2::NewDirectory(2, "NEW"), 0);
    EXPECT_FALSE(w->DiscSave(temp("no folder") / "disc.adl"));
    ASSERT_EQ(messages.size(), 1u);
    // rfind at position 0 checks only that the message starts with this text, since the rest of it
    // may vary.
    EXPECT_EQ(messages[0].rfind("Cannot Save Disc Image : disc.adl", 0), 0u) << messages[0];
    EXPECT_EQ(Module1::gsFile, file);
    EXPECT_TRUE(Module1::gDirty);
}

TEST_F(DiscCommands, SaveOntoAReadOnlyImageSaysSoAndKeepsTheFileAndTheChanges)
{
    const fs::path file = savedImage("disc.adl");
    const std::vector<uint8_t> before = fileBytes(file);
    // Read-only for everyone; the test checks afterwards that the save left these permissions
    // unchanged.
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file, readOnly);
    ASSERT_GE(Module2::NewDirectory(2, "NEW"), 0);
    item("DiscSaveDiscImage")->trigger();
    EXPECT_EQ(messages,
              std::vector<std::string>{"Cannot Save Disc Image : disc.adl (the file is read-only)"});
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(fs::status(file).permissions(), readOnly);
    EXPECT_EQ(Module1::gsFile, file);
    EXPECT_TRUE(Module1::gDirty);
}

TEST_F(DiscCommands, ANewImageIsNeverSavedOverTheFileOpenedBefore)
{
    const fs::path file = savedImage("disc.adl");
    const std::vector<uint8_t> before = fileBytes(file);
    // The new image drops the binding to disc.adl, so Save must ask, with the new image's own
    // name, NewDisc.dat.
    item("NewDiscImage1MBHardDisc")->trigger();
    item("DiscSaveDiscImage")->trigger();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].defaultPath, "NewDisc.dat");
    EXPECT_EQ(fileBytes(file), before);
}

// Every New Disc Image command builds its geometry.
class NewDiscImage : public DiscCommands, public ::testing::WithParamInterface<BlankDisc::Geometry>
{
};

TEST_P(NewDiscImage, BuildsABlankDiscOfItsGeometry)
{
    savedImage("old.adl");
    const BlankDisc::Geometry &row = GetParam();
    item(row.itemName)->trigger();
    // The expected size is tracks times heads times sectors per track, and the image holds exactly
    // that many sectors of 256 bytes.
    const int64_t sectors = int64_t{row.tracks} * row.heads * row.sectorsPerTrack;
    EXPECT_EQ(static_cast<int64_t>(Module1::DiscImg.size()), sectors * 256);
    EXPECT_EQ(FreeSpace::discSectors(), sectors);
    EXPECT_EQ(Module1::gsRoot, row.rootName);
    EXPECT_FALSE(Module1::gsFile.has_value());
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tavisk - ") + row.rootName);
    EXPECT_EQ(CatalogueView::treeLines(w->tvwDB), QStringList{"$ 2 -1"});
    EXPECT_EQ(w->lvwDB->topLevelItemCount(), 0);
    // A blank disc uses 7 sectors, which is 1792 bytes, and everything else is free.
    EXPECT_EQ(w->MsgText->text(), QStringLiteral("%1 Bytes Free, 1792 Bytes Used").arg((sectors - 7) * 256));
    // savedImage leaves the old image unchanged, so replacing it asks no save question.
    EXPECT_TRUE(questions.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Commands, NewDiscImage, ::testing::ValuesIn(BlankDisc::newDiscCommands()),
                         [](const auto &info) { return std::string(info.param.itemName); });

// The save offer, before a command replaces the image or the window closes.
TEST_F(DiscCommands, NoLetsTheChangesGoAndTheOpenGoesOn)
{
    savedImage("disc.adl");
    // The new directory leaves unsaved changes, so the open must first offer to save them.
    ASSERT_GE(Module2::NewDirectory(2, "NEW"), 0);
    chosenFiles.push_back(fixture("S160_test.adf"));
    item("DiscOpenDiscImage")->trigger();
    // The default answer, No, lets the changes go and opens the chosen file.
    EXPECT_EQ(questions, QStringList{"Save your changes now ? | Changes will be lost"});
    EXPECT_EQ(Module1::gsRoot, "S160_test.adf");
    EXPECT_FALSE(Module1::gDirty);
}

TEST_F(DiscCommands, YesSavesToTheOpenFileAndTheOpenGoesOn)
{
    const fs::path file = savedImage("disc.adl");
    ASSERT_GE(Module2::NewDirectory(2, "NEW"), 0);
    // Yes saves to the bound file without a dialog; the queued path is then used by the open.
    answer = true;
    chosenFiles.push_back(fixture("S160_test.adf"));
    item("DiscOpenDiscImage")->trigger();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(Module1::gsRoot, "S160_test.adf");
    w->OpenDisc(file);
    EXPECT_GE(Module2::GetPos(2, "NEW"), 0);
}

// Yes with a save that is not made (dialog cancelled, or the file cannot be written) stops the command.
struct StoppedCase {
    const char *name;
    // An empty command means closing the window.
    const char *command; // menu item, or "" for closing the window
};

class ASaveNotMade : public DiscCommands, public ::testing::WithParamInterface<StoppedCase>
{
protected:
    void run()
    {
        if (*GetParam().command)
            item(GetParam().command)->trigger();
        else
            w->close();
    }
};

TEST_P(ASaveNotMade, StopsTheCommandAndKeepsTheChanges)
{
    // The new image has no file, so Yes has to ask for one through the save dialog.
    item("NewDiscImageTrackSSD320Kadf")->trigger();
    ASSERT_GE(Module2::NewDirectory(2, "NEW"), 0);
    w->GetRootTitles();
    answer = true;
    // The cancel uses the first queued answer. The fixture stays queued for the open that only
    // runs once a save has been made.
    chosenFiles.push_back(std::nullopt); // the save dialog is cancelled
    chosenFiles.push_back(fixture("S160_test.adf"));
    run();
    EXPECT_EQ(questions.size(), 1);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, HostDialogs::Kind::SaveFile);
    EXPECT_EQ(Module1::gsRoot, "NewDisc.adf");
    EXPECT_GE(Module2::GetPos(2, "NEW"), 0);
    EXPECT_TRUE(Module1::gDirty);
    // The trailing asterisk in the title marks unsaved changes.
    EXPECT_EQ(w->windowTitle(), "Tavisk - NewDisc.adf*");
    EXPECT_TRUE(w->isVisible());

    // The file cannot be written: the message, and again nothing goes on.
    chosenFiles.push_front(temp("no folder") / "x.adf");
    run();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(Module1::gDirty);
    EXPECT_EQ(Module1::gsRoot, "NewDisc.adf");
    EXPECT_TRUE(w->isVisible());

    // Now the save is made, and the command goes on.
    chosenFiles.push_front(temp("kept.adf"));
    run();
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_TRUE(fs::exists(temp("kept.adf")));
    // Only closing the window leaves it hidden.
    EXPECT_EQ(w->isVisible(), *GetParam().command != 0);
}

INSTANTIATE_TEST_SUITE_P(Callers, ASaveNotMade,
                         ::testing::Values(StoppedCase{"Open", "DiscOpenDiscImage"},
                                           StoppedCase{"NewDiscImage", "NewDiscImage1MBHardDisc"},
                                           StoppedCase{"Close", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
