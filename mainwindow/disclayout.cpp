/*
 * Chooses the image layout (ADL, ADF or DAT) for a disc from its sector count and file name, with
 * separate rules for opening and saving, and reads the disc size stored in an image file's first
 * sector.
 */
#include "mainwindow/disclayout.h"

#include "engine/layouts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>

namespace DiscLayout
{

namespace
{
constexpr int64_t kSmallFloppySectors = 640;
} // namespace

bool hasExtension(const std::string &fileName, const char *extension)
{
    const size_t n = std::strlen(extension);
    if (fileName.size() < n)
        return false;
    return std::equal(
        fileName.end() - static_cast<std::ptrdiff_t>(n), fileName.end(), extension, [](char a, char b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        });
}

Layout forOpen(int64_t discSectors, const std::string &fileName)
{
    // On open, an .ADL name picks ADL only for discs smaller than the ADL size; on save, that
    // extension decides alone.
    if (discSectors == ImageFile::kAdlSectors ||
        (hasExtension(fileName, ".ADL") && discSectors < ImageFile::kAdlSectors))
        return Layout::ADL;
    if (discSectors == ImageFile::kAdfSectors || discSectors == kSmallFloppySectors)
        return Layout::ADF;
    return Layout::DAT;
}

Layout forSave(int64_t discSectors, const std::string &fileName)
{
    if (discSectors == ImageFile::kAdlSectors || hasExtension(fileName, ".ADL"))
        return Layout::ADL;
    if (discSectors == ImageFile::kAdfSectors || hasExtension(fileName, ".ADF") ||
        discSectors == kSmallFloppySectors)
        return Layout::ADF;
    return Layout::DAT;
}

int64_t discSizeOfFile(const std::filesystem::path &file)
{
    std::array<uint8_t, 256> sector{};
    std::ifstream in(file, std::ios::binary);
    if (in)
        in.read(reinterpret_cast<char *>(sector.data()), static_cast<std::streamsize>(sector.size()));
    // A 24-bit little-endian value at bytes 0xFC to 0xFE; bytes a missing or short file leaves
    // unread stay zero, so a missing file gives 0.
    return sector[0xFC] | (sector[0xFD] << 8) | (sector[0xFE] << 16);
}

} // namespace DiscLayout
