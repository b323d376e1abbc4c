#pragma once
// The free space map in sectors 0 and 1, its check bytes, and the free space status line.

#include <cstdint>

namespace Module2
{
// Fills the free space list from the map in the image.
void GetFreeSpaceMap();
// Writes the free space list into the map and renews both check bytes.
void writeFreeSpaceMap();
} // namespace Module2

namespace Module3
{
// The check byte of the map sector at offset 0x000 or 0x100.
int32_t CalcCRC(int32_t offset);
// "<n> Bytes Free, <m> Bytes Used" through Module1::MsgBar.
void ShowFree();
} // namespace Module3

namespace FreeSpace
{
// The map holds at most 82 regions (end pointer 0xF6).
inline constexpr int kMapRegions = 82;
inline constexpr int32_t kEndPointer = 0x1FE;
inline constexpr int32_t kBootOption = 0x1FD;
inline constexpr int32_t kDiscSize = 0x0FC;
// The check byte of a map sector: an end-around-carry sum of its first 255 bytes.
uint8_t checkByte(const uint8_t *sector);
// The disc size in sectors, from the map.
int64_t discSectors();
// Total free sectors in the free space list.
int64_t freeSectors();
} // namespace FreeSpace
