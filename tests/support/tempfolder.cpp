#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace TestSupport
{
namespace
{
// The running test's "Suite.Name" in letters, digits and underscores: a parameterised test's
// name holds a "/", which would otherwise make a folder inside a shared one.
std::string testLabel()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string label = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
    for (char &c : label)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.')
            c = '_';
    return label;
}

// Tests take the write permission away from folders they made; give it back so that everything
// below can be removed.
void makeRemovable(const fs::path &folder)
{
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::directory_iterator it(folder, ignored), end; it != end; it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            makeRemovable(it->path());
}
} // namespace

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / ("tavisk-" + testLabel() + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    m_path = name.data();
}

TempFolder::~TempFolder()
{
    makeRemovable(m_path);
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}
} // namespace TestSupport
