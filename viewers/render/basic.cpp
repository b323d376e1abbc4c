#include "viewers/render/basic.h"

#include "viewers/render/format.h"

#include <array>
#include <string>

namespace
{

// clang-format off
constexpr std::array<std::string_view, 128> kKeywords = {
    /* 80 */ "AND", "DIV", "EOR", "MOD", "OR", "ERROR", "LINE", "OFF",
             "STEP", "SPC", "TAB(", "ELSE", "THEN", "", "OPENIN", "PTR",
    /* 90 */ "PAGE", "TIME", "LOMEM", "HIMEM", "ABS", "ACS", "ADVAL", "ASC",
             "ASN", "ATN", "BGET", "COS", "COUNT", "DEG", "ERL", "ERR",
    /* A0 */ "EVAL", "EXP", "EXT", "FALSE", "FN", "GET", "INKEY", "INSTR(",
             "INT", "LEN", "LN", "LOG", "NOT", "OPENUP", "OPENOUT", "PI",
    /* B0 */ "POINT(", "POS", "RAD", "RND", "SGN", "SIN", "SQR", "TAN",
             "TO", "TRUE", "USR", "VAL", "VPOS", "CHR$", "GET$", "INKEY$",
    /* C0 */ "LEFT$(", "MID$(", "RIGHT$(", "STR$", "STRING$(", "EOF", "AUTO", "DELETE",
             "LOAD", "LIST", "NEW", "OLD", "RENUMBER", "SAVE", "", "PTR",
    /* D0 */ "PAGE", "TIME", "LOMEM", "HIMEM", "SOUND", "BPUT", "CALL", "CHAIN",
             "CLEAR", "CLOSE", "CLG", "CLS", "DATA", "DEF", "DIM", "DRAW",
    /* E0 */ "END", "ENDPROC", "ENVELOPE", "FOR", "GOSUB", "GOTO", "GCOL", "IF",
             "INPUT", "LET", "LOCAL", "MODE", "MOVE", "NEXT", "ON", "VDU",
    /* F0 */ "PLOT", "PRINT", "PROC", "READ", "REM", "REPEAT", "REPORT", "RESTORE",
             "RETURN", "RUN", "STOP", "COLOUR", "TRACE", "UNTIL", "WIDTH", "OSCLI",
};
// clang-format on

constexpr uint8_t kLineNumberToken = 0x8D;
constexpr uint8_t kEndMarker = 0xFF;

// An in-line line number (after token &8D) the way BASIC itself decodes it: the first byte
// carries the top two bits of both halves, which covers line numbers from 16384 up as well.
uint32_t inlineLineNumber(uint8_t b1, uint8_t b2, uint8_t b3)
{
    const uint32_t low = ((b1 << 2) & 0xC0) ^ b2;
    const uint32_t high = ((b1 << 4) & 0xFF) ^ b3;
    return high * 256 + low;
}

void appendNumber(std::string &s, uint32_t n, size_t width = 0)
{
    const std::string digits = std::to_string(n);
    if (digits.size() < width)
        s.append(width - digits.size(), ' ');
    s += digits;
}

} // namespace

namespace Render
{

std::string_view basicKeyword(uint8_t token)
{
    return token >= 0x80 ? kKeywords[token - 0x80] : std::string_view{};
}

void Show_Basic(Sink &sink, std::span<const uint8_t> file)
{
    const size_t length = file.size();
    if (length == 0 || file[0] != 13) {
        sink.ShowData(kNotBasic);
        return;
    }
    std::string line;
    size_t p = 1;
    while (p + 1 < length && file[p] != kEndMarker) {
        line.clear();
        appendNumber(line, file[p] * 256u + file[p + 1], 5);
        line.push_back(' ');
        bool quoted = false;
        bool ended = false;
        size_t q = p + 3; // the length byte at p + 2 is not trusted
        while (q < length) {
            const uint8_t c = file[q++];
            if (c == '"')
                quoted = !quoted;
            if (c == 13) {
                ended = true;
                break;
            }
            if (c < 0x20) {
                line += " [0x";
                appendHex(line, c, 2);
                line += "] ";
            } else if (c >= 0x80 && !quoted) {
                line += kKeywords[c - 0x80];
                if (c == kLineNumberToken) {
                    if (q + 3 > length)
                        break;
                    appendNumber(line, inlineLineNumber(file[q], file[q + 1], file[q + 2]));
                    q += 3;
                }
            } else {
                line.push_back(static_cast<char>(c));
            }
        }
        // A line cut off by the end of the file is not shown, and the listing ends.
        if (!ended)
            return;
        line.push_back('\r');
        sink.ShowData(line);
        p = q;
    }
}

} // namespace Render
