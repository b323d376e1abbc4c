/*
 * Runs one series of edits on each disc image fixture and checks the image after every step. Each
 * row names a fixture file and the loader for its format. The single test makes, renames and
 * titles a directory, changes and then deletes the first root file, deletes the first root
 * directory, and compacts. A second suite loads an image whose check byte is wrong and shows that
 * the first edit writes a correct one.
 */
#include "tests/engine/edittest.h"

#include <filesystem>

namespace
{

struct FixtureRow {
    const char *name;
    const char *file;
    Engine::Outcome (*load)(const std::filesystem::path &);
};

class FixtureEditsTest : public EditTest, public ::testing::WithParamInterface<FixtureRow>
{
protected:
    void SetUp() override
    {
        const std::filesystem::path file =
            std::filesystem::path(TAVISK_FIXTURES_DIR) / "adfs" / GetParam().file;
        // A missing fixture skips the row instead of failing it, so the suite still passes where
        // the fixture folder lacks some images.
        if (!std::filesystem::exists(file))
            GTEST_SKIP() << "fixture not found: " << file;
        ASSERT_EQ(GetParam().load(file), Engine::Outcome::Done);
    }
};

// The first root entry of the kind asked for, and its slot; -1 when there is none.
int firstRootEntry(bool directory)
{
    // Slots are scanned in order in directory sector 2, the root, and the first slot whose
    // directory attribute matches the request wins.
    for (int slot = 0; slot < Catalogue::entryCount(2); ++slot)
        if (Catalogue::hasAttribute(Catalogue::entryOffset(2, slot), Catalogue::kDirectory) == directory)
            return slot;
    return -1;
}

TEST_P(FixtureEditsTest, EveryEditKeepsTheDiscConsistentAndTheOtherFilesIntact)
{
    ASSERT_TRUE(TestSupport::discIsConsistent());

    const int32_t made = Module2::NewDirectory(2, "TAVNEW");
    // A root with no free slot, as in the full-root fixture, refuses with exactly one message and
    // -1; otherwise the returned sector is the one given the title.
    if (made == -1) {
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Directory Full"});
    } else {
        EXPECT_EQ(Module2::RenameFile("TAVNEW2", "TAVNEW", 2, false), Engine::Outcome::Done);
        Module2::SetTitle(made, "Made here");
        EXPECT_TRUE(TestSupport::discIsConsistent());
    }

    const int file = firstRootEntry(false);
    if (file >= 0) {
        const std::string name = Module2::GetName(2, file);
        Module2::SetFileAddr(2, name, "FFFF1900", "FFFF8023");
        Module2::SetFileAttr(2, name, true, true, false);
        EXPECT_TRUE(TestSupport::discIsConsistent());
        EXPECT_EQ(Module2::DeleteFile(2, name, false, false), Engine::Outcome::Done);
        EXPECT_TRUE(TestSupport::discIsConsistent());
    }

    const int dir = firstRootEntry(true);
    if (dir >= 0) {
        const std::string name = Module2::GetName(2, dir);
        EXPECT_EQ(Module2::DeleteDirectory(2, Module2::GetSector(2, name), name, true, true),
                  Engine::Outcome::Done);
        EXPECT_TRUE(TestSupport::discIsConsistent());
    }

    // Compaction moves data, so the list of files is taken first and must come back unchanged; a
    // fully compacted image is left with one free region.
    const auto files = TestSupport::allFiles();
    Module6::Compact();
    EXPECT_TRUE(TestSupport::discIsConsistent());
    EXPECT_EQ(TestSupport::allFiles(), files);
    EXPECT_EQ(Module1::FreeSpaceNum, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, FixtureEditsTest,
    ::testing::Values(FixtureRow{"S160", "S160_test.adf", Module2::LoadDisc_ADF},
                      FixtureRow{"M320", "M320_test.adf", Module2::LoadDisc_ADF},
                      FixtureRow{"L640", "L640_test.adl", Module2::LoadDisc_ADL},
                      FixtureRow{"L640FullRoot", "L640_stress_fullroot.adl", Module2::LoadDisc_ADL},
                      FixtureRow{"CompactWelcome", "CompactWelcome.adl", Module2::LoadDisc_ADL},
                      FixtureRow{"Scsi10MB", "scsi0_beebem-unix.dat", Module2::LoadDisc_DAT},
                      FixtureRow{"PaulaShort", "Paula_short368896.adl", Module2::LoadDisc_ADL}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace
{

class BadCheckByteTest : public EditTest
{
};

TEST_F(BadCheckByteTest, TheFirstEditRenewsAWrongCheckByte)
{
    const std::filesystem::path file =
        std::filesystem::path(TAVISK_FIXTURES_DIR) / "adfs" / "ide0_beebem_badmapcsum.dat";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "fixture not found: " << file;
    ASSERT_EQ(Module2::LoadDisc_DAT(file), Engine::Outcome::Done);
    // The image loads despite the bad check byte, and the consistency check keeps reporting it
    // until an edit writes the map again.
    EXPECT_FALSE(TestSupport::discIsConsistent());
    EXPECT_NE(Module2::NewDirectory(2, "NEW"), -1);
    EXPECT_TRUE(TestSupport::discIsConsistent());
}

} // namespace
