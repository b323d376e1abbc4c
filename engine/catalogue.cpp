/*
 * Reads and edits directory blocks in the image byte by byte through Module1's accessors. The
 * Catalogue functions are the slot-level steps an edit combines: finding the sorted position,
 * opening or closing a slot with an overlapping move, encoding a name, and bumping the sequence
 * number, whose returned value sequenceStamp writes into an entry. The Module2 to Module6
 * functions are read-only queries for names, titles, hex fields and attribute letters, mostly
 * walking in-use entries through Catalogue::entries.
 */
#include "engine/catalogue.h"

#include "engine/ascii.h"
#include "engine/image.h"
#include "engine/walk.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace
{

// Bytes of a field as 7-bit characters.
std::string field7(int64_t offset, int length)
{
    std::string s;
    s.reserve(static_cast<size_t>(length));
    // The 0x7F mask drops bit 7 of each byte, which is where name bytes carry attribute bits.
    for (int i = 0; i < length; ++i)
        s.push_back(static_cast<char>(Module1::GetByte(offset + i, 0x7F)));
    return s;
}

void cutAt(std::string &s, char c)
{
    const auto pos = s.find(c);
    if (pos != std::string::npos)
        s.erase(pos);
}

std::string hexBytes(int64_t offset, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    // Reads from the highest byte down, so a little-endian field shows its most significant byte
    // first: bytes 00 19 FF give "FF1900".
    for (int i = count - 1; i >= 0; --i) {
        const int b = Module1::GetByte(offset + i, 0xFF);
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

// Copies a range of the image within itself; both ranges are checked against the image.
void moveBytes(int64_t to, int64_t from, int64_t length)
{
    if (!Module1::inImage(to, length) || !Module1::inImage(from, length))
        return;
    // Uses memmove because openSlot and closeSlot copy a range onto itself, shifted by one entry.
    std::memmove(Module1::DiscImg.data() + to, Module1::DiscImg.data() + from, static_cast<size_t>(length));
}

} // namespace

namespace Catalogue
{

bool markerTest(int64_t dirSector)
{
    const int64_t o = dirOffset(dirSector) + kMarker;
    // The range test comes first, so a block running past the image end fails before any marker
    // byte is compared.
    return Module1::inImage(dirOffset(dirSector), kDirBytes) && Module1::GetByte(o, 0xFF) == 'H' &&
           Module1::GetByte(o + 1, 0xFF) == 'u' && Module1::GetByte(o + 2, 0xFF) == 'g' &&
           Module1::GetByte(o + 3, 0xFF) == 'o';
}

bool directoryFull(int64_t dirSector)
{
    // Only the last slot is tested. With entries packed from slot 0, that slot is in use only when
    // all 47 are.
    return !unusedSlot(dirSector, kSlots - 1);
}

int compareNames(const std::string &a, const std::string &b)
{
    const std::string ua = Ascii::upper(a);
    const std::string ub = Ascii::upper(b);
    const size_t n = std::min(ua.size(), ub.size());
    // Bytes are compared unsigned, so codes of 128 and up sort after letters. When one name is a
    // prefix of the other, the shorter sorts first: "ABC" against "abcd" gives -1.
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(ua[i]);
        const auto cb = static_cast<unsigned char>(ub[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (ua.size() == ub.size())
        return 0;
    return ua.size() < ub.size() ? -1 : 1;
}

int sortedPosition(int64_t dirSector, const std::string &name)
{
    int position = 0;
    for (const Entry entry : entries(static_cast<int32_t>(dirSector))) {
        // The test is strictly greater, so a name equal to an existing one goes after it. An empty
        // directory gives 0, and a name that sorts after every entry gets the slot past the last
        // one.
        if (compareNames(entry.name(), name) > 0)
            return entry.slot;
        position = entry.slot + 1;
    }
    return position;
}

void openSlot(int64_t dirSector, int p)
{
    if (p < 0 || p >= kSlots)
        return;
    // The length 26 * (46 - p) covers slots p..45, so the old slot 46 is overwritten, and p = 46
    // moves nothing.
    moveBytes(entryOffset(dirSector, p + 1), entryOffset(dirSector, p),
              int64_t{kEntrySize} * (kSlots - 1 - p));
}

void closeSlot(int64_t dirSector, int p)
{
    if (p < 0 || p >= kSlots)
        return;
    moveBytes(entryOffset(dirSector, p), entryOffset(dirSector, p + 1),
              int64_t{kEntrySize} * (kSlots - 1 - p));
    const int64_t last = entryOffset(dirSector, kSlots - 1);
    // The vacated last slot is zeroed so that its first name byte marks it unused.
    for (int i = 0; i < kEntrySize; ++i)
        Module1::putByte(last + i, 0);
}

std::array<uint8_t, 10> encodeName(const std::string &name)
{
    std::array<uint8_t, 10> bytes{};
    const size_t n = std::min<size_t>(name.size(), 10);
    // Bit 7 is cleared in each byte, so a new entry starts with no attribute bits. A ten-character
    // name gets no CR.
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(name[i]) & 0x7F;
    if (n < 10)
        bytes[n] = 13;
    return bytes;
}

uint8_t sequenceBump(int64_t dirSector)
{
    const int64_t o = dirOffset(dirSector);
    const int m = Module1::GetByte(o, 0xFF);
    // Decoded from BCD, stepped and re-encoded, wrapping at 100: 0x19 becomes 0x20 and 0x99
    // becomes 0x00. The master byte and its copy get the same value.
    const int v = ((m / 16) * 10 + (m % 16) + 1) % 100;
    const auto b = static_cast<uint8_t>((v / 10) * 16 + (v % 10));
    Module1::putByte(o, b);
    Module1::putByte(o + kSequenceCopy, b);
    Module1::gDirty = true;
    return b;
}

void sequenceStamp(int64_t dirSector, int slot, uint8_t sequence)
{
    Module1::putByte(entryOffset(dirSector, slot) + kSequence, sequence);
}

std::optional<uint32_t> parseHex(std::string_view text, size_t minDigits, size_t maxDigits)
{
    // The cap of 8 digits keeps any value within uint32_t, whatever maxDigits is.
    if (text.size() < minDigits || text.size() > maxDigits || text.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    // from_chars accepts no sign or "0x" prefix, and the end test rejects trailing characters. An
    // empty text fails here even when minDigits is 0.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

int entryCount(int64_t dirSector)
{
    int n = 0;
    for ([[maybe_unused]] const Entry entry : entries(static_cast<int32_t>(dirSector)))
        ++n;
    return n;
}

} // namespace Catalogue

namespace Module2
{

std::string GetName(int32_t dirSector, int32_t slot)
{
    std::string name = field7(Catalogue::entryOffset(dirSector, slot), 10);
    cutAt(name, '\r');
    return name;
}

int32_t GetPos(int32_t dirSector, const std::string &name)
{
    // Only "a" to "z" are folded, and the first matching slot wins. The result is -1 when no entry
    // matches, which GetSector passes on.
    const std::string wanted = Ascii::upper(name);
    for (const Catalogue::Entry entry : Catalogue::entries(dirSector))
        if (Ascii::upper(entry.name()) == wanted)
            return entry.slot;
    return -1;
}

int32_t GetSector(int32_t dirSector, const std::string &name)
{
    const int32_t slot = GetPos(dirSector, name);
    if (slot < 0)
        return -1;
    return static_cast<int32_t>(Catalogue::childSector(Catalogue::entryOffset(dirSector, slot)));
}

std::string GetTitle(int32_t dirSector)
{
    std::string title = field7(Catalogue::dirOffset(dirSector) + Catalogue::kTitle, Catalogue::kTitleLength);
    // The title is cut at CR, then at NUL, then trimmed of blanks at both ends.
    cutAt(title, '\r');
    cutAt(title, '\0');
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f'; };
    while (!title.empty() && isSpace(title.back()))
        title.pop_back();
    size_t first = 0;
    while (first < title.size() && isSpace(title[first]))
        ++first;
    return title.substr(first);
}

std::string GetDirName(int32_t dirSector)
{
    std::string name = field7(Catalogue::dirOffset(dirSector) + Catalogue::kOwnName, 10);
    cutAt(name, '\r');
    cutAt(name, '\0');
    // The root reads as "$" even when its own-name field is empty.
    if (name.empty() && dirSector == Catalogue::kRootSector)
        return "$";
    return name;
}

std::string MyString(int32_t count, const std::string &text)
{
    std::string s;
    for (int32_t i = 0; i < count; ++i)
        s += text;
    return s;
}

} // namespace Module2

namespace Module3
{

std::string Get4Hex(int64_t offset)
{
    return hexBytes(offset, 4);
}

std::string Get3Hex(int64_t offset)
{
    return hexBytes(offset, 3);
}

std::string Get1Hex(int64_t offset)
{
    return hexBytes(offset, 1);
}

} // namespace Module3

namespace Module4
{

std::string FileAttr(int64_t entryOffset)
{
    std::string letters;
    static const char order[] = {'E', 'D', 'L', 'W', 'R'};
    // Bits are tested from 4 down to 0, so the letters come in E D L W R order. For example, bit 7
    // set in name bytes 0 and 2 gives "LR".
    for (int i = 0; i < 5; ++i) {
        if (Catalogue::hasAttribute(entryOffset, 4 - i))
            letters.push_back(order[i]);
    }
    return letters;
}

} // namespace Module4

namespace Module6
{

bool DirectoryContainsDirectories(int32_t dirSector)
{
    // A block without the marker reports no directories, and its slots are never read.
    if (!Catalogue::markerTest(dirSector))
        return false;
    for (const Catalogue::Entry entry : Catalogue::entries(dirSector))
        if (entry.isDirectory())
            return true;
    return false;
}

} // namespace Module6
