#include "engine/layouts.h"

#include "engine/catalogue.h"
#include "engine/freespace.h"
#include "engine/hostnames.h"
#include "engine/image.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <span>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

constexpr int64_t kSector = Module1::kSectorSize;
constexpr int64_t kTrackSectors = 16;
constexpr int64_t kTrackBytes = kTrackSectors * kSector;
// Tracks of one side of an interleaved file.
constexpr int64_t kSideTracks = 80;
constexpr int64_t kSmallFloppySectors = 640;
// Map and root directory: the least a file must hold to be an image.
constexpr int64_t kMinImageBytes = 7 * kSector;

std::string displayName(const fs::path &file)
{
    return file.filename().string();
}

struct HostFile {
    Module1::ImageBlock bytes; // the block asked for: the file's first bytes, zeros after its end
    int64_t length = 0;        // the whole file's length
};

// Reads file into a new block of blockBytes: the file's bytes as far as the block reaches, and
// zeros where the file ends first. Each byte of the block is written once. False after a message
// when the file cannot be read.
bool readHostFile(const fs::path &file, int64_t blockBytes, HostFile &out)
{
    std::error_code ec;
    const auto length = fs::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (ec || !in || fs::is_directory(file, ec)) {
        Module1::showMessage("Cannot Open Disc Image : " + displayName(file));
        return false;
    }
    out.length = static_cast<int64_t>(length);
    const auto covered = static_cast<size_t>(std::min<int64_t>(out.length, blockBytes));
    out.bytes = Module1::ImageBlock::uninitialised(static_cast<size_t>(blockBytes));
    in.read(reinterpret_cast<char *>(out.bytes.data()), static_cast<std::streamsize>(covered));
    if (in.gcount() != static_cast<std::streamsize>(covered)) {
        Module1::showMessage("Cannot Open Disc Image : " + displayName(file));
        return false;
    }
    std::fill(out.bytes.begin() + static_cast<std::ptrdiff_t>(covered), out.bytes.end(), uint8_t{0});
    return true;
}

uint32_t discSizeOf(std::span<const uint8_t> block)
{
    if (block.size() < 0xFF)
        return 0;
    return block[0xFC] | (block[0xFD] << 8) | (block[0xFE] << 16);
}

// The disc size in the first sector of a host file; bytes the file lacks count as zero.
uint32_t discSizeOfFile(const fs::path &file)
{
    std::vector<uint8_t> sector(static_cast<size_t>(kSector));
    std::ifstream in(file, std::ios::binary);
    if (in)
        in.read(reinterpret_cast<char *>(sector.data()), static_cast<std::streamsize>(sector.size()));
    return discSizeOf(sector);
}

bool isSingleSidedFloppy(int64_t discSectors)
{
    return discSectors == kSmallFloppySectors || discSectors == ImageFile::kAdfSectors;
}

bool hasRootMarker(std::span<const uint8_t> block)
{
    return block.size() >= 0x205 && block[0x201] == 'H' && block[0x202] == 'u' && block[0x203] == 'g' &&
           block[0x204] == 'o';
}

// Checks a loaded block before it replaces the image; false after a message.
bool acceptImage(std::span<const uint8_t> block, const fs::path &file)
{
    const int64_t size = discSizeOf(block);
    if (!hasRootMarker(block) || size < 7) {
        Module1::showMessage("Not an ADFS Old Map Disc Image : " + displayName(file));
        return false;
    }
    if (size * kSector > static_cast<int64_t>(block.size())) {
        Module1::showMessage("Disc Image Too Large : " + displayName(file));
        return false;
    }
    return true;
}

bool refuseShortFile(const HostFile &host, const fs::path &file)
{
    if (host.length >= kMinImageBytes)
        return false;
    Module1::showMessage("Not an ADFS Old Map Disc Image : " + displayName(file));
    return true;
}

void install(Module1::ImageBlock &&block)
{
    Module1::replaceImage(std::move(block));
    Module2::GetFreeSpaceMap();
    Module1::gDirty = false;
}

