/*
 * Computes the 16-bit stream CRC a byte at a time; crcOf folds ADFSCalcCrc over a span.
 */
#include "seriallink/protocol/crc.h"

namespace Module7
{

void ADFSCalcCrc(int32_t &crc, int32_t b)
{
    // The byte enters the high eight bits; each of eight shifts folds in the polynomial when bit
    // 15 was set.
    uint32_t c = static_cast<uint32_t>(crc) ^ (static_cast<uint32_t>(b & 0xFF) << 8);
    for (int i = 0; i < 8; ++i)
        c = (c & 0x8000) ? (c << 1) ^ 0x00AF : c << 1;
    crc = static_cast<int32_t>(c & 0xFFFF);
}

int32_t crcOf(std::span<const uint8_t> bytes, int32_t crc)
{
    for (uint8_t b : bytes)
        ADFSCalcCrc(crc, b);
    return crc;
}

} // namespace Module7
