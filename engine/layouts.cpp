#include "engine/layouts.h"

#include "engine/catalogue.h"
#include "engine/freespace.h"
#include "engine/hostnames.h"
#include "engine/image.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <span>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Engine::Outcome;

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
        Module1::showMessage(std::string(ImageFile::kUnreadable) + displayName(file));
        return false;
    }
    out.length = static_cast<int64_t>(length);
    out.bytes = Module1::ImageBlock::uninitialised(static_cast<size_t>(blockBytes));
    if (!ImageFile::readSectors(false, 0, blockBytes / kSector, ImageFile::streamReader(in),
                                out.bytes.data())) {
        Module1::showMessage(std::string(ImageFile::kUnreadable) + displayName(file));
        return false;
    }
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
Outcome loadSequential(const fs::path &file, int64_t blockSectors)
{
    HostFile host;
    if (!readHostFile(file, blockSectors * kSector, host) || refuseShortFile(host, file))
        return Outcome::Refused;
    if (!acceptImage(host.bytes, file))
        return Outcome::Refused;
    install(std::move(host.bytes));
    return Outcome::Done;
}

Outcome saveBytes(const fs::path &file, const uint8_t *data, size_t size)
{
    std::string error;
    if (ImageFile::writeFileAtomically(file, data, size, error, ImageFile::kImageRule) == Outcome::Refused) {
        Module1::showMessage("Cannot Save Disc Image : " + displayName(file) + " (" + error + ")");
        return Outcome::Refused;
    }
    Module1::gDirty = false;
    return Outcome::Done;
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

Outcome saveSequential(const fs::path &file)
{
    int64_t bytes = static_cast<int64_t>(Module1::DiscImg.size());
    if (!padDiscImages())
        bytes = ImageFile::usedSectors(std::min(FreeSpace::discSectors(), imageSectors())) * kSector;
    return saveBytes(file, Module1::DiscImg.data(), static_cast<size_t>(bytes));
}

std::string reasonOf(int error)
{
    return std::generic_category().message(error);
}

// Follows the symbolic links at path to the file they end in, so that a save replaces the
// file a link names and keeps the link. False, with the reason, when the chain is broken off.
bool resolveLinks(fs::path &path, std::string &error)
{
    // As many links as the system itself follows.
    constexpr int kMaxLinks = 40;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec)))
            return true;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) {
            error = "cannot read the symbolic link: " + ec.message();
            return false;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    error = reasonOf(ELOOP);
    return false;
}

// The folder part of a file's path, as text. An export writes thousands of small files: building
// paths part by part would cost more than some of the writes.
std::string folderOf(const std::string &file)
{
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : file.substr(0, slash);
}

// A short hidden name for a temporary file in folder, 16 bytes, so that it fits wherever the name
// of the file it replaces fits, however long that is. Each call takes the next of 2^32 numbers in a
// sequence that starts at a random point in each process.
std::string hiddenName(const std::string &folder)
{
    static std::atomic<uint32_t> next{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, "/.tavisk-%08x", next.fetch_add(0x9E3779B9u));
    return std::string(folder).append(name);
}

// A temporary file beside the file it will replace. Where the system allows, it has no name while
// it is written (O_TMPFILE): nobody sees it and a crash leaves nothing behind. It takes a name once
// it is whole: the file's own when that is free, else a hidden one to be renamed over the older
// file. Elsewhere it has a hidden name from the start. A hidden name nothing else has is taken
// (names taken already, by another process or left by a crash, are passed by) and removed again
// unless the file took the other file's place.
struct TemporaryFile {
    int fd = -1;
    std::string path; // empty while the file has no name

    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile()
    {
        close();
        if (!path.empty())
            ::unlink(path.c_str());
    }

    bool unnamed() const { return fd >= 0 && path.empty(); }