// A floppy layout whose sectors stand in image order, into a block of blockSectors. A file long
// enough to be accepted covers the blank image's map and root, so the rest is zeros, as in a blank.
bool loadSequential(const fs::path &file, int64_t blockSectors)
{
    HostFile host;
    if (!readHostFile(file, blockSectors * kSector, host) || refuseShortFile(host, file))
        return true;
    if (!acceptImage(host.bytes, file))
        return true;
    install(std::move(host.bytes));
    return false;
}

bool saveBytes(const fs::path &file, const uint8_t *data, size_t size)
{
    std::string error;
    if (!ImageFile::writeFileAtomically(file, data, size, error)) {
        Module1::showMessage("Cannot Save Disc Image : " + displayName(file) + " (" + error + ")");
        return true;
    }
    Module1::gDirty = false;
    return false;
}

bool padDiscImages()
{
    // The option is on unless the user turned it off.
    return Module1::ui.padDiscImages ? Module1::ui.padDiscImages() : true;
}

int64_t imageSectors()
{
    return static_cast<int64_t>(Module1::DiscImg.size()) / kSector;
}

bool saveSequential(const fs::path &file)
{
    int64_t bytes = static_cast<int64_t>(Module1::DiscImg.size());
    if (!padDiscImages())
        bytes = ImageFile::usedSectors(std::min(FreeSpace::discSectors(), imageSectors())) * kSector;
    return saveBytes(file, Module1::DiscImg.data(), static_cast<size_t>(bytes));
}

} // namespace

namespace ImageFile
{

bool isInterleaved(const fs::path &file)
{
    return HostNames::endsWithNoCase(HostNames::hostName(file), ".adl");
}

int64_t fileOffset(bool interleaved, int64_t sector)
{
    if (sector < 0 || (interleaved && sector >= kAdlSectors))
        return -1;
    if (!interleaved)
        return sector * kSector;
    return adlFileTrack(sector / kTrackSectors) * kTrackBytes + (sector % kTrackSectors) * kSector;
}

bool load(const fs::path &file)
{
    if (isInterleaved(file))
        return Module2::LoadDisc_ADL(file);
    // In sector order a single-sided floppy loads into the block its own loader builds; any other
    // size is read as a hard disc, whose block is exactly the disc.
    return isSingleSidedFloppy(discSizeOfFile(file)) ? Module2::LoadDisc_ADF(file)
                                                     : Module2::LoadDisc_DAT(file);
}

bool save(const fs::path &file)
{
    if (isInterleaved(file))
        return Module2::SaveDisc_ADL(file);
    return isSingleSidedFloppy(FreeSpace::discSectors()) ? Module2::SaveDisc_ADF(file)
                                                         : Module2::SaveDisc_DAT(file);
}

int64_t adlLogicalTrack(int64_t fileTrack)
{
    return fileTrack / 2 + (fileTrack % 2) * kSideTracks;
}

int64_t adlFileTrack(int64_t logicalTrack)
{
    return (logicalTrack % kSideTracks) * 2 + logicalTrack / kSideTracks;
}

std::vector<uint8_t> interleave(std::span<const uint8_t> image)
{
    std::vector<uint8_t> file(static_cast<size_t>(kAdlSectors * kSector));
    const int64_t sectors = std::min(kAdlSectors, static_cast<int64_t>(image.size()) / kSector);
    for (int64_t s = 0; s < sectors; ++s)
        std::copy_n(image.begin() + s * kSector, kSector, file.begin() + fileOffset(true, s));
    return file;
}

Module1::ImageBlock deinterleave(std::span<const uint8_t> file)
{
    auto image = Module1::ImageBlock::uninitialised(static_cast<size_t>(kAdlSectors * kSector));
    for (int64_t s = 0; s < kAdlSectors; ++s) {
        const int64_t from = fileOffset(true, s);
        const auto to = image.begin() + s * kSector;
        if (from + kSector <= static_cast<int64_t>(file.size()))
            std::copy_n(file.begin() + from, kSector, to);
        else
            std::fill_n(to, kSector, uint8_t{0});
    }
    return image;
}

bool writeFileAtomically(const fs::path &target, const uint8_t *data, size_t size, std::string &error)
{
    fs::path temp = target;
    temp += ".tavisk-save";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create the file";
            return false;
        }
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(temp, ignored);
            error = "cannot write the file";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        error = ec.message();
        return false;
    }
    return true;
}

