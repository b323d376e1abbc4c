#pragma once
// Renaming an entry of a directory.

#include "engine/outcome.h"

#include <cstdint>
#include <string>

namespace Module2
{
// Gives the entry oldName of the directory at dirSector the name newName (trimmed, cut to 10),
// keeping its attributes and moving it to its place in name order. force lets it rename a
// locked entry. Refused when nothing was renamed (after a message, or silently when oldName is
// not there); Done when renamed.
Engine::Outcome RenameFile(const std::string &newName, const std::string &oldName, int32_t dirSector,
                           bool force);
} // namespace Module2
