/*
 * Formats trace text: hex dump lines of offset, byte values and shown characters, and the
 * length-prefixed records written to the trace file.
 */
#include "seriallink/protocol/tracefmt.h"

#include <algorithm>

namespace Module7
{

namespace
{

const char kHexDigits[] = "0123456789ABCDEF";

void appendHex(std::string &out, unsigned value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHexDigits[(value >> shift) & 0xF];
}

} // namespace

std::vector<std::string> hexDumpLines(std::string_view text, bool isTX)
{
    std::vector<std::string> lines;
    for (size_t offset = 0; offset < text.size(); offset += 16) {
        const std::string_view chunk = text.substr(offset, 16);
        std::string line = isTX ? "TX: " : "RX: ";
        // The offset is shown modulo 0x10000 in four hex digits.
        appendHex(line, static_cast<unsigned>(offset & 0xFFFF), 4);
        line += " : ";
        for (char c : chunk) {
            appendHex(line, static_cast<uint8_t>(c), 2);
            line += ' ';
        }
        // A short last line gets three spaces per missing byte, so its character column lines up
        // with full lines.
        line.append((16 - chunk.size()) * 3, ' ');
        line += ' ';
        for (char c : chunk) {
            // The top bit is dropped first, so 0xC1 shows as 'A'; control codes and DEL show as
            // '.'.
            const int low = static_cast<uint8_t>(c) & 0x7F;
            line += (low < 0x20 || low == 0x7F) ? '.' : static_cast<char>(low);
        }
        line += '\r';
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string traceLogRecords(std::string_view line)
{
    std::string out;
    // A do-while, so an empty entry still yields one record with a zero length byte; 600 bytes
    // give records of 255, 255 and 90.
    do {
        const size_t n = std::min<size_t>(line.size(), 255);
        out += static_cast<char>(n);
        out.append(line.substr(0, n));
        line.remove_prefix(n);
    } while (!line.empty());
    return out;
}

} // namespace Module7
