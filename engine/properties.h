#pragma once
// A directory's title and an entry's addresses and attributes, changed in place.

#include <cstdint>
#include <string>

namespace Module2
{
// Stores title (cut to 19 characters, then trimmed) as the title of the directory at dirSector;
// a title with a character outside the accepted set is refused with a message.
void SetTitle(int32_t dirSector, const std::string &title);
// Stores load and exec (hex texts of up to 8 digits) in the entry name. A text that is not
// hexadecimal, or longer than 8 digits, leaves the entry unchanged.
void SetFileAddr(int32_t dirSector, const std::string &name, const std::string &load,
                 const std::string &exec);
// Sets or clears the R, W and L attributes of the entry name; a directory's own name follows.
void SetFileAttr(int32_t dirSector, const std::string &name, bool read, bool write, bool locked);
} // namespace Module2

namespace Properties
{
// text without white space at either end.
std::string trimmed(const std::string &text);
// Copies the first count name bytes of the directory entry at entryOffset, attribute bits
// included, into the own-name field of the directory it names, if that block is a directory.
void copyToOwnName(int64_t entryOffset, int count);
} // namespace Properties
