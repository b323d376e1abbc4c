#include "engine/import.h"

#include "engine/allocation.h"
#include "engine/catalogue.h"
#include "engine/editchecks.h"
#include "engine/freespace.h"
#include "engine/hostnames.h"
#include "engine/image.h"
#include "engine/newdirectory.h"
#include "engine/sidecar.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using Engine::Outcome;

namespace Module1
{
bool gRebuildTree = false;
} // namespace Module1

namespace
{

// The largest length an entry's 4-byte length field holds.
constexpr int64_t kMaxFileLength = 0xFFFFFFFF;

// The folders whose import is under way, outermost first: a folder that leads back to one of
// them (through a link) would otherwise be imported into itself without end.
std::vector<fs::path> g_foldersInProgress;

class FolderInProgress
{
public:
    explicit FolderInProgress(fs::path folder) { g_foldersInProgress.push_back(std::move(folder)); }
    ~FolderInProgress() { g_foldersInProgress.pop_back(); }
    FolderInProgress(const FolderInProgress &) = delete;
    FolderInProgress &operator=(const FolderInProgress &) = delete;
};

fs::path ownPath(const fs::path &item)
{
    return item.has_filename() ? item : item.parent_path();
}

Outcome refuse(const std::string &message)
{
    Module1::showMessage(message);
    return Outcome::Refused;
}

// The most a file on this disc can hold: the disc's sectors after the map and the root.
int64_t maxHostLength()
{
    const int64_t sectors = std::min(FreeSpace::discSectors(),
                                     static_cast<int64_t>(Module1::DiscImg.size()) / Module1::kSectorSize);
    return std::clamp<int64_t>((sectors - Allocation::kFirstDataSector) * Module1::kSectorSize, 0,
                               kMaxFileLength);
}

enum class HostRead { ok, cannotRead, tooLong };

// The whole host file, read before anything in the image changes.
HostRead readHostFile(const fs::path &file, std::vector<uint8_t> &bytes)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return HostRead::cannotRead;
    const auto size = fs::file_size(file, ec);
    if (ec)
        return HostRead::cannotRead;
    if (size > static_cast<uintmax_t>(maxHostLength()))
        return HostRead::tooLong;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return HostRead::cannotRead;
    bytes.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
        return HostRead::cannotRead;
    return HostRead::ok;
}

// Phase 1 of the allocation, refusing as well a region that the map places over the map and
// the root directory or past the end of the image (a damaged map).
int chooseRegion(int64_t size)
{
    const int region = Allocation::chooseRegionOrRefuse(size);
    if (region < 0)
        return -1;
    const int64_t start = Module1::FreeSpaceMap[region];
    if (start < Allocation::kFirstDataSector ||
        !Module1::inImage(start * Module1::kSectorSize, Catalogue::sectorsFor(size) * Module1::kSectorSize)) {
        Module1::showMessage("Free Space Map Is Damaged");
        return -1;
    }
    return region;
}

// The catalogue fields of the entry to write.
struct NewEntry {
    std::string name;
    uint32_t load = 0;
    uint32_t exec = 0;
    uint32_t length = 0;
    InfSidecar::Access access{true, true, false};
    // The DFS directory letter of the name: the entry goes into the destination's sub-directory
    // of that name. Empty: into the destination itself.
    std::string letter;
};

// The name as the catalogue reads it back: bit 7 of a name byte is an attribute, and a CR ends
// the name.
std::string storedForm(std::string name)
{
    for (char &c : name)
        c = static_cast<char>(c & 0x7F);
    name.erase(std::min(name.find('\r'), name.size()));
    return name;
}

// A name whose first byte is NUL would read as the end of the catalogue and hide the entries
// after it.
bool isUsableName(const std::string &name)
{
    return !name.empty() && name.front() != '\0';
}

// A name in the DFS form, a directory letter, "." and the file's own name, loses its letter: "$"
// stands for the destination itself, any other letter for a sub-directory of it. The short layout
// always writes that form; in the long layout only "$." is taken so, as a catalogue name such as
// "A.B" must come back as itself.
void takeDfsLetter(InfSidecar::Layout layout, NewEntry &entry)
{
    const bool dfsForm = layout == InfSidecar::Layout::InfShortLayout
                             ? entry.name.size() >= 2 && entry.name[1] == '.'
                             : entry.name.starts_with("$.");
    if (!dfsForm)
        return;
    if (entry.name.front() != '$')
        entry.letter = entry.name.substr(0, 1);
    entry.name.erase(0, 2);
}

