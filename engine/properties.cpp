/*
 * Edits a directory's title and an entry's load, exec and attribute bits in place in the image.
 * Each edit checks its input and refuses a damaged directory before it writes anything. Each edit
 * bumps the directory's sequence number, and the entry edits also stamp that number into the entry
 * they changed. When the attributes of a directory entry change, copyToOwnName copies its first
 * name bytes into the sub-directory's own-name field, so both places carry the same access bits.
 */
#include "engine/properties.h"

#include "engine/catalogue.h"
#include "engine/editchecks.h"
#include "engine/image.h"

#include <optional>

namespace
{

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool illegalTitleCharacter(unsigned char c)
{
    return c < 0x20 || c > 0x7F || std::string("-.:*#&@^").find(static_cast<char>(c)) != std::string::npos;
}

// Rewrites the byte with bit 7 set when on and cleared otherwise, keeping the low seven bits that
// hold the name character.
void setBit7(int64_t offset, bool on)
{
    const auto b = static_cast<uint8_t>(Module1::GetByte(offset, 0x7F) | (on ? 0x80 : 0));
    Module1::putByte(offset, b);
}

} // namespace

namespace Properties
{

// first moves past the leading white space, then last moves back over the trailing white space
// without crossing first. A text of only white space gives an empty string.
std::string trimmed(const std::string &text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isSpace(text[first]))
        ++first;
    while (last > first && isSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

void copyToOwnName(int64_t entryOffset, int count)
{
    const int64_t child = Catalogue::childSector(entryOffset);
    // A damaged entry may point anywhere: only a real directory block is written into.
    if (!Catalogue::markerTest(child))
        return;
    // The bytes are copied whole, so each top bit that holds an attribute goes along with its
    // character.
    for (int i = 0; i < count; ++i)
        Module1::putByte(Catalogue::dirOffset(child) + Catalogue::kOwnName + i,
                         static_cast<uint8_t>(Module1::GetByte(entryOffset + i, 0xFF)));
}

} // namespace Properties

namespace Module2
{

void SetTitle(int32_t dirSector, const std::string &title)
{
    // The cut comes before the trim, so spaces inside the kept part stay. For example, "  Games  "
    // gives "Games".
    const std::string t = Properties::trimmed(title.substr(0, Catalogue::kTitleLength));
    for (const char c : t) {
        if (illegalTitleCharacter(static_cast<unsigned char>(c))) {
            Module1::showMessage("Title " + t + " Contains Illegal Characters");
            return;
        }
    }
    // The character check runs first, so an illegal title gets its message even in a damaged
    // directory.
    if (Edits::refuseDamagedDirectory(dirSector))
        return;
    // The field holds the title, a CR and padding, cut to kTitleLength. "Games" puts its CR at
    // index 5. A title that fills the whole field keeps no CR.
    const std::string field =
        (t + "\r" + MyString(18, std::string(1, '\0'))).substr(0, Catalogue::kTitleLength);
    for (int i = 0; i < Catalogue::kTitleLength; ++i)
        Module1::putByte(Catalogue::dirOffset(dirSector) + Catalogue::kTitle + i,
                         static_cast<uint8_t>(field[static_cast<size_t>(i)]));
    Catalogue::sequenceBump(dirSector);
}

void SetFileAddr(int32_t dirSector, const std::string &name, const std::string &load, const std::string &exec)
{
    // Both texts are parsed before anything is written, so one bad address leaves the entry
    // untouched, with no message here.
    const std::optional<uint32_t> loadValue = Catalogue::parseHex(load, 1, 8);
    const std::optional<uint32_t> execValue = Catalogue::parseHex(exec, 1, 8);
    if (!loadValue || !execValue || Edits::refuseDamagedDirectory(dirSector))
        return;
    const int32_t p = GetPos(dirSector, name);
    if (p < 0)
        return;
    const int64_t e = Catalogue::entryOffset(dirSector, p);
    Module1::writeLE(e + Catalogue::kExec, 4, *execValue);
    Module1::writeLE(e + Catalogue::kLoad, 4, *loadValue);
    // The entry is stamped with the directory's newly bumped number, so it records the change.
    Catalogue::sequenceStamp(dirSector, p, Catalogue::sequenceBump(dirSector));
}

void SetFileAttr(int32_t dirSector, const std::string &name, bool read, bool write, bool locked)
{
    if (Edits::refuseDamagedDirectory(dirSector))
        return;
    const int32_t p = GetPos(dirSector, name);
    if (p < 0)
        return;
    const int64_t e = Catalogue::entryOffset(dirSector, p);
    setBit7(e + Catalogue::kReadable, read);
    setBit7(e + Catalogue::kWritable, write);
    setBit7(e + Catalogue::kLocked, locked);
    Catalogue::sequenceStamp(dirSector, p, Catalogue::sequenceBump(dirSector));
    // For a directory only the first three name bytes go across, carrying their top bits into the
    // sub-directory's own name.
    if (Catalogue::hasAttribute(e, Catalogue::kDirectory))
        Properties::copyToOwnName(e, 3);
}

} // namespace Module2
