/*
 * Reads a host folder into a map from relative path to a marker or to the file's contents, so a
 * test can compare a whole written tree against one expected map.
 */
#include "tests/support/hostfiles.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace TestSupport
{

std::map<std::string, std::string> hostTree(const fs::path &folder)
{
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().lexically_relative(folder).generic_string();
        // Tests for a link first because is_directory follows links; the iterator's default
        // options do not descend into linked folders.
        if (it->is_symlink()) {
            tree.emplace(path, "->");
        } else if (it->is_directory()) {
            tree.emplace(path, "/");
        } else {
            std::ifstream in(it->path(), std::ios::binary);
            tree.emplace(path,
                         std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }
    return tree;
}

} // namespace TestSupport
