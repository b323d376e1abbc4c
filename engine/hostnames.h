#pragma once
// Host file names of catalogue entries, and the catalogue names that host file names become.

#include <cstdint>
#include <filesystem>
#include <string>

namespace Module2
{
// The host file name of a catalogue name. "/", "\", ":", control characters and bytes of
// 128 or more become "_"; an empty name, "." and ".." become underscores; a name whose part
// before the first "." is a device name of the hosts (CON, PRN, AUX, NUL, COM, LPT, COM1 to
// COM9, LPT1 to LPT9) gets "_" after that part; a name the import would pass over (ending in
// ".INF" or ".DS_STORE", in either case) gets "_" at the end. The result is always one plain item
// of a folder.
std::string ADFS_TO_MAC(const std::string &name);
// The host file name of the entry in that slot.
std::string GetDosName(int32_t dirSector, int32_t slot);
} // namespace Module2

namespace HostNames
{
// A name read for the catalogue, from a host file name or a sidecar: cut to 10 characters, cut
// before a "." that stands after the second character, every space as "_".
std::string convertName(const std::string &name);
// The catalogue name of a host file that has no sidecar: its name with the spaces at either
// end removed, every character outside printable 7-bit ASCII as one "_", then converted.
// Empty when the host name is blank.
std::string catalogueName(const std::string &hostName);
// Whether every byte is a printable 7-bit character (space to "~"): the bytes a catalogue
// name can hold without changing (a byte of 128 or more would read back as another
// character, a control character could end the name or the catalogue).
bool isPrintable(const std::string &name);
// The last component of a host path as UTF-8 bytes.
std::string hostName(const std::filesystem::path &item);
// Whether a host name ends in the suffix, letters compared without regard to case.
bool endsWithNoCase(const std::string &name, const std::string &suffix);
} // namespace HostNames
