#include "engine/hostnames.h"

#include "engine/ascii.h"
#include "engine/catalogue.h"
#include "engine/sidecar.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{

bool isPrintableByte(unsigned char c)
{
    return c >= 0x20 && c < 0x7F;
}

// Windows opens a device for these names, with or without an extension; "COM" and "LPT"
// alone are reserved here as well, as older hosts did.
bool isDeviceName(std::string base)
{
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    base = Ascii::upper(std::move(base));
    static const std::array<const char *, 6> names = {"CON", "PRN", "AUX", "NUL", "COM", "LPT"};
    for (const char *n : names) {
        if (base == n)
            return true;
    }
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' &&
           base[3] <= '9';
}

// The length of the UTF-8 sequence that starts at s[i], or 0 when it is not a valid one.
size_t utf8Length(const std::string &s, size_t i)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        n = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        n = 4;
    if (n == 0 || i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    }
    return n;
}

} // namespace

namespace Module2
{

std::string ADFS_TO_MAC(const std::string &name)
{
    std::string host;
    host.reserve(name.size() + 1);
    for (const char c : name) {
        const bool separator = c == '/' || c == '\\' || c == ':';
        host.push_back(separator || !isPrintableByte(static_cast<unsigned char>(c)) ? '_' : c);
    }
    // "", "." and ".." name no item of their own: they would write into the folder or its parent.
    if (host.empty())
        return "_";
    if (host.find_first_not_of('.') == std::string::npos)
        return std::string(host.size(), '_');
    const size_t dot = host.find('.');
    const size_t baseEnd = dot == std::string::npos ? host.size() : dot;
    if (isDeviceName(host.substr(0, baseEnd)))
        host.insert(baseEnd, 1, '_');
    // The import passes over a sidecar's or a folder record's name as no item of its own; the
    // entry's sidecar keeps its true name.
    if (InfSidecar::isPassedOver(host))
        host += '_';
    return host;
}

std::string GetDosName(int32_t dirSector, int32_t slot)
{
    return ADFS_TO_MAC(GetName(dirSector, slot));
}

} // namespace Module2

namespace HostNames
{

std::string convertName(const std::string &name)
{
    std::string n = name.substr(0, 10);
    const size_t dot = n.find('.');
    if (dot != std::string::npos && dot >= 2)
        n.erase(dot);
    std::replace(n.begin(), n.end(), ' ', '_');
    return n;
}

std::string catalogueName(const std::string &hostName)
{
    const size_t first = hostName.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const size_t last = hostName.find_last_not_of(' ');
    const std::string trimmed = hostName.substr(first, last - first + 1);
    std::string mapped;
    for (size_t i = 0; i < trimmed.size();) {
        const auto c = static_cast<unsigned char>(trimmed[i]);
        if (c < 0x80) {
            mapped.push_back(isPrintableByte(c) ? static_cast<char>(c) : '_');
            ++i;
            continue;
        }
        // One "_" for each character the host spells in UTF-8, and one for each stray byte.
        const size_t n = utf8Length(trimmed, i);
        mapped.push_back('_');
        i += n == 0 ? 1 : n;
    }
    return convertName(mapped);
}

bool isPrintable(const std::string &name)
{
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return isPrintableByte(static_cast<unsigned char>(c)); });
}

std::string hostName(const std::filesystem::path &item)
{
    // A folder handed over as "name/" still has its own name.
    const std::filesystem::path own = item.has_filename() ? item.filename() : item.parent_path().filename();
    const std::u8string name = own.u8string();
    return {name.begin(), name.end()};
}

bool endsWithNoCase(const std::string &name, const std::string &suffix)
{
    if (name.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return Ascii::upper(a) == Ascii::upper(b); });
}

} // namespace HostNames
