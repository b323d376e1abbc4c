/*
 * Makes blank old-map disc images. NewDisc swaps the loaded image for one built by blankImage,
 * then rereads the free space map from the new image's bytes. The geometry table supplies the
 * tracks, heads and sectors per track that callers pass in.
 */
#include "engine/blank.h"

#include "engine/freespace.h"
#include "engine/image.h"

namespace Module3
{

void NewDisc(int32_t tracks, int32_t heads, int32_t sectorsPerTrack)
{
    // Cleared first, as a freshly made blank disc carries no edits.
    Module1::gDirty = false;
    Module1::setBusy(true);
    const int64_t n = int64_t{tracks} * heads * sectorsPerTrack;
    // Release the old image before the new one is allocated.
    Module1::replaceImage({});
    Module1::replaceImage(BlankDisc::blankImage(n));
    Module2::GetFreeSpaceMap();
    Module1::setBusy(false);
}

} // namespace Module3

namespace BlankDisc
{

Module1::ImageBlock blankImage(int64_t n)
{
    // Zeroed once, in the fill that first touches the block's pages; then the map and root are set.
    Module1::ImageBlock block(static_cast<size_t>(n * Module1::kSectorSize));
    // Writes value little-endian in the given number of bytes and skips any byte past the block's
    // end. For example, n = 2560 puts n - 7 = 2553 at 0x100 as F9 09 00.
    const auto put = [&block](size_t offset, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            if (offset + i < block.size())
                block[offset + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
    };
    put(0x000, 7, 3);
    put(0x0FC, static_cast<uint32_t>(n), 3);
    put(0x100, static_cast<uint32_t>(n - 7), 3);
    put(0x1FE, 3, 1);
    // The root block starts at 0x200. Its sequence byte and the copy (0x200, 0x6FA) start at 1.
    // "Hugo" and its copy go at 0x201 and 0x6FB. The own name and the title (0x6CC, 0x6D9) are "$"
    // followed by CR.
    put(0x200, 1, 1);
    put(0x6FA, 1, 1);
    for (size_t i = 0; i < 4; ++i) {
        put(0x201 + i, static_cast<uint8_t>("Hugo"[i]), 1);
        put(0x6FB + i, static_cast<uint8_t>("Hugo"[i]), 1);
    }
    put(0x6CC, '$', 1);
    put(0x6CD, 0x0D, 1);
    put(0x6D9, '$', 1);
    put(0x6DA, 0x0D, 1);
    // The check bytes are set last, each over a 256-byte map sector whose other bytes are already
    // in place.
    if (block.size() >= 0x200) {
        block[0x0FF] = FreeSpace::checkByte(block.data());
        block[0x1FF] = FreeSpace::checkByte(block.data() + 0x100);
    }
    return block;
}

const std::vector<Geometry> &newDiscCommands()
{
    static const std::vector<Geometry> table = {
        {"NewDiscImageTrackDSD640Kadl", "80 Track DSD (640K .adl)", 160, 1, 16, "NewDisc.adl"},
        {"NewDiscImageTrackSSD320Kadf", "80 Track SSD (320K .adf)", 80, 1, 16, "NewDisc.adf"},
        {"NewDiscImageTrackSSD160Kadf", "40 Track SSD (160K .adf)", 40, 1, 16, "NewDisc.adf"},
        {"NewDiscImage1MBHardDisc", "1MB Hard Disc", 32, 4, 33, "NewDisc.dat"},
        {"NewDiscImage2MBHardDisc", "2MB Hard Disc", 64, 4, 33, "NewDisc.dat"},
        {"NewDiscImage4MBHardDisc", "4MB Hard Disc", 128, 4, 33, "NewDisc.dat"},
        {"NewDiscImage8MBHardDisc", "8MB Hard Disc", 256, 4, 33, "NewDisc.dat"},
        {"NewDiscImage16MBHardDisc", "16MB Hard Disc", 512, 4, 33, "NewDisc.dat"},
        {"NewDiscImage32MBHardDisc", "32MB Hard Disc", 1024, 4, 33, "NewDisc.dat"},
        {"NewDiscImage64MBHardDisc", "64MB Hard Disc", 2048, 4, 33, "NewDisc.dat"},
    };
    return table;
}

const Geometry &startupDisc()
{
    static const Geometry disc{"", "", 160, 1, 16, "NewDisc.adl"};
    return disc;
}

} // namespace BlankDisc
