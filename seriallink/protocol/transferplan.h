#pragma once
// Transfer: what receiving and sending a disc share: the free space map read as extents, the block
// loop with its single-sector walk and counters, and the texts the transfer window and trace show.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Transfer
{

inline constexpr int kMapBytes = 512;
// A map holds at most 82 free regions (their starts fill bytes 0 to 245).
inline constexpr int kMaxRegions = 82;

struct Region {
    int64_t start = 0;
    int64_t length = 0;
};

// The free space map as the transfers read it: the disc size, the free regions in map order
// (with the closing entry at the disc's end when the last region stops short of it), and the sums.
struct DiscMap {
    int64_t total = 0;
    std::vector<Region> regions;
    int64_t free = 0;
    int64_t used = 0;
};

// Reads the map's fields; on a map that cannot be worked from, none, and refusal says why.
std::optional<DiscMap> parseFreeSpaceMap(std::span<const uint8_t> map, std::string &refusal);
// The trace lines of a map: "Address : Length", one per region, then Size, Free and Used.
std::vector<std::string> mapTraceLines(const DiscMap &map, size_t regionsInMap);

struct Extent {
    int64_t first = 0;
    int64_t length = 0; // 0 or less moves nothing
};
// A disc image is one extent over the whole disc; a data image the used runs between free regions.
std::vector<Extent> extentsOf(const DiscMap &map, bool dataImage);
// The sectors a transfer has to deal with.
int64_t sectorsToMove(const DiscMap &map, bool dataImage);

// How one attempt at a block ended.
enum class Outcome {
    Moved,     // read or written, and its CRC agreed
    Skipped,   // the disc and the file already agree
    Retry,     // no answer in time
    BadCrc,    // a CRC or stream fault
    BadSector, // the BBC's disc access failed
};

struct Block {
    int64_t first = 0;
    int64_t count = 0;
    bool startsExtent = false; // the first attempt in its extent
    int64_t extentLength = 0;
};

// The block loop shared by receiving and sending. Blocks hold sectorsPerBlock sectors; after a disc
// error the failed block's sectors are tried one at a time, and a sector that fails alone is given up.
class BlockLoop
{
public:
    BlockLoop(std::vector<Extent> extents, int64_t used, int sectorsPerBlock);

    // The next block to attempt; none when every extent is done.
    std::optional<Block> next();
    // Records how the attempt at the block next() gave ended.
    void record(Outcome outcome);

    int64_t done() const { return m_done; }
    int64_t used() const { return m_used; }
    int32_t retries() const { return m_retries; }
    int32_t badCrcs() const { return m_badCrcs; }
    int32_t badSectors() const { return m_badSectors; }
    // The sectors given up, in the order they failed.
    const std::vector<int64_t> &givenUp() const { return m_givenUp; }
    // A sector failed alone just now (record() of a BadSector in the single-sector walk).
    std::optional<int64_t> lastGivenUp() const { return m_lastGivenUp; }
    // The progress bar's value; nothing while done exceeds used, and 100 when nothing is to move.
    std::optional<int> progressPercent() const;
    // Every sector was moved or found equal, and the counts agree.
    bool clean() const { return m_givenUp.empty() && m_done == m_used; }

private:
    void advance(int64_t n);

    std::vector<Extent> m_extents;
    size_t m_extent = 0;
    int64_t m_first = 0;
    int64_t m_remaining = 0;
    bool m_extentStarted = false;
    int m_sectorsPerBlock;
    int64_t m_blockSize;
    int64_t m_countdown = 0;
    Block m_current;
    int64_t m_used;
    int64_t m_done = 0;
    int32_t m_retries = 0;
    int32_t m_badCrcs = 0;
    int32_t m_badSectors = 0;
    std::vector<int64_t> m_givenUp;
    std::optional<int64_t> m_lastGivenUp;
};

// Six upper-case hex digits, the last six of the number.
std::string hex6(int64_t value);

// The free and used sector counts of a "*FREE" answer: six hex digits at the start, and six after
// the first CR. None when either is missing or not hex.
struct FreeCounts {
    int64_t free = 0;
    int64_t used = 0;
};
std::optional<FreeCounts> parseFreeReply(std::string_view reply);

// The closing message of a transfer that is not clean: the count mismatch and the sectors given up.
// The empty text for a clean transfer. verb is "read" or "written".
std::string endSummary(const BlockLoop &loop, std::string_view verb);

} // namespace Transfer
