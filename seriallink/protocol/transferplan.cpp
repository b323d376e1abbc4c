/*
 * Turns a 512-byte free space map into a DiscMap, then into the extents a BlockLoop walks block by
 * block, and builds the texts shown around a transfer. parseFreeSpaceMap checks the map and adds a
 * closing entry at the disc's end. extentsOf turns the regions into either one extent over the
 * whole disc or the used runs between free regions. BlockLoop hands out blocks through next() and
 * must be told each outcome through record() before asking again, because only record() moves the
 * position. progressPercent and endSummary read the loop's counters during and after the walk.
 */
#include "seriallink/protocol/transferplan.h"

#include <algorithm>
#include <cstdio>

namespace Transfer
{

namespace
{

// Little-endian 24 bits: the bytes 0x12, 0x34, 0x56 give 0x563412. Every call in this file reads
// at most byte 0x100 + 3 * 81 + 2 = 501, inside the 512-byte map.
int64_t le24(std::span<const uint8_t> bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16);
}

// Reads only the first six characters, in either case; what follows them is ignored, so "00A0F3\r"
// gives 0xA0F3 = 41203. Fewer than six characters, or any non-hex one among them, gives none.
std::optional<int64_t> hexField(std::string_view text)
{
    if (text.size() < 6)
        return std::nullopt;
    int64_t value = 0;
    for (char c : text.substr(0, 6)) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

std::optional<DiscMap> parseFreeSpaceMap(std::span<const uint8_t> map, std::string &refusal)
{
    if (map.size() < static_cast<size_t>(kMapBytes)) {
        refusal = "The free space map is incomplete";
        return std::nullopt;
    }
    DiscMap disc;
    disc.total = le24(map, 0xFC);
    // Byte 0x1FE holds three times the region count; a remainder is dropped, so 10 gives 3
    // regions.
    const int count = map[0x1FE] / 3;
    // Sectors 0 and 1 hold the map itself, so a smaller disc is no disc.
    if (disc.total < 2) {
        refusal = "The free space map gives a disc of " + std::to_string(disc.total) + " sectors";
        return std::nullopt;
    }
    if (count > kMaxRegions) {
        refusal = "The free space map lists " + std::to_string(count) + " free regions, more than " +
                  std::to_string(kMaxRegions);
        return std::nullopt;
    }
    for (int i = 0; i < count; ++i) {
        // Region starts sit at byte 3 * i and their lengths at byte 0x100 + 3 * i, each as 24
        // bits.
        const Region r{le24(map, 3 * static_cast<size_t>(i)), le24(map, 0x100 + 3 * static_cast<size_t>(i))};
        // A region past the end would send the transfer past the disc: out of the file being
        // written, or beyond the drive being written.
        if (r.start + r.length > disc.total) {
            refusal = "The free space map lists a free region at " + hex6(r.start) + " of " +
                      std::to_string(r.length) + " sectors, past the disc's end at " + hex6(disc.total);
            return std::nullopt;
        }
        disc.regions.push_back(r);
        disc.free += r.length;
    }
    // The used space after the last free region becomes the last extent; a full disc, with no
    // free region at all, is that one extent.
    if (disc.regions.empty() || disc.regions.back().start + disc.regions.back().length != disc.total)
        disc.regions.push_back({disc.total, 0});
    // The closing entry has length 0, so it does not change free or used.
    disc.used = disc.total - disc.free;
    return disc;
}

// regionsInMap limits the listing to the regions read from the map, so a caller can leave out the
// closing entry: with three regions, the last being the closing one, 2 lists only the first two.
std::vector<std::string> mapTraceLines(const DiscMap &map, size_t regionsInMap)
{
    std::vector<std::string> lines{"Address : Length"};
    for (size_t i = 0; i < regionsInMap && i < map.regions.size(); ++i)
        lines.push_back(hex6(map.regions[i].start) + "  : " + hex6(map.regions[i].length));
    const auto line = [](const char *name, int64_t n) {
        return std::string(name) + " : " + hex6(n) + ", " + std::to_string(n) + " sectors";
    };
    lines.push_back(line("Size", map.total));
    lines.push_back(line("Free", map.free));
    lines.push_back(line("Used", map.used));
    return lines;
}

// Each extent runs from the end of one region to the start of the next. The closing entry makes
// the last extent reach the disc's end: total 0x500 with regions {0x100, 0x80} and {0x500, 0}
// gives {0, 0x100} and {0x180, 0x380}. A free region at sector 0 yields a first extent of length
// 0, which next() passes over.
std::vector<Extent> extentsOf(const DiscMap &map, bool dataImage)
{
    if (!dataImage)
        return {{0, map.total}};
    std::vector<Extent> extents;
    int64_t first = 0;
    for (const Region &r : map.regions) {
        extents.push_back({first, r.start - first});
        first = r.start + r.length;
    }
    return extents;
}

// The count given to BlockLoop as used, which done is compared against.
int64_t sectorsToMove(const DiscMap &map, bool dataImage)
{
    return dataImage ? map.used : map.total;
}

// A sectorsPerBlock below 1 is taken as 1, so a block always holds at least one sector.
BlockLoop::BlockLoop(std::vector<Extent> extents, int64_t used, int sectorsPerBlock)
    : m_extents(std::move(extents)), m_sectorsPerBlock(std::max(sectorsPerBlock, 1)),
      m_blockSize(m_sectorsPerBlock), m_used(used)
{
}

// Offers the same block again until record() moves the position. Extents with nothing left (length
// 0 or less, or finished) are passed over. Only the first call after reaching a new extent marks
// startsExtent. A block holds min(block size, remaining) sectors, so 20 sectors in 8-sector blocks
// go as 8, 8 and 4. The block is kept in m_current, because record() advances by its count.
std::optional<Block> BlockLoop::next()
{
    while (m_extent < m_extents.size()) {
        bool starts = false;
        if (!m_extentStarted) {
            m_first = m_extents[m_extent].first;
            m_remaining = m_extents[m_extent].length;
            m_blockSize = m_sectorsPerBlock;
            m_extentStarted = true;
            starts = true;
        }
        if (m_remaining > 0) {
            m_current = {m_first, std::min(m_blockSize, m_remaining), starts, m_extents[m_extent].length};
            return m_current;
        }
        ++m_extent;
        m_extentStarted = false;
    }
    return std::nullopt;
}

// Moves the position and the done count together, so done counts sectors walked past, whether
// moved, skipped or given up.
void BlockLoop::advance(int64_t n)
{
    m_first += n;
    m_remaining -= n;
    m_done += n;
}

// Retry and BadCrc only count, so next() offers the same block again. A BadSector on a block of
// several sectors starts the single-sector walk: if an 8-sector block fails, the size becomes 1
// and the countdown 8. Each of the next eight Moved or Skipped outcomes decrements it, and full
// blocks return after the eighth. A BadSector on a single sector gives that sector up, steps past
// it and restores the full block size.
void BlockLoop::record(Outcome outcome)
{
    // Cleared on every call, so it names only a sector given up by this one.
    m_lastGivenUp.reset();
    switch (outcome) {
    case Outcome::Moved:
    case Outcome::Skipped:
        advance(m_current.count);
        // The walk covers the failed block's sectors, whether each was moved or found equal.
        if (m_blockSize == 1 && --m_countdown < 1)
            m_blockSize = m_sectorsPerBlock;
        break;
    case Outcome::Retry:
        ++m_retries;
        break;
    case Outcome::BadCrc:
        ++m_badCrcs;
        break;
    case Outcome::BadSector:
        ++m_badSectors;
        if (m_blockSize == 1) {
            m_givenUp.push_back(m_current.first);
            m_lastGivenUp = m_current.first;
            advance(1);
            m_blockSize = m_sectorsPerBlock;
        } else {
            m_blockSize = 1;
            m_countdown = m_current.count;
        }
        break;
    }
}

// Done over used, truncated to a whole percent: 150 of 400 gives 37. A used of 0 with nothing done
// gives 100.
std::optional<int> BlockLoop::progressPercent() const
{
    if (m_done > m_used)
        return std::nullopt;
    if (m_used <= 0)
        return 100;
    return static_cast<int>(m_done * 100 / m_used);
}

// Masked to 24 bits before printing, so -1 prints FFFFFF and the eight-byte buffer always holds
// six digits and the terminator.
std::string hex6(int64_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(value & 0xFFFFFF));
    return text;
}

// Free is read from the start of the reply and used from just past the first CR:
// "000100\r0003F0\r" gives free 256 and used 1008.
std::optional<FreeCounts> parseFreeReply(std::string_view reply)
{
    const size_t cr = reply.find('\r');
    if (cr == std::string_view::npos)
        return std::nullopt;
    const std::optional<int64_t> free = hexField(reply);
    const std::optional<int64_t> used = hexField(reply.substr(cr + 1));
    if (!free || !used)
        return std::nullopt;
    return FreeCounts{*free, *used};
}

// The count mismatch comes first, then the given-up list, joined by a newline. At most 16 sectors
// are listed, each in hex and decimal; with 20 the text ends "and 4 more". With a mismatch but
// nothing given up, only the mismatch line appears.
std::string endSummary(const BlockLoop &loop, std::string_view verb)
{
    std::string text;
    if (loop.done() != loop.used())
        text = "Sector write mismatch - written = " + std::to_string(loop.done()) +
               ", used = " + std::to_string(loop.used());
    const std::vector<int64_t> &bad = loop.givenUp();
    if (!bad.empty()) {
        if (!text.empty())
            text += "\n";
        text += std::to_string(bad.size()) + (bad.size() == 1 ? " bad sector" : " bad sectors") + " not " +
                std::string(verb) + ": ";
        constexpr size_t kListed = 16;
        for (size_t i = 0; i < bad.size() && i < kListed; ++i)
            text += (i ? ", " : "") + hex6(bad[i]) + " (" + std::to_string(bad[i]) + ")";
        if (bad.size() > kListed)
            text += " and " + std::to_string(bad.size() - kListed) + " more";
    }
    return text;
}

} // namespace Transfer
