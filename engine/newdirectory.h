#pragma once
// Creating an empty directory inside another one.

#include <cstdint>
#include <string>

namespace Module2
{
// Creates the directory name (cut to 10 characters) in the directory at parentSector, with the
// attributes R, W and D. Returns its start sector, or -1 after a message.
[[nodiscard]] int32_t NewDirectory(int32_t parentSector, const std::string &name);
} // namespace Module2
