#pragma once
// Checks the open image the way a careful ADFS would: the map, the directory tree, and that
// every sector of the disc is either free or used by exactly one thing.
//
//   EXPECT_TRUE(TestSupport::discIsConsistent());
//
// What is checked:
//   - the disc size fits the image; the map's end pointer, check bytes, and the free space
//     list agree with the map; every region is non-empty, inside the disc, in ascending order;
//   - every directory reached from the root has the marker in both copies, its entries in
//     name order without repeats, a parent pointer naming the directory that holds it and an
//     own name equal to its entry's name; no directory is reached twice;
//   - every entry lies inside the disc's data sectors; no two entries overlap, no entry
//     overlaps a free region; every sector of the disc is free or owned (the map and the root
//     included), and the sectors that are neither are counted.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TestSupport
{
// Every problem found, one line each, with the path of the entry concerned; empty when none.
std::vector<std::string> consistencyProblems();
// The same as a GoogleTest assertion result, listing the problems when it fails.
::testing::AssertionResult discIsConsistent();
} // namespace TestSupport
