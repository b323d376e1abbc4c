#pragma once
// Blank, freshly formatted old-map disc images of every size the program creates.

#include "engine/image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Module3
{
// Replaces the image by a blank disc of tracks * heads * sectorsPerTrack sectors.
void NewDisc(int32_t tracks, int32_t heads, int32_t sectorsPerTrack);
} // namespace Module3

namespace BlankDisc
{
// One row of the geometry table: a New Disc Image command and its disc.
struct Geometry {
    const char *itemName; // menu item name, or "" for callers without one
    const char *text;     // menu text
    int32_t tracks;
    int32_t heads;
    int32_t sectorsPerTrack;
    const char *rootName; // the image name the caller shows
};
// The bytes of a blank disc of n sectors (n of at least 7).
Module1::ImageBlock blankImage(int64_t n);
// The ten New Disc Image commands, in menu order.
const std::vector<Geometry> &newDiscCommands();
// The image built at start-up: 640K, "NewDisc.adl".
const Geometry &startupDisc();
} // namespace BlankDisc
