#pragma once
// Importing host files and folders into a directory of the image, with their ".INF" sidecars.
// Both say Refused when the item was refused (after a message) and Done when it was imported or
// passed over; callers that import several items stop at the first refusal.

#include "engine/outcome.h"

#include <cstdint>
#include <filesystem>

namespace Module1
{
// An import created a directory (or was handed a folder): the directory tree must be rebuilt.
extern bool gRebuildTree;
} // namespace Module1

namespace Module2
{
// Imports one host file, or hands a host folder on to ImportDirectory. Sidecars and ".DS_Store"
// items are passed over. A refusal leaves the image as it was, except for a directory made for
// a DFS directory letter before the refusal.
Engine::Outcome ImportFile(int32_t dirSector, const std::filesystem::path &hostItem);
// Makes a directory named by the folder's sidecar and imports every item of the folder into it,
// in name order, stopping at the first refusal.
Engine::Outcome ImportDirectory(int32_t dirSector, const std::filesystem::path &folder);
} // namespace Module2
