#include "tests/engine/enginetest.h"

#include <numeric>

namespace fs = std::filesystem;

namespace
{

enum class Layout { ADF, ADL, DAT };

bool load(Layout layout, const fs::path &file)
{
    switch (layout) {
    case Layout::ADF:
        return Module2::LoadDisc_ADF(file);
    case Layout::ADL:
        return Module2::LoadDisc_ADL(file);
    case Layout::DAT:
        return Module2::LoadDisc_DAT(file);
    }
    return true;
}

bool save(Layout layout, const fs::path &file)
{
    switch (layout) {
    case Layout::ADF:
        return Module2::SaveDisc_ADF(file);
    case Layout::ADL:
        return Module2::SaveDisc_ADL(file);
    case Layout::DAT:
        return Module2::SaveDisc_DAT(file);
    }
    return true;
}

struct FixtureCase {
    const char *file;
    Layout layout;
    uint32_t discSectors;
    int rootEntries;
    const char *title;
    const char *firstName;
    const char *firstAttr;
};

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
    std::vector<uint8_t> bytes(static_cast<size_t>(sectors * 256));
    for (int64_t s = 0; s < sectors; ++s)
        for (int i = 0; i < 256; ++i)
            bytes[static_cast<size_t>(s * 256 + i)] = static_cast<uint8_t>((s * 7 + i) ^ (s >> 8));
    return bytes;
}

// Puts a valid map and root directory into the first sectors of bytes.
void makeImage(std::vector<uint8_t> &bytes, int64_t discSectors)
{
    const std::vector<uint8_t> blank = BlankDisc::blankImage(discSectors);
    std::copy_n(blank.begin(), 7 * 256, bytes.begin());
}

} // namespace

TEST_P(RealImages, OpenReadsTheRootCatalogue)
{
    const FixtureCase &c = GetParam();
    Module1::gDirty = true;
    ASSERT_FALSE(load(c.layout, fixture(c.file))) << (messages.empty() ? "" : messages[0]);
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
    ASSERT_FALSE(load(c.layout, fixture(c.file)));
    const std::vector<uint8_t> opened = Module1::DiscImg;
    const std::string ext = c.layout == Layout::ADF ? ".adf" : c.layout == Layout::ADL ? ".adl" : ".dat";
    for (bool padOption : {true, false}) {
        pad = padOption;
        const fs::path out = tempPath(std::string("saved") + (padOption ? "-pad" : "") + ext);
        Module1::gDirty = true;
        ASSERT_FALSE(save(c.layout, out));
        EXPECT_FALSE(Module1::gDirty);
        EXPECT_EQ(Module1::DiscImg, opened) << "saving changes nothing in memory";
        ASSERT_FALSE(load(c.layout, out));
        std::vector<uint8_t> expected = opened;
        if (!padOption && c.layout != Layout::ADL) {
            // Without padding the free space at the end of the disc is not written; it reads back as zeros.
            const int64_t used = ImageFile::usedSectors(c.discSectors);
            std::fill(expected.begin() + used * 256, expected.end(), 0);
        }
        EXPECT_EQ(Module1::DiscImg, expected) << (padOption ? "padded" : "unpadded");
    }
    EXPECT_TRUE(messages.empty());
}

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
        const bool adl = in.extension() == ".adl";
        ASSERT_FALSE(adl ? Module2::LoadDisc_ADL(in) : Module2::LoadDisc_ADF(in));
        const fs::path out = tempPath(name);
        ASSERT_FALSE(adl ? Module2::SaveDisc_ADL(out) : Module2::SaveDisc_ADF(out));
        std::vector<uint8_t> written = readFile(out);
        const std::vector<uint8_t> original = readFile(in);
        // A 160K disc loads into a 320K block: the tail beyond the disc is zero.
        ASSERT_GE(written.size(), original.size()) << name;
        EXPECT_TRUE(std::all_of(written.begin() + static_cast<std::ptrdiff_t>(original.size()), written.end(),
                                [](uint8_t b) { return b == 0; }));
        written.resize(original.size());
        EXPECT_EQ(written, original) << name;
    }
}

