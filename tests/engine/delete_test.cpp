/*
 * Drives the engine's Delete File and Delete Directory on images built from text lines, then
 * checks the catalogue slots, the free space list, two bytes that step on each change, the dirty
 * flag and the messages shown to the user. Plain tests cover single entries, and table-driven
 * suites cover refusals, the decimal stepping and trees that fail part way. The later tests delete
 * trees whose releases would overflow the free space map. They check that releases are held back
 * and the disc compacted once at the end, or that a release is refused before the map overflows
 * when compaction cannot run.
 */
#include "tests/engine/edittest.h"

#include <algorithm>

namespace
{

// Adds nothing to EditTest; it names the plain tests' suite and is the base of the parameterised
// suites below that keep the fixture's final disc check.
class DeleteTest : public EditTest
{
};

// Counts exact matches, so a test can require "Compacting Disc" on the status line a set number of
// times rather than at least once.
int countOf(const std::vector<std::string> &texts, const std::string &text)
{
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

TEST_F(DeleteTest, RemovesTheEntryAndGivesItsSectorsBack)
{
    // Sizes are hexadecimal byte counts, so 100 is one sector and 300 is three; the result below
    // places B at 8 to 10, after A at 7, and C at 11, with the free tail from 12.
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 100\n$.B 0 0 300\n$.C 0 0 100"));
    // Read before the delete; both the byte at 0x200 and the byte 0x4FA further on must come out
    // one higher.
    const int sequence = Module1::GetByte(0x200, 0xFF);
    // The name is given in lower case yet finds B.
    EXPECT_EQ(Module2::DeleteFile(2, "b", false, false), Engine::Outcome::Done);
    EXPECT_EQ(catalogueNames(2), (std::vector<std::string>{"A", "C"}));
    // B's three sectors come back as a region of their own and cannot merge with the tail, because
    // C still holds sector 11.
    EXPECT_EQ(freeRegions(), (Regions{{8, 3}, {12, 2548}}));
    EXPECT_EQ(Module1::GetByte(0x200, 0xFF), sequence + 1);
    EXPECT_EQ(Module1::GetByte(0x200 + 0x4FA, 0xFF), sequence + 1);
    EXPECT_TRUE(Module1::gDirty);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeleteTest, AMissingNameChangesNothingAndSaysNothing)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 100"));
    // A copy of the whole image, so that a stray write by either call would show.
    const std::vector<uint8_t> before(Module1::DiscImg);
    EXPECT_EQ(Module2::DeleteFile(2, "NOSUCH", false, false), Engine::Outcome::Done);
    // DeleteDirectory with a name that is not there also answers Done and shows nothing, rather
    // than refusing.
    EXPECT_EQ(Module2::DeleteDirectory(2, 7, "NOSUCH", false, false), Engine::Outcome::Done);
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeleteTest, TheLastSlotAndTheOnlyEntryLeaveZeroSlots)
{
    std::string lines;
    // F100 to F146 make 47 entries, so F146 sits in slot 46, the last one used.
    for (int i = 0; i < 47; ++i)
        lines += "$.F" + std::to_string(100 + i) + " 0 0 0\n";
    ASSERT_TRUE(TestSupport::buildImage(lines));
    const std::vector<uint8_t> before(Module1::DiscImg);
    ASSERT_EQ(Module2::DeleteFile(2, "F146", false, false), Engine::Outcome::Done);
    // The bytes of slots 0 to 45, which deleting the entry in the last slot must leave exactly as
    // they were.
    const auto slots = [](const auto &image) {
        return std::vector<uint8_t>(image.begin() + Catalogue::entryOffset(2, 0),
                                    image.begin() + Catalogue::entryOffset(2, 46));
    };
    EXPECT_EQ(slots(Module1::DiscImg), slots(before));
    // The 26 bytes of the freed slot must all read as zero.
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(Module1::GetByte(Catalogue::entryOffset(2, 46) + i, 0xFF), 0);

    // A fresh image with one entry: slot 0 is then also the last, and deleting it must zero it
    // too.
    ASSERT_TRUE(TestSupport::buildImage("$.ONLY 0 0 100"));
    ASSERT_EQ(Module2::DeleteFile(2, "ONLY", false, false), Engine::Outcome::Done);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(Module1::GetByte(Catalogue::entryOffset(2, 0) + i, 0xFF), 0);
}

TEST_F(DeleteTest, ADirectoryGivesBackFiveSectorsWhateverItsLengthSays)
{
    // The trailing / makes D a directory; it takes sectors 7 to 11, so E lands at 12.
    ASSERT_TRUE(TestSupport::buildImage("$.D/\n$.E 0 0 100"));
    // D's length field reads 1, so the five sectors freed below can only come from D being a
    // directory.
    EXPECT_EQ(Module3::Get4Hex(Catalogue::entryOffset(2, 0) + 0x12), "00000001");
    EXPECT_EQ(Module2::DeleteFile(2, "D", true, false), Engine::Outcome::Done);
    // Five sectors from 7 are free, and the tail starts at 13, after E's single sector at 12.
    EXPECT_EQ(freeRegions(), (Regions{{7, 5}, {13, 2547}}));
}

TEST_F(DeleteTest, ForceDeletesALockedFileWithoutAMessage)
{
    // LWR makes GAME locked; the last argument true forces the delete past the lock, and unlike
    // the LockedFile row no message is shown.
    ASSERT_TRUE(TestSupport::buildImage("$.GAME 0 0 100 LWR"));
    EXPECT_EQ(Module2::DeleteFile(2, "GAME", false, true), Engine::Outcome::Done);
    EXPECT_EQ(Catalogue::entryCount(2), 0);
    EXPECT_TRUE(ui.messages.empty());
}

// One refusal case: the builder lines, the entry to delete, which call deletes it, and the single
// message expected.
struct RefusalRow {
    const char *name;
    const char *image;
    bool isDirectory; // DeleteFile's argument; for DeleteDirectory rows always a directory
    // When set, the row calls DeleteDirectory non-recursively, with the entry's sector looked up
    // by its name.
    bool viaDeleteDirectory;
    const char *entry;
    const char *message;
};

class DeleteRefusalTest : public EditTest, public ::testing::WithParamInterface<RefusalRow>
{
};

TEST_P(DeleteRefusalTest, ShowsItsMessageAndChangesNothing)
{
    const RefusalRow row = GetParam();
    ASSERT_TRUE(TestSupport::buildImage(row.image));
    // Every refusal must leave the image byte for byte as it was and the dirty flag clear.
    const std::vector<uint8_t> before(Module1::DiscImg);
    const Engine::Outcome outcome =
        row.viaDeleteDirectory
            ? Module2::DeleteDirectory(2, Module2::GetSector(2, row.entry), row.entry, false, false)
            : Module2::DeleteFile(2, row.entry, row.isDirectory, false);
    EXPECT_EQ(outcome, Engine::Outcome::Refused);
    EXPECT_EQ(ui.messages, std::vector<std::string>{row.message});
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_FALSE(Module1::gDirty);
}

// NameAsTyped shows the message carries the name as the caller gave it, and
// LockReportedBeforeContents shows that a locked, non-empty directory is refused for its lock.
INSTANTIATE_TEST_SUITE_P(
    Refusals, DeleteRefusalTest,
    ::testing::Values(RefusalRow{"LockedFile", "$.GAME 0 0 100 LWR", false, false, "GAME",
                                 "Cannot Delete Locked File : GAME"},
                      RefusalRow{"LockedDirectory", "$.LIB/ LWR", true, false, "LIB",
                                 "Cannot Delete Locked Directory : LIB"},
                      RefusalRow{"NameAsTyped", "$.GAME 0 0 100 L", false, false, "game",
                                 "Cannot Delete Locked File : game"},
                      RefusalRow{"NonEmptyDirectory", "$.LIB.X 0 0 1", true, false, "LIB",
                                 "Cannot Delete Non Empty Directory : LIB"},
                      RefusalRow{"LockReportedBeforeContents", "$.LIB/ L\n$.LIB.X 0 0 1", true, false, "LIB",
                                 "Cannot Delete Locked Directory : LIB"},
                      RefusalRow{"NonRecursiveDeleteDirectory", "$.LIB.X 0 0 1", true, true, "LIB",
                                 "Cannot Delete Non Empty Directory : LIB"}),
    [](const auto &info) { return std::string(info.param.name); });

// The value written into both stepping bytes before the delete, and what both must read after it.
struct SequenceRow {
    const char *name;
    uint8_t before;
    uint8_t after;
};

class SequenceTest : public EditTest, public ::testing::WithParamInterface<SequenceRow>
{
};

TEST_P(SequenceTest, StepsInBinaryCodedDecimal)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 100"));
    // Both bytes start from the same value, so each must step alike.
    Module1::DiscImg[0x200] = GetParam().before;
    Module1::DiscImg[0x200 + 0x4FA] = GetParam().before;
    ASSERT_EQ(Module2::DeleteFile(2, "A", false, false), Engine::Outcome::Done);
    EXPECT_EQ(Module1::GetByte(0x200, 0xFF), GetParam().after);
    EXPECT_EQ(Module1::GetByte(0x200 + 0x4FA, 0xFF), GetParam().after);
}

