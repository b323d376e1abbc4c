#pragma once
// Directories ("Hugo" blocks of five sectors) and their 26-byte entries: queries and
// the catalogue steps that every edit of a directory shares.

#include "engine/image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Catalogue
{
inline constexpr int kSlots = 47;
inline constexpr int kEntrySize = 26;
inline constexpr int kDirSectors = 5;
inline constexpr int kDirBytes = 1280;
inline constexpr int kRootSector = 2;
// Offsets in a directory block.
inline constexpr int kMarker = 0x001;
inline constexpr int kEntries = 0x005;
inline constexpr int kOwnName = 0x4CC;
inline constexpr int kParent = 0x4D6;
inline constexpr int kTitle = 0x4D9;
inline constexpr int kTitleLength = 19;
inline constexpr int kSequenceCopy = 0x4FA;
inline constexpr int kMarkerCopy = 0x4FB;
// Offsets in an entry.
inline constexpr int kLoad = 0x0A;
inline constexpr int kExec = 0x0E;
inline constexpr int kLength = 0x12;
inline constexpr int kStart = 0x16;
inline constexpr int kSequence = 0x19;
// Attribute bits: bit 7 of the name byte given.
inline constexpr int kReadable = 0;
inline constexpr int kWritable = 1;
inline constexpr int kLocked = 2;
inline constexpr int kDirectory = 3;
inline constexpr int kExecuteOnly = 4;

// Image offset of a directory block and of the entry in one of its slots. These and the small
// readers below are inline: every walk of the catalogue calls them for each entry.
inline int64_t dirOffset(int64_t dirSector)
{
    return dirSector * Module1::kSectorSize;
}
inline int64_t entryOffset(int64_t dirSector, int slot)
{
    return dirOffset(dirSector) + kEntries + int64_t{kEntrySize} * slot;
}

// Marker test: bytes 1 to 4 of the block are "Hugo".
bool markerTest(int64_t dirSector);
// Unused-slot test: the first name byte, bit 7 cleared, is 0.
inline bool unusedSlot(int64_t dirSector, int slot)
{
    return Module1::GetByte(entryOffset(dirSector, slot), 0x7F) == 0;
}
// Directory-full test: slot 46 is in use.
bool directoryFull(int64_t dirSector);
// Name order: compared upper-cased by character code; <0, 0 or >0.
int compareNames(const std::string &a, const std::string &b);
// Sorted position: the slot where a new name goes.
int sortedPosition(int64_t dirSector, const std::string &name);
// Opening a slot at p: slots p..45 move down one; slot p is left for the new entry.
void openSlot(int64_t dirSector, int p);
// Closing slot p: slots p+1..46 move up one; slot 46 becomes zero.
void closeSlot(int64_t dirSector, int p);
// Name encoding: the ten name bytes, CR after a short name, NULs after that.
std::array<uint8_t, 10> encodeName(const std::string &name);
// Sequence bump: the master sequence number steps by one in BCD; marks the image changed.
uint8_t sequenceBump(int64_t dirSector);
// Sequence stamp: the bumped number into the entry in slot.
void sequenceStamp(int64_t dirSector, int slot, uint8_t sequence);
// Child sector: the start sector of the entry at entryOffset.
inline int64_t childSector(int64_t entryOffset)
{
    return Module1::readLE(entryOffset + kStart, 3);
}
// Whether the entry at entryOffset has an attribute bit set.
inline bool hasAttribute(int64_t entryOffset, int bit)
{
    return Module1::GetByte(entryOffset + bit, 0x80) != 0;
}
// Number of sectors a file of size bytes occupies (1 for an empty file).
inline int64_t sectorsFor(int64_t size)
{
    return size == 0 ? 1 : (size - 1) / 256 + 1;
}
// Number of entries: the slots before the first unused one.
int entryCount(int64_t dirSector);
// The value of a text of minDigits to maxDigits hex digits (either case, nothing else); none otherwise.
std::optional<uint32_t> parseHex(std::string_view text, size_t minDigits, size_t maxDigits);
} // namespace Catalogue

namespace Module2
{
std::string GetName(int32_t dirSector, int32_t slot);
int32_t GetPos(int32_t dirSector, const std::string &name);
int32_t GetSector(int32_t dirSector, const std::string &name);
std::string GetTitle(int32_t dirSector);
std::string GetDirName(int32_t dirSector);
std::string MyString(int32_t count, const std::string &text);
} // namespace Module2

namespace Module3
{
std::string Get4Hex(int64_t offset);
std::string Get3Hex(int64_t offset);
std::string Get1Hex(int64_t offset);
} // namespace Module3

namespace Module4
{
std::string FileAttr(int64_t entryOffset);
} // namespace Module4

namespace Module6
{
bool DirectoryContainsDirectories(int32_t dirSector);
} // namespace Module6