int64_t usedSectors(int64_t discSectors)
{
    // The free region that reaches the end of the disc is left out; a disc with
    // none (a full disc, or free space only in the middle) is written whole.
    int64_t end = discSectors;
    for (int i = 0; i < Module1::FreeSpaceNum; ++i) {
        const int64_t start = Module1::FreeSpaceMap[i];
        if (start >= 7 && start < end && start + Module1::FreeSpaceLen[i] >= discSectors)
            end = start;
    }
    return end;
}

} // namespace ImageFile

namespace Module2
{

bool LoadDisc_ADF(const fs::path &file)
{
    return loadSequential(file, ImageFile::kAdfSectors);
}

bool LoadDisc_ADL(const fs::path &file)
{
    constexpr int64_t layoutBytes = ImageFile::kAdlSectors * kSector;
    HostFile host;
    if (!readHostFile(file, layoutBytes, host) || refuseShortFile(host, file))
        return true;
    // Only whole sectors of the file are read: a partial one at its end stays zero.
    Module1::ImageBlock block = ImageFile::deinterleave(
        std::span<const uint8_t>(host.bytes).first(static_cast<size_t>(std::min(host.length, layoutBytes))));
    // A disc larger than the layout (a DOS Plus disc of 2,720 sectors) has nothing of its own
    // beyond the file's sectors: those read as zeros.
    const int64_t size = discSizeOf(block);
    if (size > Module1::kMaxDiscSectors) {
        Module1::showMessage("Disc Image Too Large : " + displayName(file));
        return true;
    }
    if (size > ImageFile::kAdlSectors)
        block.resize(static_cast<size_t>(size * kSector), 0);
    if (!acceptImage(block, file))
        return true;
    install(std::move(block));
    return false;
}

bool LoadDisc_DAT(const fs::path &file)
{
    HostFile head;
    if (!readHostFile(file, kMinImageBytes, head) || refuseShortFile(head, file))
        return true;
    const int64_t size = discSizeOf(head.bytes);
    if (!hasRootMarker(head.bytes) || size < 7) {
        Module1::showMessage("Not an ADFS Old Map Disc Image : " + displayName(file));
        return true;
    }
    if (size > Module1::kMaxDiscSectors) {
        Module1::showMessage("Disc Image Too Large : " + displayName(file));
        return true;
    }
    Module1::setBusy(true);
    // The block is exactly the disc; a short file (it ends after the last used sector) reads as
    // zeros beyond its end.
    HostFile host;
    bool refused = !readHostFile(file, size * kSector, host);
    if (!refused)
        refused = !acceptImage(host.bytes, file);
    if (!refused)
        install(std::move(host.bytes));
    Module1::setBusy(false);
    return refused;
}

bool SaveDisc_ADF(const fs::path &file)
{
    return saveSequential(file);
}

bool SaveDisc_DAT(const fs::path &file)
{
    Module1::setBusy(true);
    const bool failed = saveSequential(file);
    Module1::setBusy(false);
    return failed;
}

bool SaveDisc_ADL(const fs::path &file)
{
    // The layout holds 2,560 sectors: a larger disc fits only while nothing lies beyond them.
    const auto &image = Module1::DiscImg;
    const int64_t room = std::min(ImageFile::kAdlSectors * kSector, static_cast<int64_t>(image.size()));
    if (std::any_of(image.begin() + room, image.end(), [](uint8_t b) { return b != 0; })) {
        Module1::showMessage("Disc Too Large for an .adl File : " + displayName(file) + " (save it as .dat)");
        return true;
    }
    const std::vector<uint8_t> bytes = ImageFile::interleave(image);
    return saveBytes(file, bytes.data(), bytes.size());
}

} // namespace Module2
