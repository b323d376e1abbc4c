#pragma once
// Reads back what was written to host folders, for tests of export and of everything else that
// writes host files.
//
//   EXPECT_EQ(TestSupport::hostTree(out).at("GAMES.INF"), "GAMES      DLR\n");

#include <filesystem>
#include <map>
#include <string>

namespace TestSupport
{
// Every item under folder, by its path relative to folder with "/" between names: a folder as
// "/", a symbolic link (never followed) as "->", a file as its bytes.
std::map<std::string, std::string> hostTree(const std::filesystem::path &folder);
} // namespace TestSupport
