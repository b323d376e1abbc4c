#pragma once
// Transfer: the image file a transfer writes or reads, sector by sector at the places its layout
// gives them. The layout follows the file's name, by the engine's one rule.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace Transfer
{

// The layout of a file follows its name (ImageFile::isInterleaved). The length of a whole disc image of total
// sectors in that layout.
int64_t layoutLength(bool interleaved, int64_t total);
// Why a disc of total sectors cannot be kept in that layout; none when it can.
std::optional<std::string> layoutRefusal(bool interleaved, int64_t total);

class TransferFile
{
public:
    // Opens the file to read it; false with the reason when it cannot be read.
    bool openForReading(const std::filesystem::path &file, std::string &error);
    // Opens the file to update it in place, creating it when it does not exist; with a length, the
    // file is made exactly that long first (cut or padded with zeros). False with the reason.
    bool openForUpdate(const std::filesystem::path &file, std::optional<int64_t> length, std::string &error);
    void close();

    bool existed() const { return m_existed; }
    bool interleaved() const { return m_interleaved; }

    // count sectors from first into out (resized to count * 256), by the loaders' rule
    // (ImageFile::readSectors); sectors at or beyond total, and any part beyond the file's end,
    // read as zeros. False when the file cannot be read.
    bool readBlock(int64_t first, int64_t count, int64_t total, std::vector<uint8_t> &out);
    // count sectors from first out of data. False when the file cannot be written.
    bool writeBlock(int64_t first, int64_t count, const std::vector<uint8_t> &data);

private:
    std::fstream m_stream;
    bool m_existed = false;
    bool m_interleaved = false;
};

} // namespace Transfer