// The catalogue name of a host file that has no sidecar, or whose sidecar gives no name. Refused
// after a message when the host name gives none either.
Outcome takeHostName(const std::string &host, NewEntry &entry)
{
    entry.name = HostNames::catalogueName(host);
    return entry.name.empty() ? refuse("Bad File Name : " + host) : Outcome::Done;
}

// Fills entry from the file's sidecar. Refused after a message when the sidecar cannot be used.
Outcome readFileSidecar(const fs::path &sidecar, const std::string &host, int64_t hostLength, NewEntry &entry)
{
    const std::string sidecarName = HostNames::hostName(sidecar);
    std::string line;
    const InfSidecar::ReadResult read = InfSidecar::readFirstLine(sidecar, line);
    if (read == InfSidecar::ReadResult::cannotRead)
        return refuse("Cannot Read File : " + sidecarName);
    const std::optional<InfSidecar::FileFields> fields =
        read == InfSidecar::ReadResult::ok ? InfSidecar::parseFileLine(line) : std::nullopt;
    if (!fields)
        return refuse("Bad .INF File : " + sidecarName);
    // A line of neither layout gives no name, and so no DFS directory letter either.
    if (fields->layout == InfSidecar::Layout::none)
        return takeHostName(host, entry);
    entry.name = HostNames::convertName(storedForm(fields->name));
    takeDfsLetter(fields->layout, entry);
    // Checked as the catalogue will hold them, after every rule above.
    if (!isUsableName(entry.name) || !(entry.letter.empty() || isUsableName(entry.letter)))
        return refuse("Bad .INF File : " + sidecarName);
    entry.load = fields->load;
    entry.exec = fields->exec;
    entry.access = InfSidecar::accessOf(fields->attributes);
    // A sidecar length that needs more sectors than the host file's bytes would make the entry
    // cover sectors that hold nothing of it: the host length is recorded instead.
    if (Catalogue::sectorsFor(fields->length) <= Catalogue::sectorsFor(hostLength))
        entry.length = fields->length;
    return Outcome::Done;
}

// The destination for a DFS directory letter: found in dirSector, or made there (created then
// says so). -1 after a message.
int32_t letterDirectory(int32_t dirSector, const std::string &letter, bool &created)
{
    created = false;
    const int32_t slot = Module2::GetPos(dirSector, letter);
    if (slot < 0) {
        Module1::gRebuildTree = true;
        created = true;
        return Module2::NewDirectory(dirSector, letter);
    }
    if (!Catalogue::hasAttribute(Catalogue::entryOffset(dirSector, slot), Catalogue::kDirectory)) {
        Module1::showMessage("File " + letter + " Is Not a Directory");
        return -1;
    }
    const int32_t sector = Module2::GetSector(dirSector, letter);
    return Edits::refuseDamagedDirectory(sector) ? -1 : sector;
}

void writeEntry(int32_t dirSector, int slot, const NewEntry &entry, int64_t start, uint8_t sequence)
{
    std::array<uint8_t, 10> bytes = Catalogue::encodeName(entry.name);
    if (entry.access.read)
        bytes[Catalogue::kReadable] |= 0x80;
    if (entry.access.write)
        bytes[Catalogue::kWritable] |= 0x80;
    if (entry.access.locked)
        bytes[Catalogue::kLocked] |= 0x80;
    const int64_t e = Catalogue::entryOffset(dirSector, slot);
    for (size_t i = 0; i < bytes.size(); ++i)
        Module1::putByte(e + static_cast<int64_t>(i), bytes[i]);
    Module1::writeLE(e + Catalogue::kLoad, 4, entry.load);
    Module1::writeLE(e + Catalogue::kExec, 4, entry.exec);
    Module1::writeLE(e + Catalogue::kLength, 4, entry.length);
    Module1::writeLE(e + Catalogue::kStart, 3, static_cast<uint32_t>(start));
    Catalogue::sequenceStamp(dirSector, slot, sequence);
}

