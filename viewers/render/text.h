#pragma once
// The plain text and hex dump views of a file, and reading a file's bytes from the open image.

#include "viewers/render/sink.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Render
{

// Window title of the file views; the entry's name follows it.
inline constexpr std::string_view kViewFileTitle = "View File - ";

// The bytes of a file of the open image: length bytes from sector * 256 on, cut where the
// image ends, so a damaged entry never reads past the image. The span is valid until the
// image is replaced.
std::span<const uint8_t> fileBytes(int64_t sector, int64_t length);

// The file as text: a CR ends a line, a LF is dropped, every other byte is one character.
void ShowText(Sink &sink, std::span<const uint8_t> file);

// The file as a hex dump of 16 bytes a line with offsets and a character column.
void ShowHex(Sink &sink, std::span<const uint8_t> file);

} // namespace Render
