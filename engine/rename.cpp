/*
 * Renames a catalogue entry. It first checks for damage, the old name, a lock, an empty name, a
 * clash and illegal characters. It then copies the entry out, lays the encoded new name under the
 * old top bits, closes the old slot and opens a slot at the new name's sorted place. This keeps
 * the directory in name order. A renamed directory also gets its whole new name copied into its
 * own-name field.
 */
#include "engine/rename.h"

#include "engine/catalogue.h"
#include "engine/editchecks.h"
#include "engine/image.h"
#include "engine/properties.h"

#include <array>

namespace
{

bool illegalNameCharacter(unsigned char c)
{
    // Refuses control characters, bytes above 0x7F, the space and the listed punctuation.
    return c < 0x20 || c > 0x7F || std::string(" -:*#$&@^").find(static_cast<char>(c)) != std::string::npos;
}

} // namespace

namespace Module2
{

Engine::Outcome RenameFile(const std::string &newName, const std::string &oldName, int32_t dirSector,
                           bool force)
{
    if (Edits::refuseDamagedDirectory(dirSector))
        return Engine::Outcome::Refused;
    const int32_t p = GetPos(dirSector, oldName);
    if (p < 0)
        return Engine::Outcome::Refused;
    const int64_t e = Catalogue::entryOffset(dirSector, p);
    const bool isDirectory = Catalogue::hasAttribute(e, Catalogue::kDirectory);
    if (!force && Catalogue::hasAttribute(e, Catalogue::kLocked)) {
        Module1::showMessage(
            (isDirectory ? "Cannot Rename Locked Directory : " : "Cannot Rename Locked File : ") + oldName);
        return Engine::Outcome::Refused;
    }
    // The name is trimmed first and then cut, so "  LONGERNAME12 " becomes "LONGERNAME".
    const std::string n = Properties::trimmed(newName).substr(0, 10);
    if (n.empty()) {
        // An empty name would read as the end of the catalogue and hide the entries after it.
        Module1::showMessage("File Name Cannot Be Empty");
        return Engine::Outcome::Refused;
    }
    // The clash test uses the cut name, so renaming an entry to the name it already has is refused
    // as Already Exists.
    if (GetPos(dirSector, n) >= 0) {
        Module1::showMessage(n + " Already Exists");
        return Engine::Outcome::Refused;
    }
    for (const char c : n) {
        if (illegalNameCharacter(static_cast<unsigned char>(c))) {
            Module1::showMessage("File " + n + " Contains Illegal Characters");
            return Engine::Outcome::Refused;
        }
    }

    // The whole entry is copied out before its slot is closed, so its load, exec, length and start
    // sector survive the move.
    std::array<uint8_t, Catalogue::kEntrySize> entry{};
    for (int i = 0; i < Catalogue::kEntrySize; ++i)
        entry[static_cast<size_t>(i)] = static_cast<uint8_t>(Module1::GetByte(e + i, 0xFF));
    const std::array<uint8_t, 10> encoded = Catalogue::encodeName(n);
    for (size_t i = 0; i < encoded.size(); ++i)
        entry[i] = static_cast<uint8_t>((entry[i] & 0x80) | encoded[i]);
    entry[Catalogue::kSequence] = Catalogue::sequenceBump(dirSector);
    Catalogue::closeSlot(dirSector, p);
    // The sorted place is found after the old slot is closed, so the old name no longer takes a
    // position.
    const int q = Catalogue::sortedPosition(dirSector, n);
    Catalogue::openSlot(dirSector, q);
    const int64_t to = Catalogue::entryOffset(dirSector, q);
    for (int i = 0; i < Catalogue::kEntrySize; ++i)
        Module1::putByte(to + i, entry[static_cast<size_t>(i)]);
    if (isDirectory)
        Properties::copyToOwnName(to, 10);
    return Engine::Outcome::Done;
}

} // namespace Module2
