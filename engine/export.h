#pragma once
// Export: catalogue entries written out as host files and folders, each with its ".INF" sidecar.
// The menu commands, both drags and the tests all write through one Exporter.

#include "engine/outcome.h"
#include "engine/walk.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Export
{

// Makes a file holding exactly bytes, through the engine's one checked writer under the export rule
// (in one piece, not flushed to the disc each): an older file of that name is replaced by a new one,
// not written over, so the write never goes through a link to another file; a symbolic link or a
// folder in the way is refused. On failure the older file stays as it was. Refused, with the reason,
// when it fails.
Engine::Outcome writeFile(const std::filesystem::path &file, std::string_view bytes, std::string &reason);
// Makes a folder, or takes the one that is there already; a symbolic link or a file in the way is
// refused. Refused, with the reason, when it fails.
Engine::Outcome makeFolder(const std::filesystem::path &folder, std::string &reason);

// The host name with a number put in, before its extension part when it has one: "A_B" and 2 give
// "A_B~2", "PROG.BAS" and 3 give "PROG~3.BAS".
std::string numberedName(const std::string &hostName, int number);

// One export into a root folder: the folder the user chose, or the program's temporary folder for a
// drag. Every host item it writes lies under the root and is named by the safe mapping of its catalogue
// name; two entries of one folder never get the same host name (the later one is numbered). The first
// write that fails stops the export; an entry whose bytes reach past the image, and a directory that
// cannot be followed (met already, too deep or damaged), are written as far as they are sound; a name
// holding a line end, which no sidecar line can carry, is written with "_" in its place. finish() then
// says so, one message for each of the two, once the caller has put its cursor back.
class Exporter
{
public:
    explicit Exporter(std::filesystem::path root);

    // The entry in that slot into folder: a file as its data file and then its sidecar, a directory as
    // its sidecar and then a folder holding its whole contents. furtherSpace ends this entry's own
    // sidecar line with one space; the lines of the contents never have it. The entry's two host items
    // are added to items() in that order. Refused once the export has failed.
    Engine::Outcome entry(const std::filesystem::path &folder, int32_t dirSector, int32_t slot,
                          bool furtherSpace);
    // The whole contents of the directory at dirSector into folder, which is made when missing.
    // Pending events run after each entry written. Refused once the export has failed.
    Engine::Outcome contents(const std::filesystem::path &folder, int32_t dirSector);
    // Shows "Cannot Export : <path> (<reason>)" for the write that failed, or else one message naming
    // the entries written only in part and one naming those whose line ends became "_". Done when
    // every write succeeded.
    Engine::Outcome finish();

    const std::vector<std::filesystem::path> &items() const { return m_items; }
    bool failed() const { return m_failed; }
    // Catalogue paths of the entries written only in part, in the order met.
    const std::vector<std::string> &damaged() const { return m_damaged; }

private:
    bool fail(const std::filesystem::path &item, const std::string &reason);
    // Whether the path lies inside the root (the lexical test that no name may defeat).
    bool underRoot(const std::filesystem::path &item);
    bool writeBytes(const std::filesystem::path &file, std::string_view bytes);
    bool folder(const std::filesystem::path &path);
    // A file entry's data file and sidecar; where gives its catalogue path when its bytes reach past
    // the image.
    bool fileEntry(const std::filesystem::path &folder, const std::string &host,
                   const Catalogue::Entry &entry, bool furtherSpace,
                   const std::function<std::string()> &where);
    // A directory entry's sidecar and its (still empty) folder.
    bool directoryEntry(const std::filesystem::path &folder, const std::string &host,
                        const Catalogue::Entry &entry, bool furtherSpace);
    // Every entry below the directory at dirSector into top; where gives that directory's catalogue path.
    bool walkInto(const std::filesystem::path &top, int32_t dirSector,
                  const std::function<std::string()> &where);

    std::filesystem::path m_root;
    bool m_failed = false;
    std::string m_failure;
    std::vector<std::filesystem::path> m_items;
    std::vector<std::string> m_damaged;
    // Catalogue paths of the entries whose names hold a line end, in the order met.
    std::vector<std::string> m_lineEnds;
    // Host names given so far in each folder, upper-cased (hosts that ignore case see them as one).
    std::map<std::filesystem::path, std::unordered_set<std::string>> m_taken;
    // Directory blocks entered so far: a block met a second time is not followed again.
    std::unordered_set<int32_t> m_entered;
};

} // namespace Export
