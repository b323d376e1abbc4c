#pragma once
// Shared by the tests of the engine's edits: a fixture that records the user-interface hooks
// and checks the disc after each test, and small readers of the free space list.

#include "engine/engine.h"
#include "tests/support/consistency.h"
#include "tests/support/imagebuilder.h"
#include "tests/support/uirecorder.h"

#include <gtest/gtest.h>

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

// Builder lines for a fragmentable 640K disc: `holes` one-sector files $.Hn.Fm, then the
// directory $.X and its `xFiles` one-sector files $.X.Fn, each file followed by a kept
// one-sector file $.Kn.Fm, so that deleting any H or X file leaves a hole that touches no
// other, and compaction after any hole moves $.X.
inline std::string fragmentedLines(int holes, int xFiles)
{
    std::string lines;
    int kept = 0;
    const auto keep = [&] {
        lines += "$.K" + std::to_string(kept / 40) + ".F" + std::to_string(kept % 40) + " 0 0 100\n";
        ++kept;
    };
    keep();
    for (int i = 0; i < holes; ++i) {
        lines += "$.H" + std::to_string(i / 40) + ".F" + std::to_string(i % 40) + " 0 0 100\n";
        keep();
    }
    lines += "$.X/\n";
    for (int i = 0; i < xFiles; ++i) {
        lines += "$.X.F" + std::to_string(i) + " 0 0 100\n";
        keep();
    }
    return lines;
}

// Deletes the files $.Hn.Fm that fragmentedLines made.
inline void punchHoles(int holes)
{
    for (int i = 0; i < holes; ++i) {
        const int32_t dir = TestSupport::directorySector("$.H" + std::to_string(i / 40));
        ASSERT_FALSE(Module2::DeleteFile(dir, "F" + std::to_string(i % 40), false, false));
    }
}

// The files of the disc by path, without those under the given prefix.
inline std::map<std::string, std::vector<uint8_t>> filesOutside(const std::string &prefix)
{
    std::map<std::string, std::vector<uint8_t>> files = TestSupport::allFiles();
    std::erase_if(files, [&prefix](const auto &f) { return f.first.rfind(prefix, 0) == 0; });
    return files;
}
