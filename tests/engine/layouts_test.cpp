/*
 * Tests how disc images move between host files and the in-memory image in sector-order files
 * (.adf, .dat) and the track-interleaved .adl layout. The first tests reach the Module2 entry
 * points through load and save helpers that switch on a Layout value; later tests call ImageFile,
 * which picks the layout from the file name alone. Each test runs on the EngineTest fixture, whose
 * messages list, pad option and temporary folder are shared state that tests clear, set or
 * inspect, while Module1::DiscImg and Module1::gDirty are the engine state checked after each load
 * or save. Refusal tests require that a failed load or save leave the open image, the change flag,
 * the old file's bytes and mode, and the folder listing exactly as they were.
 */
#include "tests/engine/enginetest.h"
#include "tests/support/consistency.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/imagebuilder.h"

#include <numeric>
#include <optional>

namespace fs = std::filesystem;

namespace
{

// Names the Module2 loader and saver pair a test goes through; the choice of layout is made by the
// test, not by the file's name.
enum class Layout { ADF, ADL, DAT };

// Calls the matching Module2 loader; the return after the switch only runs for a value outside the
// three enumerators and reports Refused.
Engine::Outcome load(Layout layout, const fs::path &file)
{
    switch (layout) {
    case Layout::ADF:
        return Module2::LoadDisc_ADF(file);
    case Layout::ADL:
        return Module2::LoadDisc_ADL(file);
    case Layout::DAT:
        return Module2::LoadDisc_DAT(file);
    }
    return Engine::Outcome::Refused;
}

// Calls the matching Module2 saver; like load, a value outside the enumerators falls through to
// Refused.
Engine::Outcome save(Layout layout, const fs::path &file)
{
    switch (layout) {
    case Layout::ADF:
        return Module2::SaveDisc_ADF(file);
    case Layout::ADL:
        return Module2::SaveDisc_ADL(file);
    case Layout::DAT:
        return Module2::SaveDisc_DAT(file);
    }
    return Engine::Outcome::Refused;
}

// One fixture image and what opening it must show: disc size in sectors, number of root entries,
// title, and the first entry's name and attribute string, which are only checked when rootEntries
// is above zero.
struct FixtureCase {
    const char *file;
    Layout layout;
    uint32_t discSectors;
    int rootEntries;
    const char *title;
    const char *firstName;
    const char *firstAttr;
};

// Lets gtest print a failing case by its file name instead of dumping the struct's bytes.
void PrintTo(const FixtureCase &c, std::ostream *os)
{
    *os << c.file;
}

class RealImages : public EngineTest, public ::testing::WithParamInterface<FixtureCase>
{
};

// Fills every sector with its own number so that misplaced sectors show.
std::vector<uint8_t> numberedSectors(int64_t sectors)
{
    // Sectors are 256 bytes. The s >> 8 term keeps sectors 256 apart different: s * 7 repeats
    // every 256 sectors modulo 256, so sector 256 byte 0 gives (1792 ^ 1) & 0xFF = 1 where sector
    // 0 byte 0 gives 0.
    std::vector<uint8_t> bytes(static_cast<size_t>(sectors * 256));
    for (int64_t s = 0; s < sectors; ++s)
        for (int i = 0; i < 256; ++i)
            bytes[static_cast<size_t>(s * 256 + i)] = static_cast<uint8_t>((s * 7 + i) ^ (s >> 8));
    return bytes;
}

// Puts a valid map and root directory into the first sectors of bytes.
void makeImage(std::vector<uint8_t> &bytes, int64_t discSectors)
{
    // Only the first 7 sectors (1,792 bytes) of the blank image are copied, so bytes must hold at
    // least that many and every later sector keeps its numbered contents; 1,792 bytes is also the
    // unpadded save size of a blank disc in the last test.
    const std::vector<uint8_t> blank(BlankDisc::blankImage(discSectors));
    std::copy_n(blank.begin(), 7 * 256, bytes.begin());
}

} // namespace

TEST_P(RealImages, OpenReadsTheRootCatalogue)
{
    const FixtureCase &c = GetParam();
    // Set beforehand so the test proves that a successful open clears the change flag.
    Module1::gDirty = true;
    // On failure the first engine message is shown, so the refusal reason appears in the test
    // output.
    ASSERT_EQ(load(c.layout, fixture(c.file)), Engine::Outcome::Done)
        << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_EQ(FreeSpace::discSectors(), c.discSectors);
    EXPECT_TRUE(Catalogue::markerTest(2));
    EXPECT_EQ(Catalogue::entryCount(2), c.rootEntries);
    EXPECT_EQ(Module2::GetTitle(2), c.title);
    if (c.rootEntries > 0) {
        EXPECT_EQ(Module2::GetName(2, 0), c.firstName);
        EXPECT_EQ(Module4::FileAttr(Catalogue::entryOffset(2, 0)), c.firstAttr);
    }
}

