/*
 * Writes catalogue entries out as host files and folders, each with a sidecar line, through an
 * Exporter that keeps its state from call to call. entry() and contents() both lead into walkInto,
 * which drives Catalogue::walk with callbacks that keep one Level (a folder and its taken host
 * names) for each entered directory and write each entry through fileEntry or directoryEntry.
 * Every write goes through writeBytes or folder, which first check that the path lies under the
 * root. The first failure is kept, and once m_failed is set, later entry() and contents() calls
 * are refused. m_taken and m_entered persist across calls, and finish() reports and clears what
 * was gathered.
 */
#include "engine/export.h"

#include "engine/ascii.h"
#include "engine/catalogue.h"
#include "engine/hostnames.h"
#include "engine/image.h"
#include "engine/layouts.h"
#include "engine/sidecar.h"
#include "engine/walk.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;
using Engine::Outcome;

namespace
{

constexpr const char *kLinkInTheWay = "a symbolic link is in the way";

std::string errnoReason(int error)
{
    return std::generic_category().message(error);
}

std::string sidecarName(const std::string &hostName)
{
    return hostName + InfSidecar::kSuffix;
}

// The host name for a catalogue name in a folder whose names so far are taken (upper-cased). A name
// is free when neither it nor its sidecar's name is taken; the later of two entries that map to one
// name is numbered, so neither replaces the other.
std::string distinctHostName(const std::string &catalogueName, std::unordered_set<std::string> &taken)
{
    const std::string safe = Module2::ADFS_TO_MAC(catalogueName);
    std::string host = safe;
    const auto isTaken = [&](const std::string &name) {
        return taken.contains(Ascii::upper(name)) || taken.contains(Ascii::upper(sidecarName(name)));
    };
    // Numbers always go into the safe name, not into the last try: with "PROG.BAS" taken,
    // "PROG~2.BAS" is tried, then "PROG~3.BAS".
    for (int n = 2; isTaken(host); ++n)
        host = Export::numberedName(safe, n);
    // Both the host name and its sidecar's name are taken, so a later entry whose name equals this
    // one's sidecar name is numbered instead of overwriting that sidecar.
    taken.insert(Ascii::upper(host));
    taken.insert(Ascii::upper(sidecarName(host)));
    return host;
}

// The names joined for a message; a line end inside a name is shown as the "_" it became.
std::string joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    // Line ends are replaced once, over the whole joined text.
    return InfSidecar::withoutLineEnds(text);
}

// Whether path is root followed by one or more names, each after one separator, none of them "."
// or "..".
bool plainlyUnder(const std::string &path, const std::string &root)
{
    // Rejects a path equal to the root, or the root and a lone separator, and one that only shares
    // the root's leading text: root "/out" does not cover "/outer/a".
    if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
        return false;
    for (size_t start = root.size() + 1;;) {
        // The last name has no separator after it, so npos is capped at the path's end; an empty
        // name comes from a doubled or trailing separator.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name(path.data() + start, end - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        if (end == path.size())
            return true;
        start = end + 1;
    }
}

// "$" and the names down to the directory at dirSector, then the names below it.
std::string cataloguePath(int32_t dirSector, const std::vector<std::string> &below)
{
    std::string path = "$";
    // When directoryPath yields nothing, the path starts from "$" alone.
    if (const auto names = Catalogue::directoryPath(dirSector))
        for (const std::string &name : *names)
            path += "." + name;
    for (const std::string &name : below)
        path += "." + name;
    return path;
}

} // namespace