    // A file without a name in folder, in the mode the user's umask gives a new file. False where
    // the system or the folder's file system cannot make one.
    bool createUnnamed(const std::string &folder)
    {
#ifdef O_TMPFILE
        // A system that cannot name the file by its descriptor names it through /proc.
        static const bool named = ::access("/proc/self/fd", X_OK) == 0;
        if (named)
            fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
        return fd >= 0;
    }
    // A new file under a hidden name in folder. False, with errno, when none can be made.
    bool createNamed(const std::string &folder, mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = hiddenName(folder);
            fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                path = std::move(candidate);
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    // Gives the unnamed file the name at. False, with errno (EEXIST when something has that name).
    bool link(const char *at)
    {
        // By its descriptor where the system allows it (Linux 6.10 on, or the superuser), which
        // costs less than the way through /proc that any system allows.
        static std::atomic<bool> byDescriptor{true};
        if (byDescriptor) {
            if (::linkat(fd, "", AT_FDCWD, at, AT_EMPTY_PATH) == 0)
                return true;
            if (errno != ENOENT)
                return false;
            byDescriptor = false;
        }
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        return ::linkat(AT_FDCWD, self, AT_FDCWD, at, AT_SYMLINK_FOLLOW) == 0;
    }
    // Gives the unnamed file a hidden name in folder. False, with errno, when none can be given.
    bool name(const std::string &folder)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = hiddenName(folder);
            if (link(candidate.c_str())) {
                path = std::move(candidate);
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    // Closes the file; false, with errno, when the system reports a failed write at the close.
    bool close()
    {
        if (fd < 0)
            return true;
        const int result = ::close(std::exchange(fd, -1));
        return result == 0;
    }
};

} // namespace

namespace ImageFile
{

namespace
{
// The format in sector order that holds a floppy's image, or a hard disc's.
const Format &sequentialFormat(bool floppy)
{
    return *std::find_if(std::begin(kFormats), std::end(kFormats),
                         [floppy](const Format &f) { return !f.interleaved && f.floppy == floppy; });
}
} // namespace

std::optional<Format> formatOf(const fs::path &file)
{
    const std::string name = HostNames::hostName(file);
    for (const Format &format : kFormats)
        if (HostNames::endsWithNoCase(name, format.extension))
            return format;
    return std::nullopt;
}

bool isInterleaved(const fs::path &file)
{
    const std::optional<Format> format = formatOf(file);
    return format && format->interleaved;
}

int64_t fileOffset(bool interleaved, int64_t sector)
{
    if (sector < 0 || (interleaved && sector >= kAdlSectors))
        return -1;
    if (!interleaved)
        return sector * kSector;
    return adlFileTrack(sector / kTrackSectors) * kTrackBytes + (sector % kTrackSectors) * kSector;
}

Outcome load(const fs::path &file)
{
    if (isInterleaved(file))
        return formatOf(file)->load(file);
    // In sector order a single-sided floppy loads into the block its own loader builds; any other
    // size is read as a hard disc, whose block is exactly the disc.
    return sequentialFormat(isSingleSidedFloppy(discSizeOfFile(file))).load(file);
}

Outcome save(const fs::path &file)
{
    if (isInterleaved(file))
        return formatOf(file)->save(file);
    return sequentialFormat(isSingleSidedFloppy(FreeSpace::discSectors())).save(file);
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
    const ReadAt fromFile = [file](int64_t offset, uint8_t *to, int64_t bytes) -> int64_t {
        const int64_t got = std::clamp<int64_t>(static_cast<int64_t>(file.size()) - offset, 0, bytes);
        std::copy_n(file.begin() + (got > 0 ? offset : 0), got, to);
        return got;
    };
    // Every sector of the layout has a place in the file, so nothing refuses.
    [[maybe_unused]] const bool read = readSectors(true, 0, kAdlSectors, fromFile, image.data());
    return image;
}

ReadAt streamReader(std::istream &in)
{
    return [&in](int64_t offset, uint8_t *to, int64_t bytes) -> int64_t {
        in.clear();
        in.seekg(offset);
        if (!in)
            return -1;
        in.read(reinterpret_cast<char *>(to), static_cast<std::streamsize>(bytes));
        if (in.bad())
            return -1;
        const int64_t got = in.gcount();
        in.clear();
        return got;
    };
}

bool readSectors(bool interleaved, int64_t first, int64_t count, const ReadAt &read, uint8_t *out)
{
    for (int64_t s = first; s < first + count;) {
        const int64_t at = fileOffset(interleaved, s);
        if (at < 0)
            return false;
        // The sectors that follow one another in the file are read at once.
        int64_t run = 1;
        while (s + run < first + count && fileOffset(interleaved, s + run) == at + run * kSector)
            ++run;
        uint8_t *to = out + (s - first) * kSector;
        const int64_t want = run * kSector;
        const int64_t got = read(at, to, want);
        if (got < 0)
            return false;
        // Where the file ends, also inside a sector, the rest reads as zeros.
        std::fill(to + std::min(got, want), to + want, uint8_t{0});
        s += run;
    }
    return true;
}

Outcome writeFileAtomically(const fs::path &target, const uint8_t *data, size_t size, std::string &error,
                            const WriteRule &rule)
{
    fs::path resolved;
    if (rule.atLink == AtLink::Follow) {
        resolved = target;
        if (!resolveLinks(resolved, error))
            return Outcome::Refused;
    }
    const fs::path &file = rule.atLink == AtLink::Follow ? resolved : target;
    const std::string folder = folderOf(file.native());

    // What has the file's name now, looked at once (lstat) for every test.
    struct stat old = {};
    bool replacing = false;
    const auto look = [&] {
        replacing = ::lstat(file.c_str(), &old) == 0;
        if (!replacing && errno != ENOENT)
            error = reasonOf(errno);
        else if (!replacing)
            return true;
        // A link that appears after this look is itself replaced by the rename, never followed.
        else if (S_ISLNK(old.st_mode))
            error = "a symbolic link is in the way";
        else if (S_ISDIR(old.st_mode))
            error = "a folder is in the way";
        else if (!S_ISREG(old.st_mode))
            error = "not a plain file";
        // The system lets the superuser write any file; the mode still says it is not to change.
        else if (rule.keepReadOnly &&
                 ((old.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0))
            error = "the file is read-only";
        else
            return true;
        return false;
    };
    // The owner is kept where the system allows it (a user may not give a file away); the mode
    // always, after the owner, since a change of owner may clear its set-id bits.
    const auto takeOldOwnerAndMode = [&](int fd) {
        [[maybe_unused]] const bool ownerKept = ::fchown(fd, old.st_uid, old.st_gid) == 0;
        if (::fchmod(fd, old.st_mode & 07777) == 0)
            return true;
        error = "cannot keep the file's permissions: " + reasonOf(errno);
        return false;
    };

    // A read-only file is refused before anything is written. An export's files are mostly new, so
    // they are looked at only once their names turn out to be taken.
    const bool looked = rule.keepReadOnly;
    if (looked && !look())
        return Outcome::Refused;
    TemporaryFile temp;
    if (!temp.createUnnamed(folder)) {
        // A named temporary file can be seen while it is written: one that replaces a file is
        // private until it takes that file's mode.
        if (!looked && !look())
            return Outcome::Refused;
        if (!temp.createNamed(folder, replacing ? 0600 : 0666)) {
            error = reasonOf(errno);
            return Outcome::Refused;
        }
    }
    if (replacing && !takeOldOwnerAndMode(temp.fd))
        return Outcome::Refused;
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(temp.fd, data + done, std::min<size_t>(size - done, size_t{1} << 30));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "cannot write the file: " + reasonOf(n < 0 ? errno : EIO);
            return Outcome::Refused;
        }
        done += static_cast<size_t>(n);
    }
    if (rule.flushed && ::fsync(temp.fd) != 0) {
        error = "cannot flush the file to the disc: " + reasonOf(errno);
        return Outcome::Refused;
    }