TEST_P(RealImages, SaveThenReopenGivesTheSameDisc)
{
    const FixtureCase &c = GetParam();
    // The opened image is the reference: every save and reopen below must reproduce it.
    ASSERT_EQ(load(c.layout, fixture(c.file)), Engine::Outcome::Done);
    const std::vector<uint8_t> opened(Module1::DiscImg);
    const std::string ext = c.layout == Layout::ADF ? ".adf" : c.layout == Layout::ADL ? ".adl" : ".dat";
    // Each fixture is saved twice, with and without the pad option, under different names so the
    // two files cannot mix.
    for (bool padOption : {true, false}) {
        pad = padOption;
        const fs::path out = tempPath(std::string("saved") + (padOption ? "-pad" : "") + ext);
        Module1::gDirty = true;
        ASSERT_EQ(save(c.layout, out), Engine::Outcome::Done);
        EXPECT_FALSE(Module1::gDirty);
        // Saving must leave the in-memory image untouched; only the flag changes.
        EXPECT_EQ(Module1::DiscImg, opened) << "saving changes nothing in memory";
        ASSERT_EQ(load(c.layout, out), Engine::Outcome::Done);
        std::vector<uint8_t> expected = opened;
        // ADL is exempt because its interleaved file holds the whole layout whatever the pad
        // option, so nothing reads back as zeros there.
        if (!padOption && c.layout != Layout::ADL) {
            // Without padding the free space at the end of the disc is not written; it reads back as zeros.
            const int64_t used = ImageFile::usedSectors(c.discSectors);
            // Every byte from the first unused sector onward is expected to be zero after the
            // unpadded round trip.
            std::fill(expected.begin() + used * 256, expected.end(), 0);
        }
        EXPECT_EQ(Module1::DiscImg, expected) << (padOption ? "padded" : "unpadded");
    }
    EXPECT_TRUE(messages.empty());
}

// The final case has no root entries, so its empty firstName and firstAttr are never compared.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealImages,
    ::testing::Values(FixtureCase{"S160_test.adf", Layout::ADF, 640, 4, "ADFSS", "Test1", "WR"},
                      FixtureCase{"M320_test.adf", Layout::ADF, 1280, 4, "ADFSM", "Test1", "WR"},
                      FixtureCase{"L640_test.adl", Layout::ADL, 2560, 4, "ADFSL", "Test1", "WR"},
                      FixtureCase{"L640_stress_fullroot.adl", Layout::ADL, 2560, 47, "0123456789012345678",
                                  "0123456789", "WR"},
                      FixtureCase{"CompactWelcome.adl", Layout::ADL, 2560, 13, "Welcome 1.03C Iss4", "!BOOT",
                                  "WR"},
                      FixtureCase{"Paula_short368896.adl", Layout::ADL, 2560, 4, "$", "!BOOT", "WR"},
                      FixtureCase{"scsi0_beebem-unix.dat", Layout::DAT, 40264, 11, "$", "ASYOTC", "WR"},
                      FixtureCase{"ide0_beebem_badmapcsum.dat", Layout::DAT, 16384, 0, "$", "", ""}),
    [](const auto &info) {
        // Builds the test name from the file name, turning each non-alphanumeric character into
        // '_', e.g. "S160_test.adf" becomes "S160_test_adf"; the cast to unsigned char keeps
        // std::isalnum defined for bytes above 127.
        std::string n = info.param.file;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST_F(EngineTest, FixtureFilesReadBackWhereTheyWereWritten)
{
    // Saving with the pad option reproduces the fixture files themselves where they hold the whole disc.
    for (const char *name : {"S160_test.adf", "L640_test.adl", "CompactWelcome.adl"}) {
        const fs::path in = fixture(name);
        // The extension decides which Module2 pair is used, so the list holds only .adl and .adf
        // names.
        const bool adl = in.extension() == ".adl";
        ASSERT_EQ(adl ? Module2::LoadDisc_ADL(in) : Module2::LoadDisc_ADF(in), Engine::Outcome::Done);
        const fs::path out = tempPath(name);
        ASSERT_EQ(adl ? Module2::SaveDisc_ADL(out) : Module2::SaveDisc_ADF(out), Engine::Outcome::Done);
        std::vector<uint8_t> written = readFile(out);
        const std::vector<uint8_t> original = readFile(in);
        // A 160K disc loads into a 320K block: the tail beyond the disc is zero.
        ASSERT_GE(written.size(), original.size()) << name;
        // The saved file may run past the fixture; that extra tail must be all zeros before it is
        // cut off and the rest compared byte for byte.
        EXPECT_TRUE(std::all_of(written.begin() + static_cast<std::ptrdiff_t>(original.size()), written.end(),
                                [](uint8_t b) { return b == 0; }));
        written.resize(original.size());
        EXPECT_EQ(written, original) << name;
    }
}

TEST_F(EngineTest, RefusedFilesKeepTheOpenImage)
{
    // A fresh disc whose padded save is 163,840 bytes, as the last test shows.
    Module3::NewDisc(40, 1, 16);
    // A user change at a known address, so a refused load that overwrote the image would show in
    // the comparison.
    Module1::putByte(0x300, 0x5A); // something of the user's
    Module1::gDirty = true;
    const std::vector<uint8_t> before(Module1::DiscImg);

    writeFile(tempPath("empty.adf"), {});
    std::vector<uint8_t> junk(4096);
    // std::iota on uint8_t wraps, so the junk is 0 to 255 repeated sixteen times.
    std::iota(junk.begin(), junk.end(), 0);
    writeFile(tempPath("junk.dat"), junk);
    std::vector<uint8_t> huge(BlankDisc::blankImage(7));
    huge[0xFC] = huge[0xFD] = huge[0xFE] = 0xFF; // a 4 GB disc
    writeFile(tempPath("huge.dat"), huge);
    // The map of a 2,560-sector blank disc is kept but the file is cut to 327,680 bytes, the size
    // of the block an .adf loads into, so the disc its map gives no longer fits.
    std::vector<uint8_t> big320(BlankDisc::blankImage(2560));
    big320.resize(327680);
    writeFile(tempPath("big.adf"), big320);

    const struct {
        fs::path file;
        Layout layout;
        std::string message;
    } cases[] = {
        {fixture("D800_newdir_notHugo.adl"), Layout::ADL,
         "Not an ADFS Old Map Disc Image : D800_newdir_notHugo.adl"},
        {tempPath("empty.adf"), Layout::ADF, "Not an ADFS Old Map Disc Image : empty.adf"},
        {tempPath("junk.dat"), Layout::DAT, "Not an ADFS Old Map Disc Image : junk.dat"},
        {tempPath("huge.dat"), Layout::DAT, "Disc Image Too Large : huge.dat"},
        {tempPath("big.adf"), Layout::ADF, "Disc Image Too Large : big.adf"},
        {tempPath("missing.adl"), Layout::ADL, "Cannot Open Disc Image : missing.adl"},
        {tempDir(), Layout::DAT, "Cannot Open Disc Image : " + tempDir().filename().string()},
    };
    // Each refusal must produce exactly one message naming only the file's last component, not its
    // folder, and leave the image and the change flag as they were.
    for (const auto &c : cases) {
        messages.clear();
        EXPECT_EQ(load(c.layout, c.file), Engine::Outcome::Refused) << c.file;
        ASSERT_EQ(messages.size(), 1u) << c.file;
        EXPECT_EQ(messages[0], c.message);
        EXPECT_EQ(Module1::DiscImg, before) << c.file;
        EXPECT_TRUE(Module1::gDirty);
    }
}

TEST_F(EngineTest, SaveIntoReadOnlyFolderKeepsTheChangeFlag)
{
    // The superuser can write into a folder without write permission, so the refusal cannot be
    // tested as root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    Module3::NewDisc(40, 1, 16);
    Module1::gDirty = true;
    const fs::path folder = tempPath("ro");
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Module2::SaveDisc_ADF(folder / "x.adf"), Engine::Outcome::Refused);
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 checks that the message starts with this text, leaving room for a
    // reason after it.
    EXPECT_EQ(messages[0].rfind("Cannot Save Disc Image : x.adf", 0), 0u) << messages[0];
    EXPECT_TRUE(Module1::gDirty);
}

