#pragma once
// Catalogue text as bytes. Letter case: catalogue names are bytes, so only "a" to "z" change; the
// locale's rules would change other bytes, and differently from one host to the next. Line ends: the
// BBC ends a line with CR alone, which a host text shows and saves as CR LF.

#include <string>
#include <string_view>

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

// The text with a LF put after every CR (one already there is kept: CR LF becomes CR LF LF).
inline std::string withLfAfterCr(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        out += c;
        if (c == '\r')
            out += '\n';
    }
    return out;
}
} // namespace Ascii
