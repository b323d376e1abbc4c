#pragma once
// The ".INF" sidecar beside an exported or imported host item: one line of text holding an
// entry's catalogue name, addresses, length and attribute letters. Export writes the long
// layout; import reads it and the shorter DFS-style layout.

#include "engine/outcome.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace InfSidecar
{
inline constexpr const char *kSuffix = ".INF";
// The longest first line a sidecar may have; anything longer is not a sidecar.
inline constexpr size_t kMaxLineLength = 4096;

// none: the line fits neither layout; it gives nothing, and the host file's name and length and
// the default addresses and access stand.
enum class Layout { InfShortLayout, InfLongLayout, none };

// What a file's sidecar line says.
struct FileFields {
    Layout layout = Layout::InfLongLayout;
    std::string name; // as written in the line, without the spaces around it
    uint32_t load = 0;
    uint32_t exec = 0;
    uint32_t length = 0;
    std::string attributes = "RW"; // the attribute text; only R, W and L count
};

// The access that an attribute text gives: "R", "W" and "L" anywhere, in either case.
struct Access {
    bool read = false;
    bool write = false;
    bool locked = false;
};
Access accessOf(const std::string &attributes);

// The sidecar of a host file or folder: its name followed by ".INF", in the same folder.
std::filesystem::path sidecarPath(const std::filesystem::path &hostItem);
// Whether an import passes over a host item of this name: a sidecar itself, or the desktop's
// record of a folder (names ending in ".INF" or ".DS_STORE", in either case).
bool isPassedOver(const std::string &hostName);

// A file's line in either layout (the long one wins when both fit), else layout none. Every byte
// of a name stands as it is, control characters and bytes of 128 or more included. Empty when a
// layout's address or length field holds anything but hex digits, when the short layout's
// directory letter (position 1) is blank, or when a layout's name is blank: a line that plainly
// means to be a layout is refused rather than half read. The short layout's name is the whole
// DFS name, the letter and "." included.
std::optional<FileFields> parseFileLine(const std::string &line);
// A folder's line: the name in positions 1-10 when position 11 is a space. Empty when the line
// is shorter, or the name is blank.
std::optional<std::string> parseFolderLine(const std::string &line);
// Whether a line can carry the name as it is: a CR or LF would end the line inside it.
bool carriesName(const std::string &name);
// The text with each CR or LF as "_", so that it stays on one line.
std::string withoutLineEnds(std::string text);

// The long-layout line of a file: the name padded to 10 characters, the three 8-digit hex texts
// and the attribute letters, separated by single spaces; furtherSpace adds one space at the end.
std::string fileLine(const std::string &name, const std::string &load, const std::string &exec,
                     const std::string &length, const std::string &attributes, bool furtherSpace);
// The line of a directory: the name padded to 10 characters, a space and the attribute letters.
std::string directoryLine(const std::string &name, const std::string &attributes, bool furtherSpace);
// The line of the entry in that slot, built from the catalogue: a directory's line when the
// entry has the D attribute, else a file's line. A CR or LF in the name is written as "_".
std::string entryLine(int32_t dirSector, int32_t slot, bool furtherSpace);

enum class ReadResult { ok, cannotRead, tooLong };
// The first line of the file, without its line end (CR, LF or CR LF).
ReadResult readFirstLine(const std::filesystem::path &file, std::string &line);
// Writes the line and one LF as the whole content of a new sidecar file (Export::writeFile: an
// older file is replaced, a link in the way refused). Refused, with error saying why, when it fails.
Engine::Outcome writeSidecar(const std::filesystem::path &sidecar, const std::string &line,
                             std::string &error);
} // namespace InfSidecar
