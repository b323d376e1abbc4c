#include "seriallink/protocol/transferfile.h"

#include "engine/layouts.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace Transfer
{

namespace
{

constexpr int64_t kSector = 256;

} // namespace

int64_t layoutLength(bool interleaved, int64_t total)
{
    return (interleaved ? ImageFile::kAdlSectors : total) * kSector;
}

std::optional<std::string> layoutRefusal(bool interleaved, int64_t total)
{
    // The interleaved layout has 160 tracks; further sectors would land on tracks already used.
    if (interleaved && total > ImageFile::kAdlSectors)
        return "A disc of " + std::to_string(total) + " sectors does not fit an .adl image of " +
               std::to_string(ImageFile::kAdlSectors);
    return std::nullopt;
}

bool TransferFile::openForReading(const fs::path &file, std::string &error)
{
    std::error_code ec;
    m_interleaved = ImageFile::isInterleaved(file);
    m_existed = fs::exists(file, ec);
    if (fs::is_directory(file, ec)) {
        error = "Cannot read " + file.filename().string();
        return false;
    }
    m_stream.open(file, std::ios::in | std::ios::binary);
    if (!m_stream) {
        error = "Cannot read " + file.filename().string();
        return false;
    }
    return true;
}

bool TransferFile::openForUpdate(const fs::path &file, std::optional<int64_t> length, std::string &error)
{
    error = "Cannot write " + file.filename().string();
    std::error_code ec;
    m_interleaved = ImageFile::isInterleaved(file);
    m_existed = fs::exists(file, ec);
    if (fs::is_directory(file, ec))
        return false;
    if (!m_existed) {
        std::ofstream create(file, std::ios::binary);
        if (!create)
            return false;
    }
    if (length) {
        fs::resize_file(file, static_cast<uintmax_t>(*length), ec);
        if (ec)
            return false;
    }
    m_stream.open(file, std::ios::in | std::ios::out | std::ios::binary);
    if (!m_stream)
        return false;
    error.clear();
    return true;
}

void TransferFile::close()
{
    if (m_stream.is_open())
        m_stream.close();
}

bool TransferFile::readBlock(int64_t first, int64_t count, int64_t total, std::vector<uint8_t> &out)
{
    out.assign(static_cast<size_t>(std::max<int64_t>(count, 0) * kSector), 0);
    const int64_t inDisc = std::clamp<int64_t>(total - first, 0, std::max<int64_t>(count, 0));
    const bool read =
        ImageFile::readSectors(m_interleaved, first, inDisc, ImageFile::streamReader(m_stream), out.data());
    m_stream.clear();
    return read;
}

bool TransferFile::writeBlock(int64_t first, int64_t count, const std::vector<uint8_t> &data)
{
    if (static_cast<int64_t>(data.size()) < count * kSector)
        return false;
    for (int64_t j = 0; j < count; ++j) {
        const int64_t at = ImageFile::fileOffset(m_interleaved, first + j);
        if (at < 0)
            return false;
        m_stream.clear();
        m_stream.seekp(at);
        m_stream.write(reinterpret_cast<const char *>(data.data() + j * kSector), kSector);
        if (!m_stream)
            return false;
    }
    m_stream.flush();
    return static_cast<bool>(m_stream);
}

} // namespace Transfer
