#pragma once
// Module7 (serial link): the commands sent to the companion program and the judging of its replies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Module7
{

inline constexpr char kCR = 13;
inline constexpr char kLF = 10;

// The five line speeds the companion program can be asked for.
bool isLineSpeed(int rate);

std::string speedCmd(int rate);
std::string bufferSizeCmd();
std::string starCmd(std::string_view command);
std::string readSectorsCmd(int drive, int64_t first, int64_t count);
std::string writeSectorsCmd(int drive, int64_t first, int64_t count);
std::string sectorCrcCmd(int drive, int64_t first, int64_t count);
std::string abortCmd();
std::string quitCmd();

// ReadyBanner alone, + CR, or + LF + CR, ignoring letter case. The console
// also takes each form without the banner's first character.
bool isReadyReply(std::string_view reply, bool alsoWithoutFirstChar = false);
// ErrorBanner + CR or + LF + CR (optionally without its first character); a
// bare ErrorBanner is not an error reply.
bool isErrorReply(std::string_view reply, bool alsoWithoutFirstChar = false);
// The reply starts with EscError (ESC, 2).
bool startsWithEscError(std::string_view reply);

// The decimal number at the start of a reply (leading blanks skipped); none
// when the reply does not start with a digit or the number is absurdly long.
std::optional<int64_t> leadingNumber(std::string_view reply);

// Sectors per block from the reply to BufferSizeCmd; none when the reply has
// no number or asks for fewer than 1 or more than kMaxSectorsPerBlock sectors.
std::optional<int> sectorsPerBlock(std::string_view reply);

} // namespace Module7