TEST_F(EngineTest, SaveOverAFolderFailsWithAMessage)
{
    // Works as root too: a file cannot replace a non-empty folder.
    Module3::NewDisc(40, 1, 16);
    Module1::gDirty = true;
    const fs::path folder = tempPath("taken.adf");
    // The folder holds an entry so it is non-empty and cannot be replaced by a file.
    fs::create_directories(folder / "inside");
    for (Layout layout : {Layout::ADF, Layout::ADL, Layout::DAT}) {
        messages.clear();
        EXPECT_EQ(save(layout, folder), Engine::Outcome::Refused);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "Cannot Save Disc Image : taken.adf (a folder is in the way)");
        EXPECT_TRUE(Module1::gDirty);
        // The folder and its contents survive each of the three refused saves.
        EXPECT_TRUE(fs::is_directory(folder / "inside"));
    }
    // Only the blocking folder may remain in the temporary folder, proving each save cleaned up
    // whatever it created.
    EXPECT_EQ(std::distance(fs::directory_iterator(tempDir()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

namespace
{

// The names in a folder, so that a temporary file left behind shows.
std::vector<std::string> namesIn(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so the comparisons do not depend on the order directory_iterator returns entries.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(EngineTest, SaveThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink)
{
    fs::create_directory(tempPath("discs"));
    writeFile(tempPath("discs") / "real.adf", std::vector<uint8_t>(1000, 0xEE));
    // The link holds a relative target, so the test also checks that the saved link text stays
    // exactly as written.
    fs::create_symlink(fs::path("discs") / "real.adf", tempPath("link.adf"));
    ASSERT_TRUE(TestSupport::buildImage("$.NEW 1900 801F 300", 1280));
    Module1::gDirty = true;

    // Saved through the link name; the target's 1,000 old bytes must be replaced by the whole
    // image.
    ASSERT_EQ(ImageFile::save(tempPath("link.adf")), Engine::Outcome::Done);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(Module1::gDirty);
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(tempPath("link.adf"))));
    EXPECT_EQ(fs::read_symlink(tempPath("link.adf")), fs::path("discs") / "real.adf");
    EXPECT_TRUE(Module1::DiscImg == readFile(tempPath("discs") / "real.adf"));
    // Exactly the folder and the link remain: the link was not turned into a regular file and no
    // temporary file is left.
    EXPECT_EQ(namesIn(tempDir()), (std::vector<std::string>{"discs", "link.adf"}));
    EXPECT_EQ(namesIn(tempPath("discs")), std::vector<std::string>{"real.adf"});
}

struct ModeCase {
    const char *name;
    fs::perms mode;
};

void PrintTo(const ModeCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveKeepsTheMode : public EngineTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(SaveKeepsTheMode, OfTheFileItReplaces)
{
    const fs::path file = tempPath("disc.adl");
    writeFile(file, std::vector<uint8_t>(1000, 0xEE));
    // The mode is set before the save so the test checks that the replacement file takes the old
    // file's mode.
    fs::permissions(file, GetParam().mode);
    Module3::NewDisc(80, 2, 16);
    ASSERT_EQ(ImageFile::save(file), Engine::Outcome::Done);
    EXPECT_EQ(fs::status(file).permissions(), GetParam().mode);
    // The .adl name makes ImageFile write the interleaved form of the image, not the sector order.
    EXPECT_EQ(readFile(file), ImageFile::interleave(Module1::DiscImg));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SaveKeepsTheMode,
    ::testing::Values(ModeCase{"Private", fs::perms::owner_read | fs::perms::owner_write},
                      ModeCase{"GroupReads",
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}),
    [](const auto &info) { return std::string(info.param.name); });

struct ReadOnlyCase {
    const char *name;
    const char *saved; // the name saved to: the image itself, or a link to it
};

void PrintTo(const ReadOnlyCase &c, std::ostream *os)
{
    *os << c.name;
}

class SaveOntoAReadOnlyImage : public EngineTest, public ::testing::WithParamInterface<ReadOnlyCase>
{
};

TEST_P(SaveOntoAReadOnlyImage, FailsWithAMessageAndLeavesItsBytesAndMode)
{
    // The system lets the superuser write any file; the mode alone must stop the save then.
    const ReadOnlyCase &c = GetParam();
    const fs::path folder = tempPath("discs");
    // The folder stays writable, so only the file's own mode can stop the save, including when
    // running as root.
    fs::create_directory(folder);
    const fs::path file = folder / "x.adf";
    std::vector<uint8_t> old(1000);
    std::iota(old.begin(), old.end(), uint8_t{1});
    writeFile(file, old);
    // The link's target is relative to its folder, so it reaches x.adf when saved through.
    fs::create_symlink("x.adf", folder / "link.adf");
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file, readOnly);
    Module3::NewDisc(40, 1, 16);
    Module1::gDirty = true;

    EXPECT_EQ(ImageFile::save(folder / c.saved), Engine::Outcome::Refused);
    // The message names whatever was saved to, the link name in the link case, not the target.
    EXPECT_EQ(messages, std::vector<std::string>{std::string("Cannot Save Disc Image : ") + c.saved +
                                                 " (the file is read-only)"});
    EXPECT_TRUE(Module1::gDirty);
    EXPECT_EQ(readFile(file), old);
    EXPECT_EQ(fs::status(file).permissions(), readOnly);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.adf")));
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"link.adf", "x.adf"}));
}

