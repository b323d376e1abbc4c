/*
 * Tests transfer planning. A raw free-space map is parsed into a DiscMap and turned into the
 * extents of used space. BlockLoop walks those extents in blocks, retries blocks, walks a failed
 * block one sector at a time, and keeps counts for the end summary. The file also covers the reply
 * to the free-space command, TransferFile layouts and reads and writes, and a cut image file that
 * loading and transfer must read the same way. mapOf builds map bytes, parsed parses them, and run
 * drives a loop with an outcome chosen per block.
 */
#include "engine/blank.h"
#include "engine/image.h"
#include "engine/layouts.h"
#include "seriallink/protocol/transferfile.h"
#include "seriallink/protocol/transferplan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace
{

using Transfer::BlockLoop;
using Transfer::Outcome;

// A map block of total sectors with the given free regions.
std::array<uint8_t, 512> mapOf(int64_t total, std::vector<Transfer::Region> regions)
{
    // Region starts go at 3 × i and lengths at 0x100 + 3 × i, each as three little-endian bytes;
    // the disc size goes at 0xFC and three times the region count at 0x1FE. The size is written
    // after the regions, so it overwrites any start placed at 0xFC or beyond.
    std::array<uint8_t, 512> map{};
    const auto put = [&map](size_t at, int64_t v) {
        map[at] = static_cast<uint8_t>(v);
        map[at + 1] = static_cast<uint8_t>(v >> 8);
        map[at + 2] = static_cast<uint8_t>(v >> 16);
    };
    for (size_t i = 0; i < regions.size(); ++i) {
        put(3 * i, regions[i].start);
        put(0x100 + 3 * i, regions[i].length);
    }
    put(0xFC, total);
    map[0x1FE] = static_cast<uint8_t>(3 * regions.size());
    return map;
}

// A refused map fails the test with its reason and yields a default DiscMap.
Transfer::DiscMap parsed(int64_t total, std::vector<Transfer::Region> regions)
{
    std::string refusal;
    const std::array<uint8_t, 512> bytes = mapOf(total, std::move(regions));
    std::optional<Transfer::DiscMap> map = Transfer::parseFreeSpaceMap(bytes, refusal);
    EXPECT_TRUE(map) << refusal;
    return map.value_or(Transfer::DiscMap{});
}

std::vector<std::pair<int64_t, int64_t>> spans(const std::vector<Transfer::Extent> &extents)
{
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const Transfer::Extent &e : extents)
        out.emplace_back(e.first, e.length);
    return out;
}

// Free regions of 100 and 140 sectors leave 400 used. The used extents run from 0 to 7 and from
// 107 to 500; the second region ends at 640, so no extent follows it. Without the map, all 640
// sectors move.
TEST(TransferMap, LastRegionAtTheDiscsEndAddsNoClosingEntry)
{
    const Transfer::DiscMap map = parsed(640, {{7, 100}, {500, 140}});
    EXPECT_EQ(map.used, 400);
    EXPECT_EQ(spans(Transfer::extentsOf(map, true)),
              (std::vector<std::pair<int64_t, int64_t>>{{0, 7}, {107, 393}}));
    EXPECT_EQ(Transfer::sectorsToMove(map, true), 400);
    EXPECT_EQ(Transfer::sectorsToMove(map, false), 640);
    EXPECT_EQ(spans(Transfer::extentsOf(map, false)), (std::vector<std::pair<int64_t, int64_t>>{{0, 640}}));
}

TEST(TransferMap, UsedSpaceAfterTheLastRegionBecomesTheLastExtent)
{
    // With only the region at 7, the used space after it, from 107 to 640, is the second extent:
    // 533 sectors. In the trace, addresses and sizes are hex (0x64 = 100, 0x280 = 640, 0x21C =
    // 540) and counts are decimal.
    const Transfer::DiscMap map = parsed(640, {{7, 100}});
    EXPECT_EQ(map.used, 540);
    EXPECT_EQ(spans(Transfer::extentsOf(map, true)),
              (std::vector<std::pair<int64_t, int64_t>>{{0, 7}, {107, 533}}));
    EXPECT_EQ(Transfer::mapTraceLines(map, 1),
              (std::vector<std::string>{"Address : Length", "000007  : 000064", "Size : 000280, 640 sectors",
                                        "Free : 000064, 100 sectors", "Used : 00021C, 540 sectors"}));
}

