#pragma once
// The BBC BASIC lister: a tokenised program back into the lines that LIST shows.

#include "viewers/render/sink.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Render
{

// The whole text of a view whose file is not a tokenised program.
inline constexpr std::string_view kNotBasic = "This does not appear to be a BASIC program";

// The keyword of a token &80 to &FF (empty for &8D and &CE).
std::string_view basicKeyword(uint8_t token);

// The program as one line per program line: the number right-aligned in five columns,
// a blank, the detokenised text and a CR. Lines are split at CR only, so a wrong
// length byte or bytes after the end marker never upset the listing.
void Show_Basic(Sink &sink, std::span<const uint8_t> file);

} // namespace Render
