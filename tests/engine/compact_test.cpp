/*
 * Tests Compact, which moves files and directory blocks down the disc so the free space ends as
 * one region after them, rewriting entry start sectors, parent pointers and the map. Tests compare
 * allFiles() and the entries before and after to show that contents survive, and they check where
 * runs land. A damaged disc must be refused with a message and no change at all. Deleting a file
 * also compacts the disc when its release would need an eightieth free region.
 */
#include "tests/engine/edittest.h"

#include <algorithm>

namespace
{

class CompactTest : public EditTest
{
};

// Makes the entry in slot of dir a directory entry named name that starts at sector.
void writeDirectoryEntry(int32_t dir, int slot, const std::string &name, int64_t sector)
{
    const int64_t e = Catalogue::entryOffset(dir, slot);
    const std::array<uint8_t, 10> bytes = Catalogue::encodeName(name);
    for (int i = 0; i < 10; ++i)
        Module1::DiscImg[static_cast<size_t>(e + i)] = bytes[static_cast<size_t>(i)] | (i == 3 ? 0x80 : 0);
    Module1::writeLE(e + Catalogue::kStart, 3, static_cast<uint32_t>(sector));
}

TEST_F(CompactTest, AnEmptyRootLeavesOneRegionFromSectorSeven)
{
    Module3::NewDisc(160, 1, 16);
    Module1::gsRoot = "NewDisc.adl";
    Module1::DiscImg[0x000] = 20; // a map that claims the free space starts later
    ui.clear();
    Module6::Compact();
    // The map is rebuilt from the catalogue: the altered start is ignored, and the check bytes
    // match those of a blank 640K disc.
    EXPECT_EQ(freeRegions(), (Regions{{7, 2553}}));
    EXPECT_EQ(Module1::GetByte(0x0FF, 0xFF), 0x11);
    EXPECT_EQ(Module1::GetByte(0x1FF, 0xFF), 0x05);
    EXPECT_TRUE(Module1::gDirty);
    EXPECT_EQ(ui.statusLines, std::vector<std::string>{"Compacting Disc"});
    EXPECT_EQ(ui.titles, std::vector<std::string>{"Tavisk - NewDisc.adl"});
    EXPECT_EQ(ui.busy, (std::vector<bool>{true, false}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CompactTest, ContiguousFilesStayWhereTheyAre)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 100\n$.B.C 0 0 345\n$.D 0 0 0"));
    const std::vector<uint8_t> before(Module1::DiscImg);
    Module6::Compact();
    EXPECT_TRUE(std::equal(before.begin() + 0x200, before.end(), Module1::DiscImg.begin() + 0x200));
    // A at 7, B's 5-sector block, C's 4 sectors (0x345 bytes) and D's one sector end at 17.
    // Nothing moves, so only the map sectors may differ.
    EXPECT_EQ(freeRegions(), (Regions{{18, 2542}}));
}

TEST_F(CompactTest, AnEmptyFileTakesItsOneSectorAlong)
{
    ASSERT_TRUE(TestSupport::buildImage("$.GAP 0 0 200\n$.EMPTY 0 0 0\n$.Z 0 0 100"));
    Module1::DiscImg[9 * 256 + 17] = 0xAB; // a leftover byte in EMPTY's sector
    ASSERT_EQ(Module2::DeleteFile(2, "GAP", false, false), Engine::Outcome::Done);
    // GAP's 2 sectors at 7–8 are freed, so EMPTY moves from 9 to 7 with its whole sector and Z
    // moves from 10 to 8.
    Module6::Compact();
    EXPECT_EQ(Module2::GetSector(2, "EMPTY"), 7);
    EXPECT_EQ(Module2::GetSector(2, "Z"), 8);
    EXPECT_EQ(Module1::GetByte(7 * 256 + 17, 0xFF), 0xAB);
    EXPECT_EQ(TestSupport::allFiles().at("$.Z"), TestSupport::pattern("$.Z", 0x100));
    EXPECT_EQ(freeRegions(), (Regions{{9, 2551}}));
}

TEST_F(CompactTest, AFullDiscHasNoFreeRegionAtAll)
{
    // 0x4900 bytes are 73 sectors, exactly the 80-sector disc less the 7 taken by the map and
    // root.
    ASSERT_TRUE(TestSupport::buildImage("$.REST 0 0 4900", 80));
    ASSERT_TRUE(freeRegions().empty());
    Module6::Compact();
    EXPECT_TRUE(freeRegions().empty());
    EXPECT_EQ(Module1::GetByte(0x1FE, 0xFF), 0);
}

TEST_F(CompactTest, ADirectoryBelowItsParentKeepsEntryAndParentPointerRight)
{
    ASSERT_TRUE(TestSupport::buildImage("$.T/\n$.G 0 0 300\n$.P/\n$.P.F 0 0 234"));
    ASSERT_EQ(Module2::DeleteFile(2, "T", true, false), Engine::Outcome::Done);
    ASSERT_EQ(Module2::DeleteFile(2, "G", false, false), Engine::Outcome::Done);
    ASSERT_TRUE(TestSupport::addEntries("$.P.C.INNER 0 0 120"));
    // T and G freed sectors 7–14. C's block takes 7–11 and INNER takes 12–13, leaving sector 14
    // free and C below its parent P at 15.
    ASSERT_EQ(TestSupport::directorySector("$.P.C"), 7);
    const auto files = TestSupport::allFiles();
    // TrackedSector follows P's sector through Compact. P moves down to 14, and C's parent pointer
    // must name 14 as well.
    Compaction::TrackedSector p(TestSupport::directorySector("$.P"));
    Module6::Compact();
    EXPECT_EQ(TestSupport::directorySector("$.P.C"), 7);
    EXPECT_EQ(TestSupport::directorySector("$.P"), 14);
    EXPECT_EQ(p.value(), 14);
    EXPECT_EQ(TestSupport::allFiles(), files);
    EXPECT_EQ(Module1::readLE(Catalogue::dirOffset(2) + Catalogue::kParent, 3), 0u); // the root's stays
}

TEST_F(CompactTest, RunsBetweenManyHolesMoveWithTheirEntriesAtEveryDepth)
{
    // Files, directories and their entries interleaved over three levels, with a hole after every
    // third file: many runs move, directories among them, each by a different distance.
    std::string lines;
    // Each F file gets a different length, 100 + 37 × i, so the runs between holes differ in size.
    const auto group = [](int i) { return std::to_string(i / 40); };
    for (int i = 0; i < 120; ++i)
        lines += "$.A" + group(i) + ".B" + std::to_string(i % 3) + ".F" + std::to_string(i) + " 0 0 " +
                 std::to_string(100 + 37 * i) + "\n$.H" + group(i) + ".G" + std::to_string(i) + " 0 0 100\n";
    ASSERT_TRUE(TestSupport::buildImage(lines, 8448));
    // Every third G file is deleted, leaving 40 holes spread through the H directories.
    for (int i = 0; i < 120; i += 3)
        ASSERT_EQ(Module2::DeleteFile(TestSupport::directorySector("$.H" + group(i)), "G" + std::to_string(i),
                                      false, false),
                  Engine::Outcome::Done);
    const auto files = TestSupport::allFiles();
    const auto entries = entriesWithoutSectors();
    Module6::Compact();
    EXPECT_EQ(Module1::FreeSpaceNum, 1);
    EXPECT_EQ(TestSupport::allFiles(), files);
    EXPECT_EQ(entriesWithoutSectors(), entries);
}

TEST_F(CompactTest, TheEightiethRegionCompactsAndKeepsEveryFile)
{
    ASSERT_TRUE(TestSupport::buildImage(fragmentedLines(79, 0)));
    punchHoles(78);
    ASSERT_EQ(Module1::FreeSpaceNum, 79);
    EXPECT_TRUE(ui.statusLines.empty());
    const auto files = filesOutside("$.H1.F38");

    const int32_t h1 = TestSupport::directorySector("$.H1");
    // F38's release would make an eightieth region, so DeleteFile compacts the disc down to one
    // region.
    ASSERT_EQ(Module2::DeleteFile(h1, "F38", false, false), Engine::Outcome::Done);
    EXPECT_EQ(ui.statusLines, std::vector<std::string>{"Compacting Disc"});
    EXPECT_EQ(Module1::FreeSpaceNum, 1);
    EXPECT_EQ(TestSupport::allFiles(), files);
}

TEST_F(CompactTest, AnEntryFoundBySlotNotByNameKeepsANulPaddedDirectory)
{
    ASSERT_TRUE(TestSupport::buildImage("$.GAP 0 0 300\n$.GAMES.ELITE 1900 801F 1200\n$.GAMES.ZAP 0 0 10"));
    // GAMES sorts before GAP and takes slot 0; its block at 10 must move to 7.
    ASSERT_EQ(Module2::DeleteFile(2, "GAP", false, false), Engine::Outcome::Done);
    // GAMES's entry ends in NULs instead of CR, as some discs have it.
    const int64_t e = Catalogue::entryOffset(2, 0);
    Module1::DiscImg[static_cast<size_t>(e + 5)] = 0;
    const auto files = TestSupport::allFiles();
    Module6::Compact();
    EXPECT_TRUE(ui.messages.empty());
    // The entry is rewritten by its slot, since its NUL-padded name no longer reads as GAMES.
    EXPECT_EQ(Catalogue::childSector(e), 7);
    EXPECT_EQ(TestSupport::allFiles(), files);
}

TEST_F(CompactTest, ABlockWithoutTheMarkerMovesAsItIs)
{
    // Once its marker is overwritten, the block would not pass the fixture's final check.
    skipFinalCheck();
    ASSERT_TRUE(TestSupport::buildImage("$.GAP 0 0 300\n$.ODD/"));
    ASSERT_EQ(Module2::DeleteFile(2, "GAP", false, false), Engine::Outcome::Done);
    // Byte 1 lies in the marker, as 0x201 does for the root.
    Module1::DiscImg[10 * 256 + 1] = 'X';
    const std::vector<uint8_t> block(Module1::DiscImg.begin() + 10 * 256,
                                     Module1::DiscImg.begin() + 15 * 256);
    Module6::Compact();
    EXPECT_EQ(std::vector<uint8_t>(Module1::DiscImg.begin() + 7 * 256, Module1::DiscImg.begin() + 12 * 256),
              block);
    EXPECT_EQ(Module2::GetSector(2, "ODD"), 7);
}

struct DamageRow {
    const char *name;
    void (*damage)();
    const char *message;
};

class CompactDamageTest : public EditTest, public ::testing::WithParamInterface<DamageRow>
{
};

TEST_P(CompactDamageTest, IsRefusedWithAMessageAndNothingChanges)
{
    // The damaged images would not pass the fixture's final check.
    skipFinalCheck();
    // GAP at 7–9 is freed first, so Compact has runs to move.
    ASSERT_TRUE(TestSupport::buildImage("$.GAP 0 0 300\n$.A.B.FILE 0 0 100\n$.A.C 0 0 100\n$.Z 0 0 800"));
    ASSERT_EQ(Module2::DeleteFile(2, "GAP", false, false), Engine::Outcome::Done);
    GetParam().damage();
    const std::vector<uint8_t> before(Module1::DiscImg);
    const Regions regions = freeRegions();
    Module1::gDirty = false;
    ui.clear();
    Module6::Compact();
    // The refusal comes before any change: no status line, and the image, the map and the dirty
    // flag stay as before.
    EXPECT_EQ(ui.messages, std::vector<std::string>{GetParam().message});
    EXPECT_TRUE(ui.statusLines.empty());
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_EQ(freeRegions(), regions);
    EXPECT_FALSE(Module1::gDirty);
}

// EntryPastTheEnd puts Z's 8 sectors at 2555–2562, past the 2560-sector disc. EntryOnTheMap starts
// Z at sector 1, and Overlap starts Z at C's first sector.
INSTANTIATE_TEST_SUITE_P(
    Damage, CompactDamageTest,
    ::testing::Values(
        DamageRow{"Cycle",
                  [] {
                      // A directory entry in $.A.B that points back at $.A makes the walk reach
                      // $.A a second time.
                      writeDirectoryEntry(TestSupport::directorySector("$.A.B"), 1, "LOOP",
                                          TestSupport::directorySector("$.A"));
                  },
                  "Cannot Compact Damaged Disc : $.A.B.LOOP Leads Back to a Directory Already Seen"},
        DamageRow{
            "EntryPastTheEnd",
            [] { Module1::writeLE(TestSupport::findEntry("$.Z")->offset + Catalogue::kStart, 3, 2555); },
            "Cannot Compact Damaged Disc : $.Z Lies Outside the Disc"},
        DamageRow{"EntryOnTheMap",
                  [] { Module1::writeLE(TestSupport::findEntry("$.Z")->offset + Catalogue::kStart, 3, 1); },
                  "Cannot Compact Damaged Disc : $.Z Lies Outside the Disc"},
        DamageRow{"Overlap",
                  [] {
                      const int64_t c = TestSupport::findEntry("$.A.C")->offset;
                      Module1::writeLE(TestSupport::findEntry("$.Z")->offset + Catalogue::kStart, 3,
                                       static_cast<uint32_t>(Catalogue::childSector(c)));
                  },
                  "Cannot Compact Damaged Disc : $.A.C and $.Z Overlap"},
        DamageRow{"RootWithoutMarker", [] { Module1::DiscImg[0x201] = 0; },
                  "Cannot Compact Damaged Disc : The Root Directory Is Damaged"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompactTest, AReleaseOnADamagedDiscDeletesButLeavesTheDiscUncompacted)
{
    skipFinalCheck();
    ASSERT_TRUE(TestSupport::buildImage(fragmentedLines(79, 0)));
    punchHoles(78);
    // Slot 39 of $.K0 gets a directory entry leading to the root, a cycle that Compact meets when
    // it walks the tree.
    writeDirectoryEntry(TestSupport::directorySector("$.K0"), 39, "LOOP", Catalogue::kRootSector);
    ui.clear();
    // The deletion itself succeeds, but the compaction it triggers is refused, so the list keeps
    // all 80 regions.
    ASSERT_EQ(Module2::DeleteFile(TestSupport::directorySector("$.H1"), "F38", false, false),
              Engine::Outcome::Done);
    EXPECT_EQ(ui.messages,
              std::vector<std::string>{
                  "Cannot Compact Damaged Disc : $.K0.LOOP Leads Back to a Directory Already Seen"});
    EXPECT_EQ(Module1::FreeSpaceNum, 80);
    EXPECT_EQ(Module2::GetPos(TestSupport::directorySector("$.H1"), "F38"), -1);
}

} // namespace