TEST(TransferMap, FullDiscIsOneUsedExtent)
{
    const Transfer::DiscMap map = parsed(640, {});
    EXPECT_EQ(map.free, 0);
    EXPECT_EQ(map.used, 640);
    EXPECT_EQ(spans(Transfer::extentsOf(map, true)), (std::vector<std::pair<int64_t, int64_t>>{{0, 640}}));
    EXPECT_EQ(Transfer::sectorsToMove(map, true), 640);
    EXPECT_EQ(Transfer::mapTraceLines(map, 0),
              (std::vector<std::string>{"Address : Length", "Size : 000280, 640 sectors",
                                        "Free : 000000, 0 sectors", "Used : 000280, 640 sectors"}));
}

TEST(TransferMap, RegionEndingAtTheDiscsEndIsTaken)
{
    // 10 + 1 = 11, exactly the disc's size, so the region is accepted and 10 sectors are used.
    const Transfer::DiscMap map = parsed(11, {{10, 1}});
    EXPECT_EQ(map.used, 10);
}

TEST(TransferMap, RegionPastTheDiscsEndIsNamedInTheRefusal)
{
    std::string refusal;
    // 0x270 + 0x20 = 0x290 passes 0x280. The refusal gives the start and the disc's end in hex and
    // the length in decimal.
    const std::array<uint8_t, 512> bytes = mapOf(640, {{7, 100}, {0x270, 0x20}});
    EXPECT_FALSE(Transfer::parseFreeSpaceMap(bytes, refusal));
    EXPECT_EQ(
        refusal,
        "The free space map lists a free region at 000270 of 32 sectors, past the disc's end at 000280");
}

struct RefusedMap {
    std::string name;
    int64_t total;
    int regions;
};

class TransferMapRefusal : public ::testing::TestWithParam<RefusedMap>
{
};

TEST_P(TransferMapRefusal, IsRefusedWithAReason)
{
    // Regions of one sector at 10, 12, 14 and so on. Size 5 puts the first region past the end;
    // size 10 makes it end past the end; with size 14 the third region starts at the end. 83
    // regions exceed what a map holds, and a size of 0 means no disc.
    std::vector<Transfer::Region> regions;
    for (int i = 0; i < GetParam().regions; ++i)
        regions.push_back({10 + 2 * i, 1});
    std::array<uint8_t, 512> bytes = mapOf(GetParam().total, regions);
    // With 85 regions the last length lands on 0x1FC to 0x1FE and overwrites the count byte, so
    // the count is set back to 255.
    if (GetParam().regions > 84)
        bytes[0x1FE] = 255;
    std::string refusal;
    EXPECT_FALSE(Transfer::parseFreeSpaceMap(bytes, refusal));
    EXPECT_FALSE(refusal.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, TransferMapRefusal,
                         ::testing::Values(RefusedMap{"RegionPastTheDiscsEnd", 5, 1},
                                           RefusedMap{"RegionEndingPastTheDiscsEnd", 10, 1},
                                           RefusedMap{"LaterRegionPastTheDiscsEnd", 14, 3},
                                           RefusedMap{"MoreRegionsThanAMapHolds", 640, 83},
                                           RefusedMap{"CountByteAtItsLargest", 640, 85},
                                           RefusedMap{"NoDisc", 0, 1}),
                         [](const auto &info) { return info.param.name; });

TEST(TransferMap, ShortBlockIsRefused)
{
    std::string refusal;
    // 100 bytes are fewer than the 512 a map block takes.
    const std::vector<uint8_t> bytes(100);
    EXPECT_FALSE(Transfer::parseFreeSpaceMap(bytes, refusal));
}

// Drives a loop to its end; outcomeOf decides each attempt. Returns the blocks attempted.
std::vector<std::pair<int64_t, int64_t>> run(BlockLoop &loop,
                                             const std::function<Outcome(const Transfer::Block &)> &outcomeOf)
{
    // Asks for blocks until the loop has none and records each outcome. The cap of 1000 attempts
    // turns a loop that never finishes into a failed check rather than a hang.
    std::vector<std::pair<int64_t, int64_t>> attempts;
    while (const std::optional<Transfer::Block> block = loop.next()) {
        attempts.emplace_back(block->first, block->count);
        loop.record(outcomeOf(*block));
        if (attempts.size() > 1000)
            break;
    }
    return attempts;
}

// BlockLoop takes the extents, the number of sectors to move and the block size: 40 sectors in
// blocks of 16 give 16, 16 and 8.
TEST(TransferBlockLoop, WholeDiscGoesInFullBlocksAndAShortLastOne)
{
    BlockLoop loop({{0, 40}}, 40, 16);
    const auto attempts = run(loop, [](const Transfer::Block &) { return Outcome::Moved; });
    EXPECT_EQ(attempts, (std::vector<std::pair<int64_t, int64_t>>{{0, 16}, {16, 16}, {32, 8}}));
    EXPECT_TRUE(loop.clean());
    EXPECT_EQ(loop.progressPercent(), 100);
}

TEST(TransferBlockLoop, ABadSectorIsWalkedOneAtATimeAndGivenUp)
{
    // A read error in a block of 16 with a bad fifth sector: the first four one at a time, the
    // fifth fails alone and is given up, and the next block is full again from the sixth.
    BlockLoop loop({{0, 48}}, 48, 16);
    const auto attempts = run(loop, [](const Transfer::Block &b) {
        return b.first <= 4 && 4 < b.first + b.count ? Outcome::BadSector : Outcome::Moved;
    });
    EXPECT_EQ(attempts, (std::vector<std::pair<int64_t, int64_t>>{
                            {0, 16}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 16}, {21, 16}, {37, 11}}));
    // Both the failed block of 16 and sector 4 alone count as bad sectors. The summary gives the
    // sector in hex and then in decimal.
    EXPECT_EQ(loop.badSectors(), 2);
    EXPECT_EQ(loop.givenUp(), std::vector<int64_t>{4});
    EXPECT_EQ(loop.done(), 48);
    EXPECT_FALSE(loop.clean());
    EXPECT_EQ(Transfer::endSummary(loop, "received"), "1 bad sector not received: 000004 (4)");
}

