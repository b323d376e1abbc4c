/*
 * Moves the free space map between the image and the Module1 lists: sector 0 holds each region's
 * start, sector 1 holds its length, three bytes each, and the byte at kEndPointer holds three
 * times the region count. GetFreeSpaceMap must run before freeSectors or ShowFree, which read only
 * the lists.
 */
#include "engine/freespace.h"

#include "engine/image.h"

#include <string>

namespace Module2
{

void GetFreeSpaceMap()
{
    // Each region takes three bytes, so the pointer divided by three is the count.
    int num = Module1::GetByte(FreeSpace::kEndPointer, 0xFF) / 3;
    if (num > FreeSpace::kMapRegions) {
        // The end pointer is one byte and can claim up to 85 regions; the map has room for 82.
        Module1::showMessage("The free space map lists more regions than it can hold: only the first " +
                             std::to_string(FreeSpace::kMapRegions) + " are used");
        num = FreeSpace::kMapRegions;
    }
    for (int i = 0; i < num; ++i) {
        Module1::FreeSpaceMap[i] = static_cast<int32_t>(Module1::readLE(3 * i, 3));
        Module1::FreeSpaceLen[i] = static_cast<int32_t>(Module1::readLE(0x100 + 3 * i, 3));
    }
    Module1::FreeSpaceNum = num;
}

void writeFreeSpaceMap()
{
    const int num = Module1::FreeSpaceNum;
    Module1::putByte(FreeSpace::kEndPointer, static_cast<uint8_t>(3 * num));
    for (int i = 0; i < num; ++i) {
        Module1::writeLE(3 * i, 3, static_cast<uint32_t>(Module1::FreeSpaceMap[i]));
        Module1::writeLE(0x100 + 3 * i, 3, static_cast<uint32_t>(Module1::FreeSpaceLen[i]));
    }
    // The check bytes are written last, since each sums the first 255 bytes of its sector as just
    // written.
    Module1::putByte(0x0FF, static_cast<uint8_t>(Module3::CalcCRC(0x000)));
    Module1::putByte(0x1FF, static_cast<uint8_t>(Module3::CalcCRC(0x100)));
}

} // namespace Module2

namespace Module3
{

int32_t CalcCRC(int32_t offset)
{
    uint8_t sector[256] = {};
    // Byte 255, the check byte itself, is left out of the sum.
    for (int k = 0; k < 255; ++k)
        sector[k] = static_cast<uint8_t>(Module1::GetByte(offset + k, 0xFF));
    return FreeSpace::checkByte(sector);
}

void ShowFree()
{
    const int64_t free = FreeSpace::freeSectors();
    const int64_t size = FreeSpace::discSectors();
    Module1::MsgBar(std::to_string(free * 256) + " Bytes Free, " + std::to_string((size - free) * 256) +
                        " Bytes Used",
                    false);
}

} // namespace Module3

namespace FreeSpace
{

uint8_t checkByte(const uint8_t *sector)
{
    int sum = 255;
    int carry = 0;
    // Bytes are added from 254 down, with each carry going into the next sum: with only byte 254
    // set to 1, 255+1 gives 0 with carry 1, byte 253 then gives 1, and the result is 1.
    for (int k = 254; k >= 0; --k) {
        sum = sum + sector[k] + carry;
        carry = sum / 256;
        sum = sum % 256;
    }
    return static_cast<uint8_t>(sum);
}

int64_t discSectors()
{
    return Module1::readLE(kDiscSize, 3);
}

int64_t freeSectors()
{
    int64_t free = 0;
    for (int i = 0; i < Module1::FreeSpaceNum; ++i)
        free += Module1::FreeSpaceLen[i];
    return free;
}

} // namespace FreeSpace