TEST_F(EngineTest, RefusedFilesKeepTheOpenImage)
{
    Module3::NewDisc(40, 1, 16);
    Module1::putByte(0x300, 0x5A); // something of the user's
    Module1::gDirty = true;
    const std::vector<uint8_t> before = Module1::DiscImg;

    writeFile(tempPath("empty.adf"), {});
    std::vector<uint8_t> junk(4096);
    std::iota(junk.begin(), junk.end(), 0);
    writeFile(tempPath("junk.dat"), junk);
    std::vector<uint8_t> huge = BlankDisc::blankImage(7);
    huge[0xFC] = huge[0xFD] = huge[0xFE] = 0xFF; // a 4 GB disc
    writeFile(tempPath("huge.dat"), huge);
    std::vector<uint8_t> big320 = BlankDisc::blankImage(2560);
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
    for (const auto &c : cases) {
        messages.clear();
        EXPECT_TRUE(load(c.layout, c.file)) << c.file;
        ASSERT_EQ(messages.size(), 1u) << c.file;
        EXPECT_EQ(messages[0], c.message);
        EXPECT_EQ(Module1::DiscImg, before) << c.file;
        EXPECT_TRUE(Module1::gDirty);
    }
}

TEST_F(EngineTest, SaveIntoReadOnlyFolderKeepsTheChangeFlag)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    Module3::NewDisc(40, 1, 16);
    Module1::gDirty = true;
    const fs::path folder = tempPath("ro");
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(Module2::SaveDisc_ADF(folder / "x.adf"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Cannot Save Disc Image : x.adf", 0), 0u) << messages[0];
    EXPECT_TRUE(Module1::gDirty);
}

TEST_F(EngineTest, SaveOverAFolderFailsWithAMessage)
{
    // Works as root too: a file cannot replace a non-empty folder.
    Module3::NewDisc(40, 1, 16);
    Module1::gDirty = true;
    const fs::path folder = tempPath("taken.adf");
    fs::create_directories(folder / "inside");
    for (Layout layout : {Layout::ADF, Layout::ADL, Layout::DAT}) {
        messages.clear();
        EXPECT_TRUE(save(layout, folder));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind("Cannot Save Disc Image : taken.adf", 0), 0u) << messages[0];
        EXPECT_TRUE(Module1::gDirty);
        EXPECT_TRUE(fs::is_directory(folder / "inside"));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(tempDir()), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST_F(EngineTest, AdlInterleaveRunsSideBySideTrackByTrack)
{
    EXPECT_EQ(ImageFile::adlLogicalTrack(0), 0);
    EXPECT_EQ(ImageFile::adlLogicalTrack(1), 80);
    EXPECT_EQ(ImageFile::adlLogicalTrack(2), 1);
    EXPECT_EQ(ImageFile::adlLogicalTrack(159), 159);
    for (int64_t f = 0; f < 160; ++f)
        EXPECT_EQ(ImageFile::adlFileTrack(ImageFile::adlLogicalTrack(f)), f);

    std::vector<uint8_t> file = numberedSectors(2560);
    makeImage(file, 2560);
    writeFile(tempPath("n.adl"), file);
    ASSERT_FALSE(Module2::LoadDisc_ADL(tempPath("n.adl")));
    // File track 1 (sectors 16..31) is logical track 80.
    EXPECT_TRUE(
        std::equal(file.begin() + 16 * 256, file.begin() + 32 * 256, Module1::DiscImg.begin() + 80 * 4096));
    EXPECT_TRUE(
        std::equal(file.begin() + 32 * 256, file.begin() + 48 * 256, Module1::DiscImg.begin() + 1 * 4096));
    ASSERT_FALSE(Module2::SaveDisc_ADL(tempPath("m.adl")));
    EXPECT_EQ(readFile(tempPath("m.adl")), file);
}

TEST_F(EngineTest, AdlPartialSectorAndShortFiles)
{
    std::vector<uint8_t> file = numberedSectors(2560);
    makeImage(file, 2560);
    writeFile(tempPath("full.adl"), file);
    ASSERT_FALSE(Module2::LoadDisc_ADL(tempPath("full.adl")));
    const std::vector<uint8_t> full = Module1::DiscImg;
    file.push_back(0xAB);
    writeFile(tempPath("plus.adl"), file);
    ASSERT_FALSE(Module2::LoadDisc_ADL(tempPath("plus.adl")));
    EXPECT_EQ(Module1::DiscImg, full);

    // 1,280 sectors fill logical tracks 0-39 and 80-119.
    file.resize(1280 * 256);
    writeFile(tempPath("half.adl"), file);
    ASSERT_FALSE(Module2::LoadDisc_ADL(tempPath("half.adl")));
    EXPECT_TRUE(std::equal(full.begin(), full.begin() + 40 * 4096, Module1::DiscImg.begin()));
    EXPECT_TRUE(std::equal(full.begin() + 80 * 4096, full.begin() + 120 * 4096,
                           Module1::DiscImg.begin() + 80 * 4096));
    EXPECT_TRUE(std::all_of(Module1::DiscImg.begin() + 40 * 4096, Module1::DiscImg.begin() + 80 * 4096,
                            [](uint8_t b) { return b == 0; }));
}

TEST_F(EngineTest, AnyDiscSizeSurvivesTheAdlLayout)
{
    // Only a 2,560-sector disc is interleaved; others keep image order both ways.
    for (int64_t sectors : {640, 1280}) {
        std::vector<uint8_t> bytes = numberedSectors(sectors);
        makeImage(bytes, sectors);
        writeFile(tempPath("in.adf"), bytes);
        ASSERT_FALSE(Module2::LoadDisc_ADF(tempPath("in.adf")));
        const std::vector<uint8_t> disc(Module1::DiscImg.begin(), Module1::DiscImg.begin() + sectors * 256);
        ASSERT_FALSE(Module2::SaveDisc_ADL(tempPath("out.adl")));
        EXPECT_EQ(readFile(tempPath("out.adl")), disc);
        ASSERT_FALSE(Module2::LoadDisc_ADL(tempPath("out.adl")));
        EXPECT_TRUE(std::equal(disc.begin(), disc.end(), Module1::DiscImg.begin())) << sectors;
    }
}

TEST_F(EngineTest, AdfShortFilesFillWhatTheyCover)
{
    std::vector<uint8_t> bytes = numberedSectors(640);
    makeImage(bytes, 640);
    writeFile(tempPath("s.adf"), bytes);
    ASSERT_FALSE(Module2::LoadDisc_ADF(tempPath("s.adf")));
    EXPECT_EQ(Module1::DiscImg.size(), 327680u);
    EXPECT_EQ(FreeSpace::discSectors(), 640);
    EXPECT_TRUE(std::all_of(Module1::DiscImg.begin() + 640 * 256, Module1::DiscImg.end(),
                            [](uint8_t b) { return b == 0; }));

    bytes.resize(10 * 256 + 17);
    writeFile(tempPath("odd.adf"), bytes);
    ASSERT_FALSE(Module2::LoadDisc_ADF(tempPath("odd.adf")));
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), Module1::DiscImg.begin()));
    EXPECT_TRUE(std::all_of(Module1::DiscImg.begin() + 10 * 256 + 17, Module1::DiscImg.begin() + 11 * 256,
                            [](uint8_t b) { return b == 0; }));
}