TEST(TransferBlockLoop, WalkReturnsToFullBlocksOnceTheFailedBlockIsDone)
{
    // Every sector of the failed block succeeds alone (or is found equal): the ninth block is full.
    BlockLoop loop({{0, 24}}, 24, 8);
    bool failed = false;
    const auto attempts = run(loop, [&](const Transfer::Block &b) {
        if (!failed && b.count == 8) {
            failed = true;
            return Outcome::BadSector;
        }
        return b.first % 2 ? Outcome::Skipped : Outcome::Moved;
    });
    // One failed block, eight single sectors, then two full blocks. Sectors skipped as equal count
    // as done just as moved ones do.
    ASSERT_EQ(attempts.size(), 1u + 8u + 2u);
    EXPECT_EQ(attempts[9], (std::pair<int64_t, int64_t>{8, 8}));
    EXPECT_TRUE(loop.clean());
}

// A retry and a bad CRC each repeat the same block and are counted apart; the transfer still ends
// clean.
TEST(TransferBlockLoop, RetriesAndBadCrcsRepeatTheSameBlock)
{
    BlockLoop loop({{0, 16}}, 16, 16);
    int n = 0;
    const auto attempts = run(loop, [&](const Transfer::Block &) {
        ++n;
        return n == 1 ? Outcome::Retry : n == 2 ? Outcome::BadCrc : Outcome::Moved;
    });
    EXPECT_EQ(attempts, (std::vector<std::pair<int64_t, int64_t>>{{0, 16}, {0, 16}, {0, 16}}));
    EXPECT_EQ(loop.retries(), 1);
    EXPECT_EQ(loop.badCrcs(), 1);
    EXPECT_TRUE(loop.clean());
}

TEST(TransferBlockLoop, OutOfOrderRegionsEndInAMismatch)
{
    // Regions listed out of address order give extents whose sizes do not add up to the 620 used
    // sectors. done then differs from used, no percentage can be given, and the summary reports
    // the mismatch.
    const Transfer::DiscMap map = parsed(640, {{300, 10}, {100, 10}});
    BlockLoop loop(Transfer::extentsOf(map, true), map.used, 16);
    run(loop, [](const Transfer::Block &) { return Outcome::Moved; });
    EXPECT_EQ(loop.used(), 620);
    EXPECT_NE(loop.done(), loop.used());
    EXPECT_FALSE(loop.clean());
    EXPECT_EQ(loop.progressPercent(), std::nullopt);
    EXPECT_EQ(Transfer::endSummary(loop, "written"),
              "Sector write mismatch - written = " + std::to_string(loop.done()) + ", used = 620");
}

