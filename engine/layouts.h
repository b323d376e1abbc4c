#pragma once
// The host file layouts of an image, and the one rule that picks the layout of a file by its
// name: an interleaved format (see kFormats) holds 160 logical tracks of 16 sectors with the two
// sides interleaved track by track, whatever the disc size in its map; any other name holds the
// sectors in order.
//
// Loaders and savers say Refused when they refused or failed (after their message) and Done when
// they acted. A loader checks the whole file before it replaces the open image, so a refused file
// leaves the image as it was; a saver that refuses writes nothing.

#include "engine/image.h"
#include "engine/outcome.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Module2
{
// The workers of one layout each; ImageFile::load and ImageFile::save pick among them.
Engine::Outcome LoadDisc_ADF(const std::filesystem::path &file);
Engine::Outcome LoadDisc_ADL(const std::filesystem::path &file);
Engine::Outcome LoadDisc_DAT(const std::filesystem::path &file);
Engine::Outcome SaveDisc_ADF(const std::filesystem::path &file);
Engine::Outcome SaveDisc_ADL(const std::filesystem::path &file);
Engine::Outcome SaveDisc_DAT(const std::filesystem::path &file);
} // namespace Module2

namespace ImageFile
{
// The sectors of an interleaved file: 160 logical tracks of 16.
inline constexpr int64_t kAdlSectors = 2560;
// The block a single-sided floppy loads into.
inline constexpr int64_t kAdfSectors = 1280;

// One kind of image file: the name ending that marks it and the layout its bytes are in.
struct Format {
    const char *extension; // lower case, with its dot; a name matches it in any case
    bool interleaved;      // the two sides interleaved track by track over 160 tracks
    bool floppy;           // a floppy's image: the audit lists it, a send needs a drive as large
    Engine::Outcome (*load)(const std::filesystem::path &file);
    Engine::Outcome (*save)(const std::filesystem::path &file);
};
// The image files the program knows, in the order the file types name them. Every list of image
// extensions and every test of an image name reads this table.
inline constexpr Format kFormats[] = {
    {".adl", true, true, Module2::LoadDisc_ADL, Module2::SaveDisc_ADL},
    {".adf", false, true, Module2::LoadDisc_ADF, Module2::SaveDisc_ADF},
    {".dat", false, false, Module2::LoadDisc_DAT, Module2::SaveDisc_DAT},
};
// The format whose extension ends the file's name (any case); none for another name.
std::optional<Format> formatOf(const std::filesystem::path &file);

// The one layout rule: a name of an interleaved format is interleaved over 160 tracks; any other
// name is in sector order.
bool isInterleaved(const std::filesystem::path &file);
// Byte offset, in a file of that layout, of a 256-byte sector of the disc; -1 for a sector the
// layout has no place for (a negative one, or one from 2,560 on in an interleaved file).
int64_t fileOffset(bool interleaved, int64_t sector);

// Loads an image file into the engine, or saves the engine's image, in the layout its name calls for.
// An image in sector order loads and saves as a floppy when its disc size is a single-sided
// floppy's, and as a hard disc otherwise, whatever its extension. A file that cannot be read at all
// is refused with kUnreadable and its name; one that holds no image the engine can take, with
// another message.
inline constexpr std::string_view kUnreadable = "Cannot Open Disc Image : ";
Engine::Outcome load(const std::filesystem::path &file);
Engine::Outcome save(const std::filesystem::path &file);

// Logical track stored at file track f of an interleaved file, and back.
int64_t adlLogicalTrack(int64_t fileTrack);
int64_t adlFileTrack(int64_t logicalTrack);
// The interleaved file bytes (655,360) of the first 2,560 sectors of an image block; sectors
// the block does not reach are written as zeros.
std::vector<uint8_t> interleave(std::span<const uint8_t> image);
// The 2,560-sector block of an interleaved file, read by readSectors; sectors from 2,560 on are
// not read.
Module1::ImageBlock deinterleave(std::span<const uint8_t> file);

// Reads up to bytes bytes of a file from offset into to; returns how many it read (fewer where the
// file ends), or -1 when the file cannot be read.
using ReadAt = std::function<int64_t(int64_t offset, uint8_t *to, int64_t bytes)>;
// Reads a stream at an offset.
ReadAt streamReader(std::istream &in);
// The one rule for reading sectors out of an image file, for the loaders and the transfers alike:
// count sectors from first, each from its place in the layout, into out (count * 256 bytes). A
// sector is read as far as the file goes and the rest of it is zero, so a file cut inside a sector
// keeps the bytes that are there. False when the file cannot be read or the layout has no place
// for a sector.
[[nodiscard]] bool readSectors(bool interleaved, int64_t first, int64_t count, const ReadAt &read,
                               uint8_t *out);

// What a whole-file write does when a symbolic link stands at the target's name.
enum class AtLink {
    Follow, // replace the file the link names, and keep the link
    Refuse, // write nothing: "a symbolic link is in the way"
};
// The rule of one kind of file the program writes whole. What every rule shares: the bytes go to a
// new temporary file beside the file, which has no name while it is written where the system
// allows (else a short hidden one nothing else has). The whole file then takes the file's name when
// that is free, or else takes the old file's mode (and owner where the system allows) and is renamed
// over it. So a file is always made in one piece, and a failed write leaves the older file as it was
// and no temporary file behind.
struct WriteRule {
    AtLink atLink;
    // The file is flushed to the disc before it takes its name and its folder after, so that the
    // new file outlives a crash of the machine that follows the write.
    bool flushed;
    // An existing file that is not writable is not replaced ("the file is read-only"), as QSaveFile
    // refuses it: judged by its mode (no write permission for anyone) and by the system's answer,
    // so that the rule holds for the superuser too.
    bool keepReadOnly;
};
// A disc image: crash-safe, saved through a link into the file it names, a read-only file kept.
inline constexpr WriteRule kImageRule{AtLink::Follow, true, true};
// An exported file or sidecar: in one piece, but not flushed each, since an export writes thousands
// and a plain write flushes none of them; never through a link.
inline constexpr WriteRule kExportRule{AtLink::Refuse, false, false};
// The one checked writer of a whole host file, under the rule of its kind. Refused when it fails: the
// old file is untouched, the temporary file removed, and error says why.
Engine::Outcome writeFileAtomically(const std::filesystem::path &target, const uint8_t *data, size_t size,
                                    std::string &error, const WriteRule &rule);
// The number of sectors a saver writes without padding: everything up to the
// start of the free region that reaches the end of the disc.
int64_t usedSectors(int64_t discSectors);
} // namespace ImageFile
