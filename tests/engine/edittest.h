#pragma once
// Shared by the tests of the engine's edits: a fixture that records the user-interface hooks
// and checks the disc after each test, and small readers of the free space list.

#include "engine/engine.h"
#include "tests/support/consistency.h"
#include "tests/support/imagebuilder.h"
#include "tests/support/uirecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using Regions = std::vector<std::pair<int64_t, int64_t>>;

// The free space list as (start, length) pairs.
inline Regions freeRegions()
{
    Regions regions;
    for (const Allocation::Region &r : Allocation::currentList())
        regions.emplace_back(r.start, r.length);
    return regions;
}

// The names of a directory's entries in slot order.
inline std::vector<std::string> catalogueNames(int32_t dir)
{
    std::vector<std::string> names;
    for (int slot = 0; slot < Catalogue::entryCount(dir); ++slot)
        names.push_back(Module2::GetName(dir, slot));
    return names;
}

class EditTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_checkAtEnd) {
            EXPECT_TRUE(TestSupport::discIsConsistent());
        }
    }
    // For tests whose image is damaged on purpose.
    void skipFinalCheck() { m_checkAtEnd = false; }

    TestSupport::UiRecorder ui;

private:
    bool m_checkAtEnd = true;
};

using TestSupport::fragmentedLines;
using TestSupport::punchHoles;

// The files of the disc by path, without those under the given prefix.
inline std::map<std::string, std::vector<uint8_t>> filesOutside(const std::string &prefix)
{
    std::map<std::string, std::vector<uint8_t>> files = TestSupport::allFiles();
    std::erase_if(files, [&prefix](const auto &f) { return f.first.rfind(prefix, 0) == 0; });
    return files;
}

// Every entry of the disc by path: its 26 bytes without the start sector, which compaction moves.
inline std::map<std::string, std::vector<uint8_t>> entriesWithoutSectors()
{
    std::map<std::string, std::vector<uint8_t>> entries;
    Catalogue::Walk all;
    all.maxDepth = Catalogue::kNoDepthLimit;
    all.entry = [&entries](const Catalogue::Entry &entry, const Catalogue::Place &in) {
        std::string path = "$";
        for (const Catalogue::Entry &step : in.trail)
            path.append(".").append(step.name());
        std::vector<uint8_t> bytes(Module1::DiscImg.begin() + entry.offset(),
                                   Module1::DiscImg.begin() + entry.offset() + Catalogue::kEntrySize);
        std::fill_n(bytes.begin() + Catalogue::kStart, 3, 0);
        entries[path + "." + entry.name()] = bytes;
        return Catalogue::Step::Go;
    };
    Catalogue::walk(all);
    return entries;
}
