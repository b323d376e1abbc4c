#pragma once
// The companion program's two banner lines; the simulated BBC of the tests answers with the same texts.

#include <string_view>

namespace Module7
{

// Sent by the companion program when it is ready for the next command.
inline constexpr std::string_view kReadyBanner = "Quorrel Ready 2.00 >";
// Sent by the companion program when a star command failed.
inline constexpr std::string_view kErrorBanner = "Quorrel Command Error !!!>";

static_assert(kReadyBanner.size() == 20);
static_assert(kErrorBanner.size() == 26);

} // namespace Module7