namespace Export
{

Outcome writeFile(const fs::path &file, std::string_view bytes, std::string &reason)
{
    // An older file is replaced by a new one rather than written over, so that a second name
    // (a hard link) of the old file elsewhere keeps its content.
    return ImageFile::writeFileAtomically(file, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(),
                                          reason, ImageFile::kExportRule);
}

Outcome makeFolder(const fs::path &folder, std::string &reason)
{
    std::error_code made;
    // create_directory gives false both when the folder exists and when it fails, so the item
    // found there, with links not followed, decides which.
    if (fs::create_directory(folder, made))
        return Outcome::Done;
    std::error_code ec;
    const fs::file_status there = fs::symlink_status(folder, ec);
    if (fs::is_directory(there))
        return Outcome::Done;
    if (fs::is_symlink(there))
        reason = kLinkInTheWay;
    else if (fs::exists(there))
        reason = "a file is in the way";
    else
        reason = made ? made.message() : errnoReason(ENOENT);
    return Outcome::Refused;
}

std::string numberedName(const std::string &hostName, int number)
{
    const size_t dot = hostName.rfind('.');
    // A dot at the very start begins no extension: ".X" and 2 give ".X~2", while "A.B.C" and 2
    // give "A.B~2.C" from the last dot.
    const size_t at = dot == std::string::npos || dot == 0 ? hostName.size() : dot;
    return hostName.substr(0, at) + "~" + std::to_string(number) + hostName.substr(at);
}

Exporter::Exporter(fs::path root) : m_root(root.lexically_normal())
{
    // lexically_normal keeps a trailing separator ("out/" stays "out/"), which leaves no filename;
    // parent_path drops it, so the root's text does not end in a separator, as plainlyUnder needs.
    // A bare "/" has no relative path and is kept.
    if (!m_root.has_filename() && m_root.has_relative_path())
        m_root = m_root.parent_path();
}

bool Exporter::fail(const fs::path &item, const std::string &reason)
{
    // Only the first failure's text is kept; false is returned so that callers can write "ok ||
    // fail(...)".
    if (!m_failed)
        m_failure = "Cannot Export : " + item.string() + " (" + reason + ")";
    m_failed = true;
    return false;
}

bool Exporter::underRoot(const fs::path &item)
{
    // Nearly every item is the root, a separator and plain names, which the text alone shows; the
    // whole lexical test, which builds paths part by part, costs as much as writing a small file.
    if (plainlyUnder(item.native(), m_root.native()))
        return true;
    const fs::path inside = item.lexically_normal().lexically_relative(m_root);
    // ".." first means the item climbs out, "." means it is the root itself, and an empty result
    // means no relative path could be formed.
    return !inside.empty() && inside.is_relative() && *inside.begin() != ".." && *inside.begin() != ".";
}

bool Exporter::writeBytes(const fs::path &file, std::string_view bytes)
{
    if (!underRoot(file))
        return fail(file, "outside the chosen folder");
    std::string reason;
    return writeFile(file, bytes, reason) == Outcome::Done || fail(file, reason);
}

bool Exporter::folder(const fs::path &path)
{
    // Only folder() accepts the root itself, since contents() may have to make it.
    if (path != m_root && !underRoot(path))
        return fail(path, "outside the chosen folder");
    std::string reason;
    return makeFolder(path, reason) == Outcome::Done || fail(path, reason);
}

bool Exporter::fileEntry(const fs::path &folder, const std::string &host, const Catalogue::Entry &entry,
                         bool furtherSpace, const std::function<std::string()> &where)
{
    const int64_t e = entry.offset();
    const int64_t start = Catalogue::childSector(e) * Module1::kSectorSize;
    const int64_t length = Module1::readLE(e + Catalogue::kLength, 4);
    const auto size = static_cast<int64_t>(Module1::DiscImg.size());
    // sound is the part of the data inside the image: with a 10240-byte image, a start offset of
    // 9728 and a length of 1000, 512 bytes are written; a start past the end writes none, and min
    // keeps the pointer within the buffer.
    const int64_t sound = std::clamp<int64_t>(size - start, 0, length);
    const std::string_view bytes(reinterpret_cast<const char *>(Module1::DiscImg.data()) +
                                     std::min(start, size),
                                 static_cast<size_t>(sound));
    if (!writeBytes(folder / host, bytes) ||
        !writeBytes(folder / sidecarName(host),
                    InfSidecar::entryLine(entry.dir, entry.slot, furtherSpace) + "\n"))
        return false;
    // The entry is listed as damaged only after both writes succeed, so a failed write is reported
    // as a failure instead.
    if (sound < length)
        m_damaged.push_back(where());
    return true;
}

bool Exporter::directoryEntry(const fs::path &folder, const std::string &host, const Catalogue::Entry &entry,
                              bool furtherSpace)
{
    // The sidecar is written first; && skips the folder when that write fails.
    return writeBytes(folder / sidecarName(host),
                      InfSidecar::entryLine(entry.dir, entry.slot, furtherSpace) + "\n") &&
           this->folder(folder / host);
}

Outcome Exporter::entry(const fs::path &into, int32_t dirSector, int32_t slot, bool furtherSpace)
{
    if (m_failed)
        return Outcome::Refused;
    const Catalogue::Entry entry{dirSector, slot};
    const std::string name = entry.name();
    // The host name is drawn from the names already taken in into, which m_taken keeps across
    // calls, so repeated calls into one folder never reuse a name.
    const std::string host = distinctHostName(name, m_taken[into]);
    const auto where = [&] { return cataloguePath(dirSector, {name}); };
    // The holding directory is marked as entered, so the walk below does not follow a directory
    // back into it.
    m_entered.insert(dirSector);
    // carriesName fails for a name holding a line end; the entry is written anyway and listed for
    // finish().
    if (!InfSidecar::carriesName(name))
        m_lineEnds.push_back(where());
    if (!entry.isDirectory()) {
        if (!fileEntry(into, host, entry, furtherSpace, where))
            return Outcome::Refused;
        m_items.push_back(into / host);
        m_items.push_back(into / sidecarName(host));
        return Outcome::Done;
    }
    if (!directoryEntry(into, host, entry, furtherSpace))
        return Outcome::Refused;
    m_items.push_back(into / sidecarName(host));
    m_items.push_back(into / host);
    // A child block entered already is not walked again: its folder stays empty and the entry is
    // listed as damaged.
    if (m_entered.contains(entry.child())) {
        m_damaged.push_back(where());
        return Outcome::Done;
    }
    return walkInto(into / host, entry.child(), where) ? Outcome::Done : Outcome::Refused;
}

Outcome Exporter::contents(const fs::path &into, int32_t dirSector)
{
    if (m_failed || !folder(into))
        return Outcome::Refused;
    return walkInto(into, dirSector, [&] { return cataloguePath(dirSector, {}); }) ? Outcome::Done
                                                                                   : Outcome::Refused;
}

bool Exporter::walkInto(const fs::path &top, int32_t dirSector, const std::function<std::string()> &where)
{
    // One Level for each entered directory: the host folder its entries go into and the host names
    // given there.
    struct Level {
        fs::path folder;
        std::unordered_set<std::string> taken;
    };
    std::vector<Level> levels;
    // The folder the next entered directory writes into: top at first, then the folder of the
    // latest entry written.
    fs::path next = top;
    std::optional<std::string> topName;
    const auto pathTo = [&](const std::vector<Catalogue::Entry> &trail, const std::string *last) {
        // The path of the walked directory is built only when a message needs it.
        if (!topName)
            topName = where();
        std::string path = *topName;
        for (const Catalogue::Entry &step : trail)
            path.append(".").append(step.name());
        if (last)
            path.append(".").append(*last);
        return path;
    };

    Catalogue::Walk walk;
    walk.top = dirSector;
    walk.seen = m_entered;
    walk.enter = [&](const Catalogue::Place &place) {
        m_entered.insert(place.sector);
        levels.push_back(
            {next, levels.empty() ? std::move(m_taken[top]) : std::unordered_set<std::string>{}});
        return Catalogue::Step::Go;
    };
    walk.leave = [&](const Catalogue::Place &) {
        if (levels.size() == 1)
            m_taken[top] = std::move(levels.back().taken);
        levels.pop_back();
    };
    walk.entry = [&](const Catalogue::Entry &entry, const Catalogue::Place &in) {
        Level &here = levels.back();
        const std::string name = entry.name();
        const std::string host = distinctHostName(name, here.taken);
        const bool written = entry.isDirectory() ? directoryEntry(here.folder, host, entry, false)
                                                 : fileEntry(here.folder, host, entry, false,
                                                             [&] { return pathTo(in.trail, &name); });
        if (!written)
            return Catalogue::Step::Stop;
        if (!InfSidecar::carriesName(name))
            m_lineEnds.push_back(pathTo(in.trail, &name));
        next = here.folder / host;
        Module1::doEvents();
        return Catalogue::Step::Go;
    };
    walk.skip = [&](const Catalogue::Place &place, Catalogue::Skip) {
        // The entry's sidecar and its folder are written; what it leads to is not followed.
        m_damaged.push_back(pathTo(place.trail, nullptr));
        return Catalogue::Step::Go;
    };
    Catalogue::walk(walk);
    return !m_failed;
}

Outcome Exporter::finish()
{
    if (m_failed) {
        // A failure suppresses both of the other messages.
        Module1::showMessage(m_failure);
    } else {
        if (!m_damaged.empty())
            Module1::showMessage("Damaged Entries Exported In Part : " + joined(m_damaged));
        if (!m_lineEnds.empty())
            Module1::showMessage("Line Ends In Names Exported As _ : " + joined(m_lineEnds));
    }
    // The lists are cleared but m_failed is not, so after a failure the Exporter keeps refusing.
    m_damaged.clear();
    m_lineEnds.clear();
    return m_failed ? Outcome::Refused : Outcome::Done;
}

} // namespace Export