    // A whole new file takes a free name at once; where the name is taken, the file is renamed over
    // what has it, once that has passed the look.
    bool placed = false;
    if (temp.unnamed() && !replacing) {
        placed = temp.link(file.c_str());
        if (!placed && errno != EEXIST) {
            error = "cannot make the file: " + reasonOf(errno);
            return Outcome::Refused;
        }
        if (!placed && (!look() || (replacing && !takeOldOwnerAndMode(temp.fd))))
            return Outcome::Refused;
    }
    if (placed) {
        if (!temp.close()) {
            // Nothing had the name before: the file that failed goes again.
            error = "cannot close the file: " + reasonOf(errno);
            ::unlink(file.c_str());
            return Outcome::Refused;
        }
    } else {
        if (temp.unnamed() && !temp.name(folder)) {
            error = reasonOf(errno);
            return Outcome::Refused;
        }
        if (!temp.close()) {
            error = "cannot close the file: " + reasonOf(errno);
            return Outcome::Refused;
        }
        if (::rename(temp.path.c_str(), file.c_str()) != 0) {
            error = "cannot replace the file: " + reasonOf(errno);
            return Outcome::Refused;
        }
        temp.path.clear();
    }
    if (!rule.flushed)
        return Outcome::Done;
    // The new name lasts only once the folder is on the disc too. A file system that cannot flush a
    // folder (EINVAL) has nothing to flush.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || (::fsync(dir) != 0 && errno != EINVAL)) {
        error = "the file was written, but its folder cannot be flushed to the disc: " + reasonOf(errno);
        if (dir >= 0)
            ::close(dir);
        return Outcome::Refused;
    }
    ::close(dir);
    return Outcome::Done;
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

Outcome LoadDisc_ADF(const fs::path &file)
{
    return loadSequential(file, ImageFile::kAdfSectors);
}

Outcome LoadDisc_ADL(const fs::path &file)
{
    constexpr int64_t layoutBytes = ImageFile::kAdlSectors * kSector;
    HostFile host;
    if (!readHostFile(file, layoutBytes, host) || refuseShortFile(host, file))
        return Outcome::Refused;
    // A sector cut by the file's end holds the bytes that are there.
    Module1::ImageBlock block = ImageFile::deinterleave(
        std::span<const uint8_t>(host.bytes).first(static_cast<size_t>(std::min(host.length, layoutBytes))));
    // A disc larger than the layout (a DOS Plus disc of 2,720 sectors) has nothing of its own
    // beyond the file's sectors: those read as zeros.
    const int64_t size = discSizeOf(block);
    if (size > Module1::kMaxDiscSectors) {
        Module1::showMessage("Disc Image Too Large : " + displayName(file));
        return Outcome::Refused;
    }
    if (size > ImageFile::kAdlSectors)
        block.resize(static_cast<size_t>(size * kSector), 0);
    if (!acceptImage(block, file))
        return Outcome::Refused;
    install(std::move(block));
    return Outcome::Done;
}

Outcome LoadDisc_DAT(const fs::path &file)
{
    HostFile head;
    if (!readHostFile(file, kMinImageBytes, head) || refuseShortFile(head, file))
        return Outcome::Refused;
    const int64_t size = discSizeOf(head.bytes);
    if (!hasRootMarker(head.bytes) || size < 7) {
        Module1::showMessage("Not an ADFS Old Map Disc Image : " + displayName(file));
        return Outcome::Refused;
    }
    if (size > Module1::kMaxDiscSectors) {
        Module1::showMessage("Disc Image Too Large : " + displayName(file));
        return Outcome::Refused;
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
    return refused ? Outcome::Refused : Outcome::Done;
}

Outcome SaveDisc_ADF(const fs::path &file)
{
    return saveSequential(file);
}

Outcome SaveDisc_DAT(const fs::path &file)
{
    Module1::setBusy(true);
    const Outcome outcome = saveSequential(file);
    Module1::setBusy(false);
    return outcome;
}

Outcome SaveDisc_ADL(const fs::path &file)
{
    // The layout holds 2,560 sectors: a larger disc fits only while nothing lies beyond them.
    const auto &image = Module1::DiscImg;
    const int64_t room = std::min(ImageFile::kAdlSectors * kSector, static_cast<int64_t>(image.size()));
    if (std::any_of(image.begin() + room, image.end(), [](uint8_t b) { return b != 0; })) {
        Module1::showMessage("Disc Too Large for an .adl File : " + displayName(file) + " (save it as .dat)");
        return Outcome::Refused;
    }
    const std::vector<uint8_t> bytes = ImageFile::interleave(image);
    return saveBytes(file, bytes.data(), bytes.size());
}

} // namespace Module2