TEST(TransferBlockLoop, NothingToMoveShowsFullProgress)
{
    // With nothing to move there is no block at all, and progress shows 100.
    BlockLoop loop({{0, 0}}, 0, 16);
    EXPECT_FALSE(loop.next());
    EXPECT_EQ(loop.progressPercent(), 100);
    EXPECT_TRUE(loop.clean());
}

TEST(TransferBlockLoop, ANewExtentStartsInFullBlocks)
{
    // After the three sectors of the first extent are walked one at a time, the extent at 10
    // starts again with a full block of 16.
    BlockLoop loop({{0, 3}, {10, 20}}, 23, 16);
    const auto attempts = run(loop, [](const Transfer::Block &b) {
        return b.first == 0 && b.count == 3 ? Outcome::BadSector : Outcome::Moved;
    });
    EXPECT_EQ(attempts,
              (std::vector<std::pair<int64_t, int64_t>>{{0, 3}, {0, 1}, {1, 1}, {2, 1}, {10, 16}, {26, 4}}));
}

TEST(TransferFree, ReadsTheCountsOfBothLines)
{
    // Each line starts with a hex sector count: 0x1F4 = 500 free and 0x8C = 140 used. An empty
    // reply, a single line, or a line with no count at its start gives no result.
    const auto counts = Transfer::parseFreeReply("0001F4 Sectors = 128,000 Bytes Free\n\r00008C Sectors\n\r");
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->free, 500);
    EXPECT_EQ(counts->used, 140);
    EXPECT_FALSE(Transfer::parseFreeReply(""));
    EXPECT_FALSE(Transfer::parseFreeReply("0001F4 Sectors Free"));
    EXPECT_FALSE(Transfer::parseFreeReply("Bad command\r00008C"));
}

TEST(TransferFile, InterleavedLayoutHoldsAFullLengthFileOf2560Sectors)
{
    // An interleaved layout of 1,024 sectors still takes 655,360 bytes, which is 2,560 sectors;
    // sector order takes 1,024 × 256. Interleaved is refused above 2,560 sectors, sector order not
    // even at 100,000.
    EXPECT_EQ(Transfer::layoutLength(true, 1024), 655360);
    EXPECT_EQ(Transfer::layoutLength(false, 1024), 1024 * 256);
    EXPECT_FALSE(Transfer::layoutRefusal(true, 2560));
    EXPECT_TRUE(Transfer::layoutRefusal(true, 2561));
    EXPECT_FALSE(Transfer::layoutRefusal(false, 100000));
}

TEST(TransferFile, UpdateMakesTheFileTheLengthAskedAndReadsZerosPastItsEnd)
{
    const std::filesystem::path dir = std::filesystem::path(TAVISK_TEST_OUTPUT_DIR) / "transferfile";
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "image.dat";
    {
        // An old file of 20 sectors of 'x', longer than the length asked for.
        std::ofstream old(path, std::ios::binary);
        old << std::string(20 * 256, 'x');
    }
    Transfer::TransferFile file;
    std::string error;
    // The eight-sector length cuts the 20-sector file to 2,048 bytes, and existed records that the
    // file was already there.
    ASSERT_TRUE(file.openForUpdate(path, 8 * 256, error)) << error;
    EXPECT_FALSE(file.interleaved());
    EXPECT_TRUE(file.existed());
    EXPECT_EQ(std::filesystem::file_size(path), 8u * 256);
    std::vector<uint8_t> block(2 * 256, 7);
    // Sectors 3 and 4 become 7s; in the block read back from sector 4, sector 5 still holds 'x'
    // and sector 9, past the eight-sector end, reads as zeros.
    ASSERT_TRUE(file.writeBlock(3, 2, block));
    std::vector<uint8_t> back;
    ASSERT_TRUE(file.readBlock(4, 6, 100, back));
    EXPECT_EQ(back[0], 7);
    EXPECT_EQ(back[256], 'x');
    EXPECT_EQ(back[5 * 256], 0); // beyond the file's end
    file.close();

    // Opening a directory fails with the file's name and the system's reason in the error.
    EXPECT_FALSE(file.openForUpdate(dir, std::nullopt, error));
    EXPECT_EQ(error, "Cannot write transferfile (Is a directory)");
}