// Traced through the rows: 0x41 gives 0x42, 0x09 carries to 0x10, 0x99 wraps to 0x00, and 0x3C,
// read as 3 tens and 12 units, is 42, so one more is 0x43.
INSTANTIATE_TEST_SUITE_P(Steps, SequenceTest,
                         ::testing::Values(SequenceRow{"Units", 0x41, 0x42}, SequenceRow{"Tens", 0x09, 0x10},
                                           SequenceRow{"Wraps", 0x99, 0x00},
                                           SequenceRow{"NibbleAboveNineCountsAtItsValue", 0x3C, 0x43}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DeleteTest, RecursiveDeletionEmptiesTheTreeDepthFirst)
{
    // ARCADE is made implicitly under GAMES and holds an 80-sector and a 3-sector file, and ZZ is
    // empty, so the walk meets files, a nested directory and an empty one.
    ASSERT_TRUE(TestSupport::buildImage(R"(
        $.KEEP 0 0 200
        $.GAMES.ARCADE.ELITE 1900 801F 5000
        $.GAMES.ARCADE.FROGGER 1900 801F 300
        $.GAMES.README 0 0 40
        $.GAMES.ZZ/
    )"));
    // KEEP's bytes are captured so that the check below shows the recursion touched nothing
    // outside GAMES.
    const auto kept = TestSupport::allFiles().at("$.KEEP");
    EXPECT_EQ(Module2::DeleteDirectory(2, TestSupport::directorySector("$.GAMES"), "GAMES", false, true),
              Engine::Outcome::Done);
    EXPECT_EQ(catalogueNames(2), std::vector<std::string>{"KEEP"});
    EXPECT_EQ(TestSupport::allFiles().at("$.KEEP"), kept);
    // KEEP holds sectors 7 and 8; everything after it, GAMES's directory blocks included, merges
    // into one free region from 9.
    EXPECT_EQ(freeRegions(), (Regions{{9, 2551}}));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeleteTest, RecursiveDeletionStopsAtALockedFile)
{
    // A, B and C are met in slot order, so the lock on B is reached after A is already deleted.
    ASSERT_TRUE(TestSupport::buildImage("$.D.A 0 0 1\n$.D.B 0 0 1 LWR\n$.D.C 0 0 1"));
    const int32_t d = TestSupport::directorySector("$.D");
    EXPECT_EQ(Module2::DeleteDirectory(2, d, "D", false, true), Engine::Outcome::Refused);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Delete Locked File : B"});
    // A stays deleted: the recursion does not restore what went before the lock, and B and C move
    // up to slots 0 and 1.
    EXPECT_EQ(catalogueNames(d), (std::vector<std::string>{"B", "C"}));
    // D itself is kept, since it still holds entries.
    EXPECT_EQ(catalogueNames(2), std::vector<std::string>{"D"});
}

TEST_F(DeleteTest, RecursiveDeletionOfALockedDirectoryLeavesItEmpty)
{
    // Only D is locked; its file A and its sub-directory S, with S's file B, are not.
    ASSERT_TRUE(TestSupport::buildImage("$.D/ LWR\n$.D.A 0 0 1\n$.D.S.B 0 0 1"));
    const int32_t d = TestSupport::directorySector("$.D");
    EXPECT_EQ(Module2::DeleteDirectory(2, d, "D", false, true), Engine::Outcome::Refused);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Delete Locked Directory : D"});
    // Everything inside D goes, S's subtree included; only D itself is refused, for its lock.
    EXPECT_EQ(Catalogue::entryCount(d), 0);
    EXPECT_EQ(catalogueNames(2), std::vector<std::string>{"D"});
}

TEST_F(DeleteTest, WithoutAParentTheDirectoryIsOnlyEmptied)
{
    ASSERT_TRUE(TestSupport::buildImage("$.A 0 0 1\n$.S.B 0 0 1"));
    // A parent of -1 gives no entry to remove, so the root at sector 2 is emptied and stays as it
    // is.
    EXPECT_EQ(Module2::DeleteDirectory(-1, 2, "$", false, true), Engine::Outcome::Done);
    EXPECT_EQ(Catalogue::entryCount(2), 0);
    // Every sector from 7 on is free, so A, S and B were all released.
    EXPECT_EQ(freeRegions(), (Regions{{7, 2553}}));
}

TEST_F(DeleteTest, ACycleInADamagedTreeIsReportedAndNothingIsDeleted)
{
    // The loop leaves the catalogue inconsistent, so the fixture's final disc check is turned off.
    skipFinalCheck();
    ASSERT_TRUE(TestSupport::buildImage("$.A.B.FILE 0 0 100\n$.A.C 0 0 100"));
    const int32_t a = TestSupport::directorySector("$.A");
    const int32_t b = TestSupport::directorySector("$.A.B");
    // B's second entry LOOP leads back to A.
    const int64_t e = Catalogue::entryOffset(b, 1);
    const std::array<uint8_t, 10> name = Catalogue::encodeName("LOOP");
    for (int i = 0; i < 10; ++i)
        Module1::DiscImg[static_cast<size_t>(e + i)] = name[static_cast<size_t>(i)] | (i == 3 ? 0x80 : 0);
    // LOOP's start sector is A's, so walking A reaches B, then LOOP, then A again.
    Module1::writeLE(e + Catalogue::kStart, 3, static_cast<uint32_t>(a));
    const std::vector<uint8_t> before(Module1::DiscImg);

    // Recursive and with a parent; the message names the entry that closes the loop, and the
    // unchanged image shows the tree is checked before anything is deleted.
    EXPECT_EQ(Module2::DeleteDirectory(2, a, "A", true, true), Engine::Outcome::Refused);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Delete Damaged Directory : LOOP"});
    EXPECT_EQ(Module1::DiscImg, before);
}

TEST_F(DeleteTest, ADirectoryBlockWithoutTheMarkerIsNotEmptiedAsIfItWereOne)
{
    skipFinalCheck();
    // D takes sectors 7 to 11, and KEEP, five sectors long, starts at 12.
    ASSERT_TRUE(TestSupport::buildImage("$.D/\n$.KEEP 0 0 500"));
    // D's entry now points at KEEP's data, which is no directory.
    Module1::writeLE(Catalogue::entryOffset(2, 0) + Catalogue::kStart, 3, 12);
    const std::vector<uint8_t> before(Module1::DiscImg);
    // Sector 12 holds KEEP's data rather than a directory, so the call refuses instead of clearing
    // entries out of file data.
    EXPECT_EQ(Module2::DeleteDirectory(2, 12, "D", false, true), Engine::Outcome::Refused);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Delete Damaged Directory : D"});
    EXPECT_EQ(Module1::DiscImg, before);
}

TEST_F(DeleteTest, AnEntryPastTheEndOfTheDiscGoesWithoutFreeingWhatIsNotThere)
{
    // The second argument gives a disc of 640 sectors; GHOST's 16 sectors lie at 7 to 22, and KEEP
    // sits at 23.
    ASSERT_TRUE(TestSupport::buildImage("$.GHOST 0 0 1000\n$.KEEP 0 0 100", 640));
    // Moves GHOST's start to 700, beyond the disc's last sector.
    Module1::writeLE(Catalogue::entryOffset(2, 0) + Catalogue::kStart, 3, 700);
    EXPECT_EQ(Module2::DeleteFile(2, "GHOST", false, false), Engine::Outcome::Done);
    EXPECT_EQ(catalogueNames(2), std::vector<std::string>{"KEEP"});
    // GHOST's old sectors 7..22 were never released: they leak, nothing beyond the disc is freed.
    EXPECT_EQ(freeRegions(), (Regions{{24, 616}}));
    // The leaked sectors leave the map out of step with the catalogue; turning the check off here
    // still takes effect at teardown.
    skipFinalCheck();
}

TEST_F(DeleteTest, CompactionHeldBackUntilTheRecursiveDeletionEnds)
{
    ASSERT_TRUE(TestSupport::buildImage(fragmentedLines(76, 3)));
    punchHoles(76);
    ASSERT_EQ(Module1::FreeSpaceNum, 77);
    // Files outside X, which compaction may move but must keep byte for byte.
    const auto kept = filesOutside("$.X.");
    // Clears what the build recorded, so that the count below sees only the deletion's status
    // lines.
    ui.clear();
    EXPECT_EQ(Module2::DeleteDirectory(2, TestSupport::directorySector("$.X"), "X", false, true),
              Engine::Outcome::Done);
    // One compaction for the whole tree, rather than one each time the map fills.
    EXPECT_EQ(countOf(ui.statusLines, "Compacting Disc"), 1);
    EXPECT_EQ(Module1::FreeSpaceNum, 1);
    // -1 from GetPos means X is no longer in the root.
    EXPECT_EQ(Module2::GetPos(2, "X"), -1);
    EXPECT_EQ(filesOutside("$.X."), kept);
}

TEST_F(DeleteTest, ReleasesThatOverflowTheMapCompactOnceAtTheEnd)
{
    // The 11 releases would take the map to 89 regions: they are held, and the disc is compacted
    // once when the deletion ends.
    ASSERT_TRUE(TestSupport::buildImage(fragmentedLines(77, 10)));
    punchHoles(77);
    ASSERT_EQ(Module1::FreeSpaceNum, 78);
    const auto kept = filesOutside("$.X.");
    ui.clear();
    EXPECT_EQ(Module2::DeleteDirectory(2, TestSupport::directorySector("$.X"), "X", false, true),
              Engine::Outcome::Done);
    EXPECT_EQ(countOf(ui.statusLines, "Compacting Disc"), 1);
    EXPECT_EQ(Module1::FreeSpaceNum, 1);
    EXPECT_EQ(Module2::GetPos(2, "X"), -1);
    EXPECT_EQ(filesOutside("$.X."), kept);
    EXPECT_TRUE(ui.messages.empty());
}

// Builder lines for a tree $.X of one-sector files in sub-directories of 40, each file followed on
// the disc by a kept file $.Kn.Fm, so that every release leaves a hole of its own. The file
// numbered locked is locked (-1: none).
std::string scatteredTree(int files, int locked = -1)
{
    std::string lines;
    // For i = 45 this gives $.X.S1.F5 and then $.K1.F5, each one sector, so every X file's sector
    // sits between two kept ones.
    for (int i = 0; i < files; ++i) {
        lines += "$.X.S" + std::to_string(i / 40) + ".F" + std::to_string(i % 40) + " 0 0 100" +
                 (i == locked ? " LWR\n" : "\n");
        lines += "$.K" + std::to_string(i / 40) + ".F" + std::to_string(i % 40) + " 0 0 100\n";
    }
    return lines;
}

TEST_F(DeleteTest, AScatteredTreeGoesWithOneCompactionAndLeavesEverythingElseAsItWas)
{
    // 300 files fill sub-directories S0 to S7, the last of them with 20.
    ASSERT_TRUE(TestSupport::buildImage(scatteredTree(300)));
    // Entry bytes with their start sectors blanked, so compaction moving data is not a change but
    // any other byte of a kept entry is.
    auto entries = entriesWithoutSectors();
    // X itself and everything below it are expected to be gone.
    std::erase_if(entries, [](const auto &e) { return e.first == "$.X" || e.first.rfind("$.X.", 0) == 0; });
    const auto kept = filesOutside("$.X.");
    ui.clear();
    EXPECT_EQ(Module2::DeleteDirectory(2, TestSupport::directorySector("$.X"), "X", false, true),
              Engine::Outcome::Done);
    EXPECT_EQ(countOf(ui.statusLines, "Compacting Disc"), 1);
    EXPECT_EQ(Module1::FreeSpaceNum, 1);
    EXPECT_EQ(entriesWithoutSectors(), entries);
    EXPECT_EQ(filesOutside("$.X."), kept);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DeleteTest, HeldReleasesLeaveTheImageThatReleasingOneAtATimeWould)
{
    // 20 files and their directories leave some 20 regions: no compaction, so the merged map must be the
    // one that the same deletions make one release at a time, and so must every other byte.
    ASSERT_TRUE(TestSupport::buildImage(scatteredTree(20)));
    // The image before any deletion, so the same work can be replayed through the recursive call.
    const std::vector<uint8_t> start(Module1::DiscImg);
    const int32_t x = TestSupport::directorySector("$.X");
    const int32_t s0 = TestSupport::directorySector("$.X.S0");
    // Slot 0 always names the next file, because each delete closes up the slots behind it, so
    // twenty calls empty S0.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Module2::DeleteFile(s0, Module2::GetName(s0, 0), false, false), Engine::Outcome::Done);
    // Then the emptied S0 and X are deleted, each as a directory.
    ASSERT_EQ(Module2::DeleteFile(x, "S0", true, false), Engine::Outcome::Done);
    ASSERT_EQ(Module2::DeleteFile(2, "X", true, false), Engine::Outcome::Done);
    const std::vector<uint8_t> oneAtATime(Module1::DiscImg);
    // Below the threshold no compaction runs, so the two images can be compared byte for byte.
    ASSERT_LT(Module1::FreeSpaceNum, Compaction::kThreshold);

    // Restores the starting image and reloads the in-memory map from it, so that the recursive run
    // starts from the same state.
    Module1::replaceImage(Module1::ImageBlock(start));
    Module2::GetFreeSpaceMap();
    EXPECT_EQ(Module2::DeleteDirectory(2, x, "X", false, true), Engine::Outcome::Done);
    EXPECT_EQ(Module1::DiscImg, oneAtATime);
}

// files is the scatteredTree size, locked is the index of its locked file, and compactions is how
// many times "Compacting Disc" must show.
struct PartWayRow {
    const char *name;
    int files;
    int locked;
    int compactions;
};

class PartWayTest : public DeleteTest, public ::testing::WithParamInterface<PartWayRow>
{
};

TEST_P(PartWayTest, ALockedFileStopsTheDeletionWithItsReleasesGivenBack)
{
    const PartWayRow row = GetParam();
    ASSERT_TRUE(TestSupport::buildImage(scatteredTree(row.files, row.locked)));
    const auto files = TestSupport::allFiles();
    ui.clear();
    EXPECT_EQ(Module2::DeleteDirectory(2, TestSupport::directorySector("$.X"), "X", false, true),
              Engine::Outcome::Refused);
    // For locked 150 the file is F30 in S3, since 150 / 40 is 3 with 30 over.
    const std::string lockedName = std::string("F").append(std::to_string(row.locked % 40));
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Delete Locked File : " + lockedName});
    EXPECT_EQ(countOf(ui.statusLines, "Compacting Disc"), row.compactions);
    // What came before the locked file in catalogue order is gone, everything else holds its bytes;
    // the final check of the fixture finds the map in step with the catalogue.
    // (The trees have fewer than ten sub-directories, so their names sort as catalogue order does.)
    const auto split = [](const std::string &path) {
        const size_t dot = path.rfind('.');
        return std::make_pair(path.substr(0, dot), path.substr(dot + 1));
    };
    const auto locked = split("$.X.S" + std::to_string(row.locked / 40) + "." + lockedName);
    auto expected = files;
    // Files below X that sort before the locked one were deleted before it was reached; every
    // other file must remain with its bytes.
    std::erase_if(expected,
                  [&](const auto &f) { return f.first.rfind("$.X.", 0) == 0 && split(f.first) < locked; });
    const auto left = TestSupport::allFiles();
    EXPECT_EQ(left.size(), expected.size());
    EXPECT_TRUE(left == expected);
}

// 60 files give too few releases to need compaction; 300 need exactly one.
INSTANTIATE_TEST_SUITE_P(Trees, PartWayTest,
                         ::testing::Values(PartWayRow{"FewReleasesMergedWithoutCompaction", 60, 10, 0},
                                           PartWayRow{"ManyReleasesCompactedOnce", 300, 150, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DeleteTest, OnADiscCompactionRefusesReleasesGoOneAtATimeAndStopBeforeTheMapOverflows)
{
    skipFinalCheck();
    ASSERT_TRUE(TestSupport::buildImage(fragmentedLines(77, 10)));
    punchHoles(77);
    ASSERT_EQ(Module1::FreeSpaceNum, 78);
    // Two kept files share their sectors: compaction refuses the disc.
    const auto shared = TestSupport::findEntry("$.K0.F1");
    // K0.F0's start is set to K0.F1's sector, so the two files share their data.
    Module1::writeLE(TestSupport::findEntry("$.K0.F0")->offset + Catalogue::kStart, 3,
                     static_cast<uint32_t>(Catalogue::childSector(shared->offset)));
    // Compaction must see damage here, so it refuses when the map fills.
    ASSERT_FALSE(Compaction::damage().empty());
    ui.clear();
    EXPECT_EQ(Module2::DeleteDirectory(2, TestSupport::directorySector("$.X"), "X", false, true),
              Engine::Outcome::Refused);
    // Compaction is tried when the map fills and refused with its own message; the next release
    // is refused before the map overflows.
    EXPECT_EQ(countOf(ui.messages, "Free Space Map Full, Cannot Delete : F4"), 1);
    EXPECT_LE(Module1::FreeSpaceNum, FreeSpace::kMapRegions);
    // F4 onward stay in X in slot order, so nothing after the refusal was deleted.
    EXPECT_EQ(catalogueNames(TestSupport::directorySector("$.X")),
              (std::vector<std::string>{"F4", "F5", "F6", "F7", "F8", "F9"}));
}

// The reserved bytes after the map's last possible region, in the start and the length sector.
constexpr int kReserved[] = {0xF6, 0xF7, 0xF8, 0x1F6, 0x1F7, 0x1F8};

// A disc whose map holds exactly `regions` regions, as a map loaded from a file may: the disc of
// fragmentedLines(regions - 1, 1) and more lines, its $.Hn.Fm files taken out of their directories
// and their sectors listed free in one write of the map, without the compaction that releasing them
// one at a time would bring. The reserved bytes hold what another tool left there.
void buildMapOfRegions(int regions, const std::string &more = {})
{
    ASSERT_TRUE(TestSupport::buildImage(fragmentedLines(regions - 1, 1) + more));
    std::vector<Allocation::Region> holes;
    for (int i = 0; i < regions - 1; ++i) {
        const auto place =
            TestSupport::findEntry("$.H" + std::to_string(i / 40) + ".F" + std::to_string(i % 40));
        ASSERT_TRUE(place);
        holes.push_back({Catalogue::childSector(place->offset), 1});
        // Removes the entry without releasing its sector, so that the whole map can be written at
        // once below.
        Catalogue::closeSlot(place->dirSector, place->slot);
    }
    // Merges the holes into the current free list as releases would; regions - 1 separate holes
    // plus the tail must come to exactly regions.
    const std::vector<Allocation::Region> list = Allocation::listAfterReleases(holes);
    ASSERT_EQ(static_cast<int>(list.size()), regions);
    for (size_t i = 0; i < list.size(); ++i) {
        Module1::FreeSpaceMap[i] = static_cast<int32_t>(list[i].start);
        Module1::FreeSpaceLen[i] = static_cast<int32_t>(list[i].length);
    }
    Module1::FreeSpaceNum = regions;
    // Marks each reserved byte, so that a later write of the map over them would show.
    for (int at : kReserved)
        Module1::putByte(at, 0xA5);
    Module2::writeFreeSpaceMap();
    // Cleared so that a test can tell whether the deletion itself marked the image as changed.
    Module1::gDirty = false;
}

struct FullMapCase {
    const char *name;
    bool tree;    // Delete Directory of $.X and its file, else Delete of the file $.X.F0
    bool damaged; // two kept files share their sectors, so compaction refuses the disc
};

// Googletest prints a parameter through PrintTo, so failure output names the case instead of
// dumping its bytes.
void PrintTo(const FullMapCase &c, std::ostream *os)
{
    *os << c.name;
}

class FullMap : public DeleteTest, public ::testing::WithParamInterface<FullMapCase>
{
};

TEST_P(FullMap, AReleaseThatNeedsAn83rdRegionCompactsOrIsRefusedAndNeverWritesTheReservedBytes)
{
    const FullMapCase &c = GetParam();
    // The map is at its limit before the deletion begins.
    buildMapOfRegions(FreeSpace::kMapRegions);
    if (c.damaged) {
        skipFinalCheck();
        const auto shared = TestSupport::findEntry("$.K0.F1");
        Module1::writeLE(TestSupport::findEntry("$.K0.F0")->offset + Catalogue::kStart, 3,
                         static_cast<uint32_t>(Catalogue::childSector(shared->offset)));
        ASSERT_FALSE(Compaction::damage().empty());
    }
    const std::vector<uint8_t> before(Module1::DiscImg);
    const int32_t x = TestSupport::directorySector("$.X");
    ui.clear();
    // tree runs the recursive DeleteDirectory on X; otherwise only the single file F0 is deleted
    // from X.
    const bool refused = (c.tree ? Module2::DeleteDirectory(2, x, "X", false, true)
                                 : Module2::DeleteFile(x, "F0", false, false)) == Engine::Outcome::Refused;
    // Whatever the outcome, the map must never spill into the reserved bytes.
    for (int at : kReserved)
        EXPECT_EQ(Module1::GetByte(at, 0xFF), 0xA5) << "reserved byte " << at;
    if (c.damaged) {
        EXPECT_TRUE(refused);
        // Compaction refuses the damaged disc, so the release cannot fit: F0 is named, and the
        // image, dirty flag and region count all stay as they were.
        EXPECT_EQ(ui.messages, std::vector<std::string>{"Free Space Map Full, Cannot Delete : F0"});
        EXPECT_TRUE(Module1::DiscImg == before);
        EXPECT_FALSE(Module1::gDirty);
        EXPECT_EQ(Module1::FreeSpaceNum, FreeSpace::kMapRegions);
    } else {
        EXPECT_FALSE(refused);
        EXPECT_TRUE(ui.messages.empty());
        // A sound disc is compacted once to make room, which ends with a single free region.
        EXPECT_EQ(countOf(ui.statusLines, "Compacting Disc"), 1);
        EXPECT_EQ(Module1::FreeSpaceNum, 1);
        EXPECT_FALSE(TestSupport::findEntry("$.X.F0"));
    }
}

INSTANTIATE_TEST_SUITE_P(Releases, FullMap,
                         ::testing::Values(FullMapCase{"FileOnASoundDisc", false, false},
                                           FullMapCase{"TreeOnASoundDisc", true, false},
                                           FullMapCase{"FileOnADamagedDisc", false, true},
                                           FullMapCase{"TreeOnADamagedDisc", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

struct RefusedCase {
    const char *name;
    bool recursive;
};

// Lets failure output name the case rather than print its bytes.
void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedDelete : public DeleteTest, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedDelete, OfALockedDirectoryOnAn81RegionMapChangesNothing)
{
    // 81 regions plus a locked, empty directory.
    buildMapOfRegions(81, "$.LOCKED/ LWR\n");
    const std::vector<uint8_t> before(Module1::DiscImg);
    ui.clear();
    // In either mode the lock is refused before any release or compaction, so the image, the
    // region count and the dirty flag all hold.
    EXPECT_EQ(Module2::DeleteDirectory(2, TestSupport::directorySector("$.LOCKED"), "LOCKED", false,
                                       GetParam().recursive),
              Engine::Outcome::Refused);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Cannot Delete Locked Directory : LOCKED"});
    EXPECT_TRUE(Module1::DiscImg == before);
    EXPECT_FALSE(Module1::gDirty);
    EXPECT_EQ(Module1::FreeSpaceNum, 81);
    EXPECT_EQ(countOf(ui.statusLines, "Compacting Disc"), 0);
}

INSTANTIATE_TEST_SUITE_P(Deletions, RefusedDelete,
                         ::testing::Values(RefusedCase{"NotRecursive", false},
                                           RefusedCase{"Recursive", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
