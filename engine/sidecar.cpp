/*
 * Reads and writes the one-line .INF sidecar of a host item. Parsing tries the long layout first:
 * fixed-width hex fields at fixed columns. It then tries the short DFS-style layout, whose
 * six-digit addresses are widened to eight. Writing builds the long layout from a catalogue entry.
 * readFirstLine caps the line before it reaches the parsers. accessOf turns attribute letters into
 * flags, and sidecarPath places the sidecar beside its item.
 */
#include "engine/sidecar.h"

#include "engine/ascii.h"
#include "engine/catalogue.h"
#include "engine/export.h"
#include "engine/hostnames.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

std::string trimSpaces(const std::string &s)
{
    // Only spaces count here, so a tab at either end stays part of the name.
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Character at a position counted from 1, or 0 past the end.
char at(const std::string &line, size_t position)
{
    // Position 11 reads line[10], the eleventh character.
    return position <= line.size() ? line[position - 1] : '\0';
}

std::optional<uint32_t> hexValue(const std::string &digits, size_t width)
{
    // The field must hold exactly width digits, neither fewer nor more.
    return Catalogue::parseHex(digits, width, width);
}

// A six-digit field of the DFS-style line, widened to eight by repeating its first two digits.
std::optional<uint32_t> widenedValue(const std::string &digits)
{
    if (digits.size() != 6)
        return std::nullopt;
    // The first two digits are repeated in front. For example, "FF1900" becomes "FFFF1900" and
    // "001900" becomes "00001900".
    return hexValue(digits.substr(0, 2) + digits, 8);
}

bool isShortLayout(const std::string &line)
{
    // Column 2 holds the "." after the directory letter, and the spaces at 11, 18 and 25 separate
    // the name, load, exec and length fields.
    return line.size() >= 30 && at(line, 2) == '.' && at(line, 11) == ' ' && at(line, 18) == ' ' &&
           at(line, 25) == ' ';
}

bool isLongLayout(const std::string &line)
{
    // The spaces at 11, 20, 29 and 38 bound three 8-digit fields. A line of exactly 38 characters
    // has an empty attribute text.
    return line.size() >= 38 && at(line, 11) == ' ' && at(line, 20) == ' ' && at(line, 29) == ' ' &&
           at(line, 38) == ' ';
}

std::string padded(const std::string &name)
{
    // A name longer than 10 characters is not cut, so the fields after it shift right.
    return name.size() >= 10 ? name : name + std::string(10 - name.size(), ' ');
}

} // namespace

namespace InfSidecar
{

Access accessOf(const std::string &attributes)
{
    Access access;
    // A letter can set a flag but never clear one, and other characters are ignored. For example,
    // "lr" gives read and locked.
    for (const char c : attributes) {
        const char u = Ascii::upper(c);
        access.read = access.read || u == 'R';
        access.write = access.write || u == 'W';
        access.locked = access.locked || u == 'L';
    }
    return access;
}

fs::path sidecarPath(const fs::path &hostItem)
{
    // A path ending in a separator has no filename, so "Games/" is treated as "Games" and its
    // sidecar is "Games.INF".
    const fs::path item = hostItem.has_filename() ? hostItem : hostItem.parent_path();
    fs::path sidecar = item;
    // The suffix is appended to the whole filename rather than replacing an extension, so
    // "PROG.BAS" gets "PROG.BAS.INF".
    sidecar += kSuffix;
    return sidecar;
}

bool isPassedOver(const std::string &hostName)
{
    return HostNames::endsWithNoCase(hostName, ".DS_STORE") || HostNames::endsWithNoCase(hostName, kSuffix);
}

std::optional<FileFields> parseFileLine(const std::string &line)
{
    FileFields fields;
    std::optional<uint32_t> load, exec, length;
    // The long layout is tested first, so a line that fits both is read as long.
    if (isLongLayout(line)) {
        fields.layout = Layout::InfLongLayout;
        fields.name = trimSpaces(line.substr(0, 10));
        // substr(11, 8) takes columns 12 to 19, between the spaces at 11 and 20.
        load = hexValue(line.substr(11, 8), 8);
        exec = hexValue(line.substr(20, 8), 8);
        length = hexValue(line.substr(29, 8), 8);
        fields.attributes = line.substr(38);
    } else if (isShortLayout(line)) {
        fields.layout = Layout::InfShortLayout;
        // The directory letter stands at position 1 and the name from position 3: a blank letter
        // is a bad line, not a name to be trimmed into the letter's place.
        if (line[0] == ' ')
            return std::nullopt;
        // The first nine characters are the directory letter, the ".", and up to seven name
        // characters.
        fields.name = trimSpaces(line.substr(0, 9));
        load = widenedValue(line.substr(11, 6));
        exec = widenedValue(line.substr(18, 6));
        // A 30-character line has only five digits here, and so no length.
        length = hexValue(line.substr(25, 6), 6);
        // "RW" is always given, and the optional letter at column 33 is added to it, so "L" gives
        // "RWL". Capping the start at the line's size keeps substr in range and leaves nothing
        // added when the line is shorter.
        fields.attributes = "RW" + line.substr(std::min<size_t>(32, line.size()), 1);
    } else {
        // A line of neither layout is not refused: the default fields come back with layout none.
        fields.layout = Layout::none;
        return fields;
    }
    // A blank name is refused like a bad field, so nothing is half read.
    if (!load || !exec || !length || fields.name.empty())
        return std::nullopt;
    fields.load = *load;
    fields.exec = *exec;
    fields.length = *length;
    return fields;
}

std::optional<std::string> parseFolderLine(const std::string &line)
{
    // Position 11 must be a space, the same column the file layouts use to end the name field.
    if (line.size() < 11 || at(line, 11) != ' ')
        return std::nullopt;
    std::string name = trimSpaces(line.substr(0, 10));
    if (name.empty())
        return std::nullopt;
    return name;
}

bool carriesName(const std::string &name)
{
    return name.find_first_of("\r\n") == std::string::npos;
}

std::string withoutLineEnds(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, '_');
    return text;
}

