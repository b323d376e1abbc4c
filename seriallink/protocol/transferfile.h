#pragma once
// Transfer: the image file a transfer writes or reads, sector by sector at the places its layout
// gives them. The layout follows the file's name, by the engine's one rule.

#include <cstdint>
#include <filesystem>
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

// A received image grows while it is written, so every write and the close are checked: a disc
// that fills up, or a file-size limit, ends the transfer with the reason instead of passing for a
// whole image.
class TransferFile
{
public:
    TransferFile() = default;
    ~TransferFile();
    TransferFile(const TransferFile &) = delete;
    TransferFile &operator=(const TransferFile &) = delete;

    // Opens the file to read it; false with the reason when it cannot be read.
    bool openForReading(const std::filesystem::path &file, std::string &error);
    // Opens the file to update it in place, creating it when it does not exist; with a length, the
    // file is made exactly that long first (cut or padded with zeros). False with
    // "Cannot write NAME (reason)".
    bool openForUpdate(const std::filesystem::path &file, std::optional<int64_t> length, std::string &error);
    // Flushes what was written to the disc and closes the file. False when the flush or the close
    // fails; error() then says why.
    bool finish();
    // Closes the file without a check: after an abort, or a failure already reported.
    void close();

    bool existed() const { return m_existed; }
    bool interleaved() const { return m_interleaved; }
    // Why the last write, flush or close failed: "Cannot write NAME (reason)".
    const std::string &error() const { return m_error; }

    // count sectors from first into out (resized to count * 256), by the loaders' rule
    // (ImageFile::readSectors); sectors at or beyond total, and any part beyond the file's end,
    // read as zeros. False when the file cannot be read.
    bool readBlock(int64_t first, int64_t count, int64_t total, std::vector<uint8_t> &out);
    // count sectors from first out of data. False when the file cannot be written; error() then
    // says why.
    bool writeBlock(int64_t first, int64_t count, const std::vector<uint8_t> &data);

private:
    // Records why a write failed, from the system's error number; answers false.
    bool failed(int error);

    int m_fd = -1;
    bool m_writing = false;
    std::string m_name;
    std::string m_error;
    bool m_existed = false;
    bool m_interleaved = false;
};

} // namespace Transfer
