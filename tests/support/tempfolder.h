#pragma once
// A folder of its own for one test, made afresh under the temporary folder and removed with
// everything in it when the test ends.
//
//   TestSupport::TempFolder folder;          // e.g. /tmp/tavisk-Import.Sidecar_0-k3Qz8a
//   writeFile(folder.path() / "GAME", bytes);
//
// The name is unique across processes (mkdtemp), so test programs running side by side never
// share one; the test's name in it only says whose a folder left by a crash was.

#include <filesystem>

namespace TestSupport
{
class TempFolder
{
public:
    // Throws std::system_error if the folder cannot be made.
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
} // namespace TestSupport