std::string fileLine(const std::string &name, const std::string &load, const std::string &exec,
                     const std::string &length, const std::string &attributes, bool furtherSpace)
{
    // A name of up to 10 characters ends by column 10, so the separating spaces fall at 11, 20, 29
    // and 38, as isLongLayout expects.
    std::string line = padded(name) + ' ' + load + ' ' + exec + ' ' + length + ' ' + attributes;
    if (furtherSpace)
        line += ' ';
    return line;
}

std::string directoryLine(const std::string &name, const std::string &attributes, bool furtherSpace)
{
    std::string line = padded(name) + ' ' + attributes;
    if (furtherSpace)
        line += ' ';
    return line;
}

std::string entryLine(int32_t dirSector, int32_t slot, bool furtherSpace)
{
    const int64_t e = Catalogue::entryOffset(dirSector, slot);
    // A CR or LF in the name becomes "_" here, so the written line never breaks inside the name.
    const std::string name = withoutLineEnds(Module2::GetName(dirSector, slot));
    const std::string attributes = Module4::FileAttr(e);
    if (Catalogue::hasAttribute(e, Catalogue::kDirectory))
        return directoryLine(name, attributes, furtherSpace);
    return fileLine(name, Module3::Get4Hex(e + Catalogue::kLoad), Module3::Get4Hex(e + Catalogue::kExec),
                    Module3::Get4Hex(e + Catalogue::kLength), attributes, furtherSpace);
}

ReadResult readFirstLine(const fs::path &file, std::string &line)
{
    line.clear();
    std::error_code ec;
    // A folder is reported as unreadable before a stream is tried on it. If the test itself fails,
    // ec is set and the open below decides instead.
    if (fs::is_directory(file, ec))
        return ReadResult::cannotRead;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return ReadResult::cannotRead;
    char c = 0;
    // Reading stops at the first CR or LF, so CR, LF and CR LF endings all leave the same text.
    while (in.get(c) && c != '\r' && c != '\n') {
        // The length is checked before each push, so a line of exactly kMaxLineLength characters
        // is ok and one more gives tooLong.
        if (line.size() == kMaxLineLength)
            return ReadResult::tooLong;
        line.push_back(c);
    }
    // Reaching the end of the file is normal, and only a bad stream counts as a failure. An empty
    // file gives ok with an empty line.
    if (in.bad())
        return ReadResult::cannotRead;
    return ReadResult::ok;
}

Engine::Outcome writeSidecar(const fs::path &sidecar, const std::string &line, std::string &error)
{
    // The line ends with a single LF and no CR.
    return Export::writeFile(sidecar, line + '\n', error);
}

} // namespace InfSidecar