TEST(TransferFile, InterleavedFileHoldsSide1OnTheOddTracks)
{
    const std::filesystem::path dir = std::filesystem::path(TAVISK_TEST_OUTPUT_DIR) / "transferfile";
    std::filesystem::create_directories(dir);
    Transfer::TransferFile file;
    std::string error;
    // The .ADL file opens interleaved, where the .dat file above did not.
    ASSERT_TRUE(file.openForUpdate(dir / "disc.ADL", Transfer::layoutLength(true, 2560), error)) << error;
    EXPECT_TRUE(file.interleaved());
    const std::vector<uint8_t> sector(256, 0x80);
    // At 16 sectors a track, disc sector 1280 is track 80. It lands at file offset 4096, the
    // 16-sector slot of the file's second track; sector 2560 lies beyond the layout and the write
    // fails.
    ASSERT_TRUE(file.writeBlock(1280, 1, sector)); // disc track 80, the first of side 1
    EXPECT_FALSE(file.writeBlock(2560, 1, sector));
    file.close();
    std::ifstream in(dir / "disc.ADL", std::ios::binary);
    in.seekg(4096);
    EXPECT_EQ(in.get(), 0x80);
}

} // namespace

namespace
{

struct CutFileCase {
    const char *name;
    const char *file;
};

// Lets googletest print a case by its name.
void PrintTo(const CutFileCase &c, std::ostream *os)
{
    *os << c.name;
}

class CutFile : public ::testing::TestWithParam<CutFileCase>
{
};

// Builds a 2,560-sector disc, lays it out as the file name's layout, and cuts the file 100 bytes
// into the sector at offset 256,000. ImageFile::load and TransferFile must then read the same
// bytes, and the cut sector must keep its 100 bytes followed by zeros.
TEST_P(CutFile, LoadsAndTransfersWithTheSameBytes)
{
    const std::filesystem::path dir = std::filesystem::path(TAVISK_TEST_OUTPUT_DIR) / "cutfile";
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / GetParam().file;
    const bool interleaved = ImageFile::isInterleaved(path);

    // A disc of 2,560 sectors, each byte telling where it stands, whose file ends 100 bytes into
    // the sector at file offset 1,000 * 256.
    std::vector<uint8_t> disc(2560 * 256);
    for (size_t i = 0; i < disc.size(); ++i)
        disc[i] = static_cast<uint8_t>(i * 7 + i / 256 + 1);
    const Module1::ImageBlock blank = BlankDisc::blankImage(2560);
    std::copy_n(blank.begin(), 7 * 256, disc.begin());
    std::vector<uint8_t> bytes = interleaved ? ImageFile::interleave(disc) : disc;
    constexpr int64_t kCutAt = 1000 * 256 + 100;
    bytes.resize(kCutAt);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), kCutAt);

    ASSERT_EQ(ImageFile::load(path), Engine::Outcome::Done);
    Transfer::TransferFile file;
    std::string error;
    ASSERT_TRUE(file.openForReading(path, error)) << error;
    std::vector<uint8_t> read;
    ASSERT_TRUE(file.readBlock(0, 2560, 2560, read));
    file.close();
    EXPECT_TRUE(Module1::DiscImg == read);

    int64_t cut = 0;
    // Searches for the disc sector whose bytes the layout stores at file offset 256,000; in sector
    // order this is sector 1000.
    while (ImageFile::fileOffset(interleaved, cut) != 1000 * 256)
        ++cut;
    const auto sector = read.begin() + cut * 256;
    EXPECT_TRUE(std::equal(sector, sector + 100, disc.begin() + cut * 256));
    EXPECT_TRUE(std::all_of(sector + 100, sector + 256, [](uint8_t b) { return b == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Layouts, CutFile,
                         ::testing::Values(CutFileCase{"Interleaved", "cut.adl"},
                                           CutFileCase{"SectorOrder", "cut.dat"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
