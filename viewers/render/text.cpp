/*
 * Reads a file's bytes from the open disc image and renders them as plain text or a hex dump. Each
 * line goes to the sink ending in CR. fileBytes clips the span to the image, and both renderers
 * take any span as given.
 */
#include "viewers/render/text.h"

#include "engine/image.h"
#include "viewers/render/format.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Render
{

std::span<const uint8_t> fileBytes(int64_t sector, int64_t length)
{
    const auto size = static_cast<int64_t>(Module1::DiscImg.size());
    const int64_t start = sector * Module1::kSectorSize;
    if (sector < 0 || length <= 0 || start >= size)
        return {};
    // Clipped to what remains of the image: for a 1000-byte image, sector 3 starts at 768, so a
    // length of 500 yields 232 bytes.
    const int64_t n = std::min(length, size - start);
    return std::span<const uint8_t>(Module1::DiscImg)
        .subspan(static_cast<size_t>(start), static_cast<size_t>(n));
}

void ShowText(Sink &sink, std::span<const uint8_t> file)
{
    std::string line;
    for (uint8_t b : file) {
        if (b == 10)
            continue;
        line.push_back(static_cast<char>(b));
        if (b == 13) {
            sink.ShowData(line);
            line.clear();
        }
    }
    // A last line with no CR is still shown, and no CR is added to it.
    if (!line.empty())
        sink.ShowData(line);
}

void ShowHex(Sink &sink, std::span<const uint8_t> file)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // offset, " : ", 16 fields of three, a blank, up to 16 characters, CR
    char line[6 + 3 + 48 + 1 + 16 + 1];
    for (size_t offset = 0; offset < file.size(); offset += 16) {
        const size_t n = std::min<size_t>(16, file.size() - offset);
        // Six hex digits, shifting from 20 down to 0, so offsets past &FFFFFF show only their low
        // 24 bits.
        for (int i = 0; i < 6; ++i)
            line[i] = kDigits[(offset >> (20 - 4 * i)) & 15];
        std::memcpy(line + 6, " : ", 3);
        char *field = line + 9;
        // The character column starts at 58 on every line, even a short last one, because blank
        // fields fill positions 9–56.
        char *shown = line + 58;
        for (size_t i = 0; i < 16; ++i, field += 3) {
            if (i < n) {
                const uint8_t b = file[offset + i];
                field[0] = kDigits[b >> 4];
                field[1] = kDigits[b & 15];
                field[2] = ' ';
                *shown++ = shownCharacter(b);
            } else {
                std::memcpy(field, "   ", 3);
            }
        }
        line[57] = ' ';
        *shown++ = '\r';
        // The length covers only what was written: 5 bytes give 58 + 5 + 1 = 64 characters.
        sink.ShowData(std::string_view(line, static_cast<size_t>(shown - line)));
    }
}

} // namespace Render
