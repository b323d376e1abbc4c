#pragma once
// Module7 (serial link): the 16-bit CRC that guards every sector stream and block.

#include <cstdint>
#include <span>

namespace Module7
{

// Adds the byte b to the running CRC in place (polynomial 0x00AF, MSB first,
// no reflection, no final inversion). Start the running CRC at 0.
void ADFSCalcCrc(int32_t &crc, int32_t b);

// The CRC of a whole byte block, started from crc.
int32_t crcOf(std::span<const uint8_t> bytes, int32_t crc = 0);

} // namespace Module7
