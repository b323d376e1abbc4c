/*
 * Handles the file side of a transfer. layoutLength and layoutRefusal size and vet an image
 * layout. TransferFile owns one POSIX descriptor, opened for reading or for update, and moves
 * 256-byte sectors at offsets mapped by ImageFile. Write failures become a message in m_error.
 * Only finish flushes and reports a failed close; close and the destructor close without
 * reporting.
 */
#include "seriallink/protocol/transferfile.h"

#include "engine/layouts.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Transfer
{

namespace
{

constexpr int64_t kSector = 256;

} // namespace

int64_t layoutLength(bool interleaved, int64_t total)
{
    // An interleaved image always has the fixed kAdlSectors length, whatever the disc's total.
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

TransferFile::~TransferFile()
{
    close();
}

// Builds the message from the errno text and returns false, so callers can return its result
// directly.
bool TransferFile::failed(int error)
{
    m_error = "Cannot write " + m_name + " (" + std::generic_category().message(error) + ")";
    return false;
}

bool TransferFile::openForReading(const fs::path &file, std::string &error)
{
    // Closing first keeps a reopen from leaking the previous descriptor.
    close();
    m_name = file.filename().string();
    m_error.clear();
    m_writing = false;
    std::error_code ec;
    m_interleaved = ImageFile::isInterleaved(file);
    // With an error code passed, a failed check gives false instead of throwing.
    m_existed = fs::exists(file, ec);
    // A folder opens for reading too, but holds no image.
    if (!fs::is_directory(file, ec))
        m_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    // A folder is never opened, so it ends here with the same message as an unreadable file.
    if (m_fd < 0) {
        error = "Cannot read " + m_name;
        return false;
    }
    return true;
}

bool TransferFile::openForUpdate(const fs::path &file, std::optional<int64_t> length, std::string &error)
{
    close();
    m_name = file.filename().string();
    m_error.clear();
    m_writing = true;
    m_interleaved = ImageFile::isInterleaved(file);
    // A new file gets the mode the user's umask gives; an existing one is updated in place.
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL tells whether this call made the file; when it already exists it is opened again
    // without O_EXCL.
    const bool created = m_fd >= 0;
    if (!created && errno == EEXIST)
        m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    m_existed = !created;
    // With a length, the file is cut or extended to it; without one its size stays.
    if (m_fd >= 0 && (!length || ::ftruncate(m_fd, static_cast<off_t>(*length)) == 0))
        return true;
    // errno is read before close, which could change it; it comes from the open or ftruncate that
    // failed.
    failed(errno);
    error = m_error;
    close();
    // A file made here and never written is not left behind.
    if (created)
        ::unlink(file.c_str());
    return false;
}

bool TransferFile::finish()
{
    // Nothing open counts as finished.
    if (m_fd < 0)
        return true;
    // A device (a file that cannot be flushed, EINVAL) holds nothing back to flush.
    if (m_writing && ::fsync(m_fd) != 0 && errno != EINVAL) {
        failed(errno);
        close();
        return false;
    }
    // The descriptor is cleared before close, so it is never closed twice even when close fails.
    if (::close(std::exchange(m_fd, -1)) != 0)
        return failed(errno);
    return true;
}

void TransferFile::close()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

bool TransferFile::readBlock(int64_t first, int64_t count, int64_t total, std::vector<uint8_t> &out)
{
    // out is always sized and zeroed, even on failure; a negative count gives an empty block.
    out.assign(static_cast<size_t>(std::max<int64_t>(count, 0) * kSector), 0);
    if (m_fd < 0)
        return false;
    // Only sectors inside the disc are read: total 640, first 638, count 4 reads 2 and leaves the
    // last 2 zero.
    const int64_t inDisc = std::clamp<int64_t>(total - first, 0, std::max<int64_t>(count, 0));
    const auto readAt = [fd = m_fd](int64_t offset, uint8_t *to, int64_t bytes) -> int64_t {
        int64_t got = 0;
        while (got < bytes) {
            const ssize_t n =
                ::pread(fd, to + got, static_cast<size_t>(bytes - got), static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return -1;
            // End of file stops early, returning fewer bytes than asked.
            if (n == 0)
                break;
            got += n;
        }
        return got;
    };
    return ImageFile::readSectors(m_interleaved, first, inDisc, readAt, out.data());
}

bool TransferFile::writeBlock(int64_t first, int64_t count, const std::vector<uint8_t> &data)
{
    if (m_fd < 0)
        return failed(EBADF);
    // data must hold all count sectors; fewer fails as EINVAL before anything is written.
    if (static_cast<int64_t>(data.size()) < count * kSector)
        return failed(EINVAL);
    for (int64_t j = 0; j < count; ++j) {
        const int64_t at = ImageFile::fileOffset(m_interleaved, first + j);
        // A negative offset means the sector has no place in this layout.
        if (at < 0)
            return failed(EINVAL);
        const uint8_t *from = data.data() + j * kSector;
        // A write may take part of a sector; the rest goes again, and its failure says why.
        for (int64_t done = 0; done < kSector;) {
            const ssize_t n = ::pwrite(m_fd, from + done, static_cast<size_t>(kSector - done),
                                       static_cast<off_t>(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as EIO, so the loop cannot spin without progress.
            if (n <= 0)
                return failed(n < 0 ? errno : EIO);
            done += n;
        }
    }
    return true;
}

} // namespace Transfer