INSTANTIATE_TEST_SUITE_P(Names, SaveOntoAReadOnlyImage,
                         ::testing::Values(ReadOnlyCase{"TheImage", "x.adf"},
                                           ReadOnlyCase{"ALinkToIt", "link.adf"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EngineTest, SaveOverAnImageOfA250ByteNameReplacesIt)
{
    // Names reach 255 bytes; the temporary file beside the image must fit wherever the image does.
    const std::string name = std::string(246, 'n') + ".adf";
    writeFile(tempPath(name), std::vector<uint8_t>(1000, 0xEE));
    Module3::NewDisc(40, 1, 16);
    Module1::gDirty = true;
    ASSERT_EQ(ImageFile::save(tempPath(name)), Engine::Outcome::Done);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_TRUE(Module1::DiscImg == readFile(tempPath(name)));
    // Only the image remains in the folder, so no temporary file with a longer name was left
    // beside it.
    EXPECT_EQ(namesIn(tempDir()), std::vector<std::string>{name});
}

struct FailedSaveCase {
    const char *name;
    const char *reason; // what the message says after the file's name
    bool needsNonRoot;  // root writes into read-only folders
};

void PrintTo(const FailedSaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class FailedSave : public EngineTest, public ::testing::WithParamInterface<FailedSaveCase>
{
};

TEST_P(FailedSave, LeavesTheOldFileByteForByteAndNoTemporaryFile)
{
    const FailedSaveCase &c = GetParam();
    if (c.needsNonRoot && ::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const fs::path folder = tempPath("discs");
    fs::create_directory(folder);
    const fs::path file = folder / "disc.adf";
    std::vector<uint8_t> old(1000);
    std::iota(old.begin(), old.end(), uint8_t{1});
    writeFile(file, old);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    Module3::NewDisc(40, 1, 16);
    Module1::gDirty = true;
    Engine::Outcome outcome = Engine::Outcome::Done;
    // The ReadOnlyFolder case removes write permission from the folder, which the superuser
    // ignores, hence the skip above.
    if (std::string(c.name) == "ReadOnlyFolder") {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        outcome = ImageFile::save(file);
        // Full owner rights are restored before any assertion, so a failing assertion cannot leave
        // the folder read-only.
        fs::permissions(folder, fs::perms::owner_all);
    } else {
        // The first 64K of the 160K image are written, then the file system refuses the rest.
        const TestSupport::FileSizeLimit limit(64 * 1024);
        outcome = ImageFile::save(file);
    }
    EXPECT_EQ(outcome, Engine::Outcome::Refused);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("Cannot Save Disc Image : disc.adf (") + c.reason + ")");
    EXPECT_TRUE(Module1::gDirty);
    EXPECT_EQ(readFile(file), old);
    // The old file keeps both its bytes and its owner-only mode after the failed save.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"disc.adf"});
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedSave,
                         ::testing::Values(FailedSaveCase{"FileTooLarge",
                                                          "cannot write the file: File too large", false},
                                           FailedSaveCase{"ReadOnlyFolder", "Permission denied", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

TEST_F(EngineTest, AdlInterleaveRunsSideBySideTrackByTrack)
{
    // File track f maps to logical track f / 2 on side 0 when f is even and 80 + f / 2 on side 1
    // when odd: 1 gives 80, 2 gives 1, 159 gives 80 + 79 = 159.
    EXPECT_EQ(ImageFile::adlLogicalTrack(0), 0);
    EXPECT_EQ(ImageFile::adlLogicalTrack(1), 80);
    EXPECT_EQ(ImageFile::adlLogicalTrack(2), 1);
    EXPECT_EQ(ImageFile::adlLogicalTrack(159), 159);
    // adlFileTrack must invert adlLogicalTrack for all 160 file tracks.
    for (int64_t f = 0; f < 160; ++f)
        EXPECT_EQ(ImageFile::adlFileTrack(ImageFile::adlLogicalTrack(f)), f);

    std::vector<uint8_t> file = numberedSectors(2560);
    makeImage(file, 2560);
    writeFile(tempPath("n.adl"), file);
    ASSERT_EQ(Module2::LoadDisc_ADL(tempPath("n.adl")), Engine::Outcome::Done);
    // File track 1 (sectors 16..31) is logical track 80.
    EXPECT_TRUE(
        std::equal(file.begin() + 16 * 256, file.begin() + 32 * 256, Module1::DiscImg.begin() + 80 * 4096));
    // File track 2 (sectors 32..47) is logical track 1, at byte 4,096 of the image.
    EXPECT_TRUE(
        std::equal(file.begin() + 32 * 256, file.begin() + 48 * 256, Module1::DiscImg.begin() + 1 * 4096));
    ASSERT_EQ(Module2::SaveDisc_ADL(tempPath("m.adl")), Engine::Outcome::Done);
    // Saving rebuilds the original interleaved file exactly, numbered sectors and map included.
    EXPECT_EQ(readFile(tempPath("m.adl")), file);
}

TEST_F(EngineTest, AdlPartialSectorAndShortFiles)
{
    std::vector<uint8_t> file = numberedSectors(2560);
    makeImage(file, 2560);
    writeFile(tempPath("full.adl"), file);
    ASSERT_EQ(Module2::LoadDisc_ADL(tempPath("full.adl")), Engine::Outcome::Done);
    const std::vector<uint8_t> full(Module1::DiscImg);
    // One byte past the last full sector; loading ignores the partial sector and gives the same
    // image.
    file.push_back(0xAB);
    writeFile(tempPath("plus.adl"), file);
    ASSERT_EQ(Module2::LoadDisc_ADL(tempPath("plus.adl")), Engine::Outcome::Done);
    EXPECT_EQ(Module1::DiscImg, full);

    // 1,280 sectors fill logical tracks 0-39 and 80-119.
    file.resize(1280 * 256);
    writeFile(tempPath("half.adl"), file);
    ASSERT_EQ(Module2::LoadDisc_ADL(tempPath("half.adl")), Engine::Outcome::Done);
    EXPECT_TRUE(std::equal(full.begin(), full.begin() + 40 * 4096, Module1::DiscImg.begin()));
    EXPECT_TRUE(std::equal(full.begin() + 80 * 4096, full.begin() + 120 * 4096,
                           Module1::DiscImg.begin() + 80 * 4096));
    // Logical tracks 40-79 lie at file tracks past the end of the short file, so they load as
    // zeros.
    EXPECT_TRUE(std::all_of(Module1::DiscImg.begin() + 40 * 4096, Module1::DiscImg.begin() + 80 * 4096,
                            [](uint8_t b) { return b == 0; }));
}

TEST(LayoutRule, TheNameAloneChoosesTheInterleave)
{
    // Only the final component's ending counts, in any letter case.
    for (const char *name : {"x.adl", "X.ADL", "disc.Adl", "/some/folder/a b.aDL"})
        EXPECT_TRUE(ImageFile::isInterleaved(name)) << name;
    // A bare "adl", a later ending, an .adl folder or an empty name are not interleaved.
    for (const char *name : {"x.adf", "x.dat", "x.img", "adl", "x.adl.bak", "folder.adl/disc.dat", ""})
        EXPECT_FALSE(ImageFile::isInterleaved(name)) << name;
}

struct FormatRow {
    const char *name;
    const char *file;
    const char *extension; // nullptr: no image format
    bool interleaved;
    bool floppy;
};

class FormatOfTest : public ::testing::TestWithParam<FormatRow>
{
};

TEST_P(FormatOfTest, TheNameEndChoosesTheFormat)
{
    const FormatRow &row = GetParam();
    // An empty optional means the name has no image format; the test then checks nothing else.
    const std::optional<ImageFile::Format> format = ImageFile::formatOf(row.file);
    if (!row.extension) {
        EXPECT_FALSE(format);
        return;
    }
    ASSERT_TRUE(format);
    EXPECT_STREQ(format->extension, row.extension);
    EXPECT_EQ(format->interleaved, row.interleaved);
    EXPECT_EQ(format->floppy, row.floppy);
    // isInterleaved must agree with the format's interleaved flag for each name.
    EXPECT_EQ(ImageFile::isInterleaved(row.file), row.interleaved);
}

// The rows show that only the final dot ending of the final component counts, in any case.
INSTANTIATE_TEST_SUITE_P(Names, FormatOfTest,
                         ::testing::Values(FormatRow{"Adl", "disc.adl", ".adl", true, true},
                                           FormatRow{"AdlAnyCase", "/f/Disc.aDL", ".adl", true, true},
                                           FormatRow{"Adf", "game.adf", ".adf", false, true},
                                           FormatRow{"AdfUpperCase", "GAME.ADF", ".adf", false, true},
                                           FormatRow{"Dat", "scsi0.Dat", ".dat", false, false},
                                           FormatRow{"LastEndCounts", "a.adf.adl", ".adl", true, true},
                                           FormatRow{"FolderEndIgnored", "f.adl/disc.dat", ".dat", false,
                                                     false},
                                           FormatRow{"OtherEnd", "x.img", nullptr, false, false},
                                           FormatRow{"EndAfterImageEnd", "x.adl.bak", nullptr, false, false},
                                           FormatRow{"NoDot", "adl", nullptr, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Sector-order offsets are sector * 256. Interleaved: track t = sector / 16 goes to file track 2t
// when t < 80, else 2(t - 80) + 1. For 1297, t = 81 gives file track 3, so 3 * 4096 + 256. Sectors
// outside 0..2559, and negative sectors in either layout, give -1.
TEST(LayoutRule, FileOffsetsOfSectors)
{
    const struct {
        bool interleaved;
        int64_t sector;
        int64_t offset;
    } cases[] = {
        {false, 0, 0},
        {false, 5, 1280},
        {false, 270335, 270335LL * 256},
        {true, 0, 0},
        {true, 15, 15 * 256},
        {true, 16, 2 * 4096}, // side 0 track 1
        {true, 1280, 4096},
        {true, 1297, 3 * 4096 + 256}, // side 1 tracks 0, 1
        {true, 2559, 159 * 4096 + 15 * 256},
        {true, 2560, -1},
        {true, -1, -1},
        {false, -1, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImageFile::fileOffset(c.interleaved, c.sector), c.offset)
            << c.interleaved << " " << c.sector;
    // Every sector of the interleaved layout has a place of its own.
    std::vector<bool> taken(2560);
    // Each of the 2,560 sectors must land on a 256-byte boundary within 655,360 bytes and on a
    // place no other sector took, so the map is one to one.
    for (int64_t s = 0; s < 2560; ++s) {
        const int64_t at = ImageFile::fileOffset(true, s);
        ASSERT_TRUE(at >= 0 && at % 256 == 0 && at < 655360) << s;
        EXPECT_FALSE(taken[static_cast<size_t>(at / 256)]) << s;
        taken[static_cast<size_t>(at / 256)] = true;
    }
}

namespace
{

// The interleaved file of the first 2,560 sectors of an image, written out the way a real
// ".adl" file runs: side 0 track 0, side 1 track 0, side 0 track 1, ... (side 1 is logical
// tracks 80 to 159).
std::vector<uint8_t> interleavedFile(std::span<const uint8_t> image)
{
    // Builds the expected .adl file independently of ImageFile; bytes past the end of the image
    // are written as zeros, so the result is always 80 * 2 * 4096 = 655,360 bytes.
    std::vector<uint8_t> file;
    for (size_t track = 0; track < 80; ++track) {
        for (size_t side = 0; side < 2; ++side) {
            const size_t from = (side * 80 + track) * 4096;
            for (size_t i = 0; i < 4096; ++i)
                file.push_back(from + i < image.size() ? image[from + i] : 0);
        }
    }
    return file;
}

// Of a plain byte vector or the image block.
template <class Iterator> bool allZero(Iterator from, Iterator to)
{
    return std::all_of(from, to, [](uint8_t b) { return b == 0; });
}

class ImageFiles : public EngineTest
{
protected:
    // Builds an image, then writes bytes of it as the host file name; returns its path.
    fs::path hostImage(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        // The bytes go to the file unchanged; callers pass an already interleaved file for .adl
        // names.
        writeFile(tempPath(name), bytes);
        return tempPath(name);
    }
};

} // namespace

TEST_F(ImageFiles, AnAdlDiscOfAnySizeIsInterleavedOverItsWholeFile)
{
    // 1,024 sectors (64 tracks): a file fills tracks 0-31, so the directories and the files
    // in them lie on tracks 32-63, which an interleaved file keeps at its even tracks 64-126.
    ASSERT_TRUE(TestSupport::buildImage(R"(
        $.FILL 0 0 1F900
        $.GAMES.ELITE 1900 801F 3000
        $.GAMES.SAVED/
        $.GAMES.SAVED.S1 0 0 1234
        $.TEXT.NOTES 0 0 2FF LWR
    )",
                                        1024));
    // Confirms the directory lies on track 32, where the overview comment above places it.
    ASSERT_EQ(Catalogue::childSector(TestSupport::findEntry("$.GAMES")->offset) / 16, 32);
    const std::map<std::string, std::vector<uint8_t>> files = TestSupport::allFiles();
    const std::vector<uint8_t> real = interleavedFile(Module1::DiscImg);
    // A 1,024-sector disc still yields a full 655,360-byte interleaved file.
    ASSERT_EQ(real.size(), 655360u);
    const fs::path file = hostImage("m512.adl", real);

    // A different disc is opened first, so the load must replace it.
    Module3::NewDisc(40, 1, 16);
    ASSERT_EQ(ImageFile::load(file), Engine::Outcome::Done) << messages.front();
    // The size comes from the map, 1,024 sectors, not from the 2,560 sectors the file holds.
    EXPECT_EQ(FreeSpace::discSectors(), 1024);
    for (const char *dir : {"$.GAMES", "$.GAMES.SAVED", "$.TEXT"})
        EXPECT_GE(TestSupport::directorySector(dir), 0) << dir;
    EXPECT_EQ(TestSupport::allFiles(), files);
    EXPECT_TRUE(TestSupport::discIsConsistent());

    // Saving reproduces the whole interleaved file, the zero tracks beyond the disc included.
    ASSERT_EQ(ImageFile::save(tempPath("again.adl")), Engine::Outcome::Done);
    EXPECT_EQ(readFile(tempPath("again.adl")), real);
    EXPECT_TRUE(messages.empty());
}

struct AdlSize {
    int64_t sectors;
    const char *name;
};

class AdlSaves : public ImageFiles, public ::testing::WithParamInterface<AdlSize>
{
};

TEST_P(AdlSaves, ReopenAsTheSameDisc)
{
    const AdlSize &c = GetParam();
    ASSERT_TRUE(TestSupport::buildImage(R"(
        $.GAMES.ELITE 1900 801F 3000
        $.TEXT 0 0 12C LWR
    )",
                                        c.sectors));
    // Something at the disc's last sector, so a misplaced track shows.
    Module1::putByte(c.sectors * 256 - 1, 0xA5);
    // Only the disc's own sectors are kept for comparison; the image may be longer.
    const std::vector<uint8_t> disc(Module1::DiscImg.begin(), Module1::DiscImg.begin() + c.sectors * 256);
    const std::map<std::string, std::vector<uint8_t>> files = TestSupport::allFiles();
    Module1::gDirty = true;

    pad = false; // the interleaved file holds the whole layout whatever the option
    ASSERT_EQ(ImageFile::save(tempPath(c.name)), Engine::Outcome::Done);
    EXPECT_FALSE(Module1::gDirty);
    const std::vector<uint8_t> written = readFile(tempPath(c.name));
    // Even unpadded, the written file is the full interleaved layout.
    EXPECT_EQ(written, interleavedFile(Module1::DiscImg));

    ASSERT_EQ(ImageFile::load(tempPath(c.name)), Engine::Outcome::Done);
    // After reopening, the image block is always the full 655,360-byte layout, with zeros past the
    // disc's own sectors.
    EXPECT_EQ(Module1::DiscImg.size(), 655360u);
    EXPECT_TRUE(std::equal(disc.begin(), disc.end(), Module1::DiscImg.begin()));
    EXPECT_TRUE(allZero(Module1::DiscImg.begin() + c.sectors * 256, Module1::DiscImg.end()));
    EXPECT_EQ(TestSupport::allFiles(), files);
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, AdlSaves,
                         ::testing::Values(AdlSize{640, "s.adl"}, AdlSize{1280, "m.adl"},
                                           AdlSize{2560, "l.adl"}, AdlSize{1280, "UPPER.ADL"}),
                         [](const auto &info) {
                             // Adds "_upper" or "_lower" so the two 1,280-sector cases get
                             // distinct test names, which gtest requires.
                             return std::to_string(info.param.sectors) + "_" +
                                    (std::string(info.param.name) == "UPPER.ADL" ? "upper" : "lower");
                         });

TEST_F(ImageFiles, ADiscLargerThanTheAdlLayoutReadsItsFileAndSavesOnlyWhileTheRestIsZero)
{
    // A DOS Plus disc: its map gives 2,720 sectors and no free space; its file holds 2,560.
    ASSERT_TRUE(TestSupport::buildImage(R"(
        $.DOSPLUS.DISK 0 0 9E000
        $.README 0 0 800
    )",
                                        2720));
    // Clearing the free-space list and rewriting the map leaves the map with no free space.
    Module1::FreeSpaceNum = 0;
    Module2::writeFreeSpaceMap();
    const std::map<std::string, std::vector<uint8_t>> files = TestSupport::allFiles();
    // interleavedFile takes only the first 2,560 sectors, dropping the 160 sectors beyond them.
    const std::vector<uint8_t> real = interleavedFile(Module1::DiscImg);
    const fs::path file = hostImage("dosplus.adl", real);

    Module3::NewDisc(40, 1, 16);
    ASSERT_EQ(ImageFile::load(file), Engine::Outcome::Done) << messages.front();
    EXPECT_EQ(FreeSpace::discSectors(), 2720);
    EXPECT_EQ(Module1::FreeSpaceNum, 0);
    // The image takes the 2,720 sectors from the map; the 160 the file cannot hold load as zeros.
    ASSERT_EQ(Module1::DiscImg.size(), 2720u * 256);
    EXPECT_TRUE(allZero(Module1::DiscImg.begin() + 2560 * 256, Module1::DiscImg.end()));
    EXPECT_EQ(TestSupport::allFiles(), files);
    // Saving succeeds only while those sectors are all zero, and reproduces the original file.
    ASSERT_EQ(ImageFile::save(tempPath("again.adl")), Engine::Outcome::Done);
    EXPECT_EQ(readFile(tempPath("again.adl")), real);

    // Once something lies beyond the layout, the ".adl" file would lose it: refused, nothing written.
    Module1::putByte(2719 * 256 + 255, 1);
    Module1::gDirty = true;
    EXPECT_EQ(ImageFile::save(tempPath("lost.ADL")), Engine::Outcome::Refused);
    EXPECT_EQ(messages,
              std::vector<std::string>{"Disc Too Large for an .adl File : lost.ADL (save it as .dat)"});
    EXPECT_FALSE(fs::exists(tempPath("lost.ADL")));
    EXPECT_TRUE(Module1::gDirty);
    // Only dosplus.adl and again.adl remain, so the refused save created nothing.
    EXPECT_EQ(std::distance(fs::directory_iterator(tempDir()), fs::directory_iterator()), 2);
    // In sector order it keeps every sector.
    messages.clear();
    // With padding the .dat file holds all 2,720 sectors, the non-zero last byte included.
    pad = true;
    ASSERT_EQ(ImageFile::save(tempPath("whole.dat")), Engine::Outcome::Done);
    EXPECT_EQ(readFile(tempPath("whole.dat")), Module1::DiscImg);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImageFiles, OtherNamesHoldTheSectorsInOrderAtEverySize)
{
    ASSERT_TRUE(TestSupport::buildImage(R"(
        $.GAMES.ELITE 1900 801F 3000
        $.TEXT 0 0 12C LWR
    )"));
    Module1::putByte(2559 * 256 + 7, 0x5A);
    const std::vector<uint8_t> disc(Module1::DiscImg);
    const std::map<std::string, std::vector<uint8_t>> files = TestSupport::allFiles();
    pad = true;
    // .adf, .dat and even .img, which has no format, all load and save in plain sector order.
    for (const char *name : {"l.dat", "l.adf", "L.ADF", "l.img"}) {
        const fs::path file = hostImage(std::string("in-") + name, disc);
        // A fresh disc is opened before each load so the comparison proves the file was read.
        Module3::NewDisc(40, 1, 16);
        ASSERT_EQ(ImageFile::load(file), Engine::Outcome::Done) << name << ": " << messages.front();
        EXPECT_EQ(Module1::DiscImg, disc) << name;
        EXPECT_EQ(TestSupport::allFiles(), files) << name;
        ASSERT_EQ(ImageFile::save(tempPath(name)), Engine::Outcome::Done);
        EXPECT_EQ(readFile(tempPath(name)), disc) << name;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ImageFiles, RefusedFilesThroughTheRule)
{
    Module3::NewDisc(40, 1, 16);
    const std::vector<uint8_t> before(Module1::DiscImg);
    std::vector<uint8_t> vast(BlankDisc::blankImage(7));
    vast[0xFC] = vast[0xFD] = vast[0xFE] = 0xFF;
    // The map bytes set above are interleaved into an .adl file, so the size check runs through
    // the .adl path too.
    const fs::path vastFile = hostImage("vast.adl", interleavedFile(vast));
    const struct {
        fs::path file;
        std::string message;
    } cases[] = {
        {fixture("D800_newdir_notHugo.adl"), "Not an ADFS Old Map Disc Image : D800_newdir_notHugo.adl"},
        {vastFile, "Disc Image Too Large : vast.adl"},
        {tempPath("missing.ADL"), "Cannot Open Disc Image : missing.ADL"},
        {tempPath("missing.dat"), "Cannot Open Disc Image : missing.dat"},
    };
    // Through ImageFile too, each refusal gives exactly one message and leaves the image as it
    // was.
    for (const auto &c : cases) {
        messages.clear();
        EXPECT_EQ(ImageFile::load(c.file), Engine::Outcome::Refused) << c.file;
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(Module1::DiscImg, before) << c.file;
    }
}

TEST_F(EngineTest, AdfShortFilesFillWhatTheyCover)
{
    std::vector<uint8_t> bytes = numberedSectors(640);
    makeImage(bytes, 640);
    writeFile(tempPath("s.adf"), bytes);
    ASSERT_EQ(Module2::LoadDisc_ADF(tempPath("s.adf")), Engine::Outcome::Done);
    // A 640-sector disc loads into a 327,680-byte block with the sectors past 640 zeroed.
    EXPECT_EQ(Module1::DiscImg.size(), 327680u);
    EXPECT_EQ(FreeSpace::discSectors(), 640);
    EXPECT_TRUE(std::all_of(Module1::DiscImg.begin() + 640 * 256, Module1::DiscImg.end(),
                            [](uint8_t b) { return b == 0; }));

    // Cut to 10 sectors and 17 bytes; the 7-sector map still fits, and the map's larger size does
    // not stop the load.
    bytes.resize(10 * 256 + 17);
    writeFile(tempPath("odd.adf"), bytes);
    ASSERT_EQ(Module2::LoadDisc_ADF(tempPath("odd.adf")), Engine::Outcome::Done);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), Module1::DiscImg.begin()));
    // The rest of the partial eleventh sector reads as zeros.
    EXPECT_TRUE(std::all_of(Module1::DiscImg.begin() + 10 * 256 + 17, Module1::DiscImg.begin() + 11 * 256,
                            [](uint8_t b) { return b == 0; }));
}

TEST_F(EngineTest, DatLongerThanItsDiscLoadsAsTheDisc)
{
    // The file holds 4,300 sectors while the map gives 4,224; the extra sectors are not loaded.
    std::vector<uint8_t> bytes = numberedSectors(4300);
    makeImage(bytes, 4224);
    writeFile(tempPath("long.dat"), bytes);
    Module1::gDirty = true;
    ASSERT_EQ(Module2::LoadDisc_DAT(tempPath("long.dat")), Engine::Outcome::Done);
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_EQ(Module1::DiscImg.size(), 4224u * 256);
    // The busy indicator is switched on once and off once during the load.
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, false}));
    pad = true;
    ASSERT_EQ(Module2::SaveDisc_DAT(tempPath("out.dat")), Engine::Outcome::Done);
    // The padded save writes exactly the disc's sectors, not the file's longer length.
    EXPECT_EQ(readFile(tempPath("out.dat")).size(), 4224u * 256);
}

TEST_F(EngineTest, UnpaddedSaveStopsAtTheLastFreeRegionOnly)
{
    Module3::NewDisc(40, 1, 16);
    pad = false;
    ASSERT_EQ(Module2::SaveDisc_ADF(tempPath("blank.adf")), Engine::Outcome::Done);
    // A blank disc's unpadded save writes only the first 7 sectors, where its map and root lie.
    EXPECT_EQ(readFile(tempPath("blank.adf")).size(), 1792u);
    pad = true;
    ASSERT_EQ(Module2::SaveDisc_ADF(tempPath("blankpad.adf")), Engine::Outcome::Done);
    EXPECT_EQ(readFile(tempPath("blankpad.adf")).size(), 163840u);

    // A full disc, and a disc whose only free space is in the middle: every used sector is written.
    pad = false;
    // A byte in the last sector, which stays in use once the free-space list is cleared.
    Module1::putByte(640 * 256 - 1, 0x77);
    Module1::FreeSpaceNum = 0;
    Module2::writeFreeSpaceMap();
    ASSERT_EQ(Module2::SaveDisc_ADF(tempPath("full.adf")), Engine::Outcome::Done);
    EXPECT_EQ(readFile(tempPath("full.adf")).size(), 163840u);
    // One free region is placed in the middle of the disc; the last sectors stay used.
    Module1::FreeSpaceMap[0] = 100;
    Module1::FreeSpaceLen[0] = 20;
    Module1::FreeSpaceNum = 1;
    Module2::writeFreeSpaceMap();
    ASSERT_EQ(Module2::SaveDisc_DAT(tempPath("middle.dat")), Engine::Outcome::Done);
    const std::vector<uint8_t> middle = readFile(tempPath("middle.dat"));
    ASSERT_EQ(middle.size(), 163840u);
    // The unpadded save still reaches the last sector, ending with the 0x77 byte.
    EXPECT_EQ(middle.back(), 0x77);
}
