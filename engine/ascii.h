#pragma once
// Letter case of catalogue text: catalogue names are bytes, so only "a" to "z" change; the
// locale's rules would change other bytes, and differently from one host to the next.

#include <string>

namespace Ascii
{
inline char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upper(std::string text)
{
    for (char &c : text)
        c = upper(c);
    return text;
}
} // namespace Ascii
