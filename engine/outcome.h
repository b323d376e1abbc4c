#pragma once
// What an engine action that can refuse did. Every such action returns one: it cannot be dropped
// unread, and since it does not turn into a bool, no caller can read it backwards.

#include <iosfwd>

namespace Engine
{
enum class [[nodiscard]] Outcome{
    Done,    // it acted (or, where its comment says so, found nothing to do)
    Refused, // it refused or failed, after its message or with its reason
};
// "Done" or "Refused", for test output and traces.
std::ostream &operator<<(std::ostream &out, Outcome outcome);
} // namespace Engine
