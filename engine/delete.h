#pragma once
// Deleting a file or an empty directory, and emptying a directory depth first before deleting it.
// Both say Refused when they refused (after a message) and Done when they acted or found nothing
// of that name.

#include "engine/outcome.h"

#include <cstdint>
#include <string>

namespace Module2
{
// Removes the entry name from the directory at dirSector and gives its sectors back.
// isDirectory says what the entry is (message wording, emptiness test, 5 sectors released).
Engine::Outcome DeleteFile(int32_t dirSector, const std::string &name, bool isDirectory, bool force);
// Deletes the directory at dirSector, whose entry is name in the directory at parentSector
// (-1: it has no entry to remove); recursive deletes its contents first, in catalogue order.
Engine::Outcome DeleteDirectory(int32_t parentSector, int32_t dirSector, const std::string &name, bool force,
                                bool recursive);
} // namespace Module2
