#pragma once
// The Options menu's check marks as the catalogue edits read them, at the moment each edit runs.

namespace EditOptions
{
// "Delete Locked Files": locked entries may be deleted and renamed (the engine's force flag).
bool deleteLocked();
// "Delete Non Empty Directories": a directory's contents go before it (the recursive flag).
bool deleteNonEmptyDirectories();
} // namespace EditOptions
