#pragma once
// Module7 (serial link): the texts of the trace: hex dump lines and trace file records.

#include <string>
#include <string_view>
#include <vector>

namespace Module7
{

// The hex dump of a text, 16 characters a line, each line ending with CR.
std::vector<std::string> hexDumpLines(std::string_view text, bool isTX);

// One trace entry as trace file records: a length byte and up to 255 bytes
// each. A longer entry is split over several records so that it is kept whole.
std::string traceLogRecords(std::string_view line);

} // namespace Module7
