/*
 * Writes an Outcome to a stream as its name, Done or Refused.
 */
#include "engine/outcome.h"

#include <ostream>

namespace Engine
{

std::ostream &operator<<(std::ostream &out, Outcome outcome)
{
    return out << (outcome == Outcome::Done ? "Done" : "Refused");
}

} // namespace Engine