Outcome importHostFile(int32_t dirSector, const fs::path &file)
{
    const std::string host = HostNames::hostName(file);
    if (Edits::refuseDamagedDirectory(dirSector))
        return Outcome::Refused;
    std::vector<uint8_t> data;
    switch (readHostFile(file, data)) {
    case HostRead::ok:
        break;
    case HostRead::cannotRead:
        return refuse("Cannot Read File : " + host);
    case HostRead::tooLong:
        return refuse("File Too Long : " + host);
    }
    const auto hostLength = static_cast<int64_t>(data.size());
    NewEntry entry;
    entry.length = static_cast<uint32_t>(hostLength);
    const fs::path sidecar = InfSidecar::sidecarPath(file);
    std::error_code ec;
    if ((fs::exists(sidecar, ec) ? readFileSidecar(sidecar, host, hostLength, entry)
                                 : takeHostName(host, entry)) == Outcome::Refused)
        return Outcome::Refused;
    // The sectors are taken for the length the entry records, so that every one of them belongs
    // to it: a shorter sidecar length leaves the rest of the host file out.
    const int64_t size = entry.length;
    int region = chooseRegion(size);
    if (region < 0)
        return Outcome::Refused;

    int32_t destination = dirSector;
    if (!entry.letter.empty()) {
        bool created = false;
        destination = letterDirectory(dirSector, entry.letter, created);
        if (destination < 0)
            return Outcome::Refused;
        // Making the directory took five sectors: choose again from the list as it now stands.
        if (created) {
            region = chooseRegion(size);
            if (region < 0)
                return Outcome::Refused;
        }
    }

    if (Catalogue::directoryFull(destination))
        return refuse("Directory Full");
    if (Module2::GetPos(destination, entry.name) >= 0)
        return refuse("File " + entry.name + " Already Exists");
    const int slot = Catalogue::sortedPosition(destination, entry.name);

    const uint8_t sequence = Catalogue::sequenceBump(destination);
    Catalogue::openSlot(destination, slot);
    const int64_t start = Allocation::clearRun(region, size);
    writeEntry(destination, slot, entry, start, sequence);
    const int64_t copied = std::min(hostLength, Catalogue::sectorsFor(size) * Module1::kSectorSize);
    std::copy_n(data.begin(), copied, Module1::DiscImg.begin() + start * Module1::kSectorSize);
    Allocation::takeFromRegion(region, size);
    return Outcome::Done;
}

} // namespace

namespace Module2
{

Outcome ImportFile(int32_t dirSector, const fs::path &hostItem)
{
    const fs::path item = ownPath(hostItem);
    if (InfSidecar::isPassedOver(HostNames::hostName(item)))
        return Outcome::Done;
    std::error_code ec;
    if (fs::is_directory(item, ec)) {
        Module1::gRebuildTree = true;
        return ImportDirectory(dirSector, item);
    }
    return importHostFile(dirSector, item);
}

Outcome ImportDirectory(int32_t dirSector, const fs::path &folderItem)
{
    const fs::path folder = ownPath(folderItem);
    const std::string host = HostNames::hostName(folder);
    const fs::path sidecar = InfSidecar::sidecarPath(folder);
    std::error_code ec;
    if (!fs::exists(sidecar, ec))
        return refuse("No .INF File for Folder : " + host);
    std::string line;
    const InfSidecar::ReadResult read = InfSidecar::readFirstLine(sidecar, line);
    if (read == InfSidecar::ReadResult::cannotRead)
        return refuse("Cannot Read File : " + HostNames::hostName(sidecar));
    std::optional<std::string> name =
        read == InfSidecar::ReadResult::ok ? InfSidecar::parseFolderLine(line) : std::nullopt;
    if (name)
        *name = storedForm(*name);
    if (!name || !isUsableName(*name))
        return refuse("Bad .INF File : " + HostNames::hostName(sidecar));

    fs::path identity = fs::canonical(folder, ec);
    if (ec)
        identity = fs::absolute(folder, ec);
    if (std::find(g_foldersInProgress.begin(), g_foldersInProgress.end(), identity) !=
        g_foldersInProgress.end())
        return refuse("Folder Contains Itself : " + host);

    // The items are listed before the directory is made, so a folder that cannot be read
    // leaves the image as it was.
    std::vector<fs::path> items;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        items.push_back(it->path());
    if (ec)
        return refuse("Cannot Read Folder : " + host);
    std::sort(items.begin(), items.end(), [](const fs::path &a, const fs::path &b) {
        return a.filename().u8string() < b.filename().u8string();
    });

    const int32_t sector = NewDirectory(dirSector, *name);
    if (sector < 0)
        return Outcome::Refused;
    const FolderInProgress inProgress(identity);
    for (const fs::path &item : items) {
        if (ImportFile(sector, item) == Outcome::Refused)
            return Outcome::Refused;
    }
    return Outcome::Done;
}

} // namespace Module2
