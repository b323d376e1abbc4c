/*
 * Makes a new subdirectory in a parent directory. The name is cut to ten 7-bit characters and
 * checked, along with the parent, the free space and the parent's entries, before anything is
 * written, so a refusal shows a message, returns -1 and leaves the image as it was. A catalogue
 * entry then goes into the parent at the slot that keeps its names sorted, and a new directory
 * block is built at the start of the chosen free region, which is taken from the free space last.
 * Returns the new directory's start sector.
 */
#include "engine/newdirectory.h"

#include "engine/allocation.h"
#include "engine/catalogue.h"
#include "engine/editchecks.h"
#include "engine/image.h"
#include "engine/walk.h"

#include <algorithm>

namespace
{

// The name as it will read back from the catalogue: 7-bit characters, cut to 10.
std::string storedName(const std::string &name)
{
    // Bit 7 of the name bytes carries the attribute flags, so it is cleared here; an 11-character
    // name loses its last character.
    std::string s = name.substr(0, 10);
    for (char &c : s)
        c = static_cast<char>(c & 0x7F);
    return s;
}

void writeHugo(int64_t offset)
{
    for (int i = 0; i < 4; ++i)
        Module1::putByte(offset + i, static_cast<uint8_t>("Hugo"[i]));
}

} // namespace

namespace Module2
{

int32_t NewDirectory(int32_t parentSector, const std::string &name)
{
    const std::string name10 = storedName(name);
    // A CR or NUL would end the stored name early, and a name that begins with one reads as
    // empty or as the end of the catalogue, hiding the entries after it.
    if (name10.empty()) {
        Module1::showMessage("Directory Name Cannot Be Empty");
        return -1;
    }
    // The NUL has to be given with an explicit length of 2, because a plain C string would end at
    // it.
    if (name10.find_first_of(std::string("\r\0", 2)) != std::string::npos) {
        Module1::showMessage("Directory " + name10 + " Contains Illegal Characters");
        return -1;
    }
    if (Edits::refuseDamagedDirectory(parentSector))
        return -1;

    const int region = Allocation::chooseRegionOrRefuse(Catalogue::kDirBytes);
    if (region < 0)
        return -1;
    if (Catalogue::directoryFull(parentSector)) {
        Module1::showMessage("Directory Full");
        return -1;
    }
    int slot = 0;
    // Duplicates are judged on the stored name, so two names that differ only after the tenth
    // character collide. The new entry goes just before the first entry that sorts after it, and
    // into slot 0 in an empty directory.
    for (const Catalogue::Entry entry : Catalogue::entries(parentSector)) {
        const std::string n = entry.name();
        if (Catalogue::compareNames(n, name10) == 0) {
            Module1::showMessage("Directory " + name10 + " Already Exists");
            return -1;
        }
        if (Catalogue::compareNames(name10, n) < 0)
            break;
        slot = entry.slot + 1;
    }

    const uint8_t sequence = Catalogue::sequenceBump(parentSector);
    Catalogue::openSlot(parentSector, slot);
    std::array<uint8_t, 10> bytes = Catalogue::encodeName(name10);
    // The attribute flags are the top bits of particular name bytes, here readable, writable and
    // directory.
    for (const int bit : {Catalogue::kReadable, Catalogue::kWritable, Catalogue::kDirectory})
        bytes[static_cast<size_t>(bit)] |= 0x80;
    const int32_t start = static_cast<int32_t>(Module1::FreeSpaceMap[region]);
    const int64_t e = Catalogue::entryOffset(parentSector, slot);
    for (size_t i = 0; i < bytes.size(); ++i)
        Module1::putByte(e + static_cast<int64_t>(i), bytes[i]);
    Module1::writeLE(e + Catalogue::kLoad, 4, 0);
    Module1::writeLE(e + Catalogue::kExec, 4, 0);
    Module1::writeLE(e + Catalogue::kLength, 4, 1);
    Module1::writeLE(e + Catalogue::kStart, 3, static_cast<uint32_t>(start));
    Catalogue::sequenceStamp(parentSector, slot, sequence);

    // The run is cleared before the block is filled, so every byte not written below reads as
    // zero.
    Allocation::clearRun(region, Catalogue::kDirBytes);
    const int64_t block = Catalogue::dirOffset(start);
    Module1::putByte(block, 0x01);
    writeHugo(block + Catalogue::kMarker);
    for (size_t i = 0; i < bytes.size(); ++i) {
        Module1::putByte(block + Catalogue::kOwnName + static_cast<int64_t>(i), bytes[i]);
        // The block's own name keeps the attribute bits, while the title is stored as plain 7-bit
        // text.
        Module1::putByte(block + Catalogue::kTitle + static_cast<int64_t>(i), bytes[i] & 0x7F);
    }
    Module1::writeLE(block + Catalogue::kParent, 3, static_cast<uint32_t>(parentSector));
    Module1::putByte(block + Catalogue::kSequenceCopy, 0x01);
    writeHugo(block + Catalogue::kMarkerCopy);

    // The region is only taken after the whole block has been written.
    Allocation::takeFromRegion(region, Catalogue::kDirBytes);
    return start;
}

} // namespace Module2