TEST_F(EngineTest, DatLongerThanItsDiscLoadsAsTheDisc)
{
    std::vector<uint8_t> bytes = numberedSectors(4300);
    makeImage(bytes, 4224);
    writeFile(tempPath("long.dat"), bytes);
    Module1::gDirty = true;
    ASSERT_FALSE(Module2::LoadDisc_DAT(tempPath("long.dat")));
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_EQ(Module1::DiscImg.size(), 4224u * 256);
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, false}));
    pad = true;
    ASSERT_FALSE(Module2::SaveDisc_DAT(tempPath("out.dat")));
    EXPECT_EQ(readFile(tempPath("out.dat")).size(), 4224u * 256);
}

TEST_F(EngineTest, UnpaddedSaveStopsAtTheLastFreeRegionOnly)
{
    Module3::NewDisc(40, 1, 16);
    pad = false;
    ASSERT_FALSE(Module2::SaveDisc_ADF(tempPath("blank.adf")));
    EXPECT_EQ(readFile(tempPath("blank.adf")).size(), 1792u);
    pad = true;
    ASSERT_FALSE(Module2::SaveDisc_ADF(tempPath("blankpad.adf")));
    EXPECT_EQ(readFile(tempPath("blankpad.adf")).size(), 163840u);

    // A full disc, and a disc whose only free space is in the middle: every used sector is written.
    pad = false;
    Module1::putByte(640 * 256 - 1, 0x77);
    Module1::FreeSpaceNum = 0;
    Module2::writeFreeSpaceMap();
    ASSERT_FALSE(Module2::SaveDisc_ADF(tempPath("full.adf")));
    EXPECT_EQ(readFile(tempPath("full.adf")).size(), 163840u);
    Module1::FreeSpaceMap[0] = 100;
    Module1::FreeSpaceLen[0] = 20;
    Module1::FreeSpaceNum = 1;
    Module2::writeFreeSpaceMap();
    ASSERT_FALSE(Module2::SaveDisc_DAT(tempPath("middle.dat")));
    const std::vector<uint8_t> middle = readFile(tempPath("middle.dat"));
    ASSERT_EQ(middle.size(), 163840u);
    EXPECT_EQ(middle.back(), 0x77);
}
