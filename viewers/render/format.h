#pragma once
// Small text helpers that the renderers share: fixed-width hex, padded columns, shown characters.

#include <cstdint>
#include <string>
#include <string_view>

namespace Render
{

// Appends the low digits of value as that many upper-case hex digits.
inline void appendHex(std::string &s, uint32_t value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        s.push_back(kDigits[(value >> shift) & 15]);
}

// Appends text followed by blanks, cut or filled to exactly width characters.
inline void appendPadded(std::string &s, std::string_view text, size_t width)
{
    const size_t n = text.size() < width ? text.size() : width;
    s.append(text.substr(0, n));
    s.append(width - n, ' ');
}

// A byte in a character column: bit 7 cleared, control codes and DEL as a full stop.
inline char shownCharacter(uint8_t b)
{
    const int c = b & 0x7F;
    return (c < 0x20 || c == 0x7F) ? '.' : static_cast<char>(c);
}

} // namespace Render
