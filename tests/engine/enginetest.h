/*
 * A base fixture for engine tests. It clears the dirty flag before each test, records the
 * user-interface hooks through a UiRecorder, and gives each test its own temporary folder with
 * helpers to read and write whole files and to find stored image fixtures.
 */
#pragma once
// A test fixture that records what the engine tells the user and restores the hooks afterwards.

#include "engine/engine.h"
#include "tests/support/tempfolder.h"
#include "tests/support/uirecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override { Module1::gDirty = false; }

    std::filesystem::path tempPath(const std::string &name) const { return m_dir.path() / name; }
    const std::filesystem::path &tempDir() const { return m_dir.path(); }

    // Reads the whole file; a file that cannot be opened gives an empty vector.
    static std::vector<uint8_t> readFile(const std::filesystem::path &file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeFile(const std::filesystem::path &file, const std::vector<uint8_t> &bytes)
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::filesystem::path fixture(const std::string &name)
    {
        return std::filesystem::path(TAVISK_FIXTURES_DIR) / "adfs" / name;
    }

    // The last status line and title the engine wrote.
    std::string status() const { return ui.statusLines.empty() ? std::string() : ui.statusLines.back(); }
    std::string title() const { return ui.titles.empty() ? std::string() : ui.titles.back(); }

    TestSupport::UiRecorder ui;
    // References into ui, so tests can read messages and set padding directly.
    std::vector<std::string> &messages = ui.messages;
    bool &pad = ui.padDiscImages;

private:
    TestSupport::TempFolder m_dir;
};
