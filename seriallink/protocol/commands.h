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
// A star command's output as it arrives in chunks, parted from the companion program's banners,
// which are never output: ReadyBanner anywhere ends the output (it and what follows are dropped);
// ErrorBanner followed by CR or LF + CR at the end of what has come says the command failed. A
// chunk's tail that may be the start of a banner split across two reads is held back until the
// next chunk tells.
class StarOutput
{
public:
    enum class End { More, Ready, Error };
    // Takes the next chunk; shown gets the output that can be shown now.
    End take(std::string_view chunk, std::string &shown);
    // The output stopped without a banner: what was held back was output after all.
    std::string flush();

private:
    std::string m_held;
};

// A BBC's line ends as the console shows and saves them: each one becomes CR LF, whatever order
// its two bytes come in (a real BBC sends LF CR) or when it is one of them alone. The two bytes of
// one line end may come in two chunks.
class LineEnds
{
public:
    std::string take(std::string_view chunk);

private:
    char m_open = 0; // the line end's byte just taken, while the other one may still follow
};

// The reply starts with EscError (ESC, 2).
bool startsWithEscError(std::string_view reply);

// The decimal number at the start of a reply (leading blanks skipped); none
// when the reply does not start with a digit or the number is absurdly long.
std::optional<int64_t> leadingNumber(std::string_view reply);

// Sectors per block from the reply to BufferSizeCmd; none when the reply has
// no number or asks for fewer than 1 or more than kMaxSectorsPerBlock sectors.
std::optional<int> sectorsPerBlock(std::string_view reply);

} // namespace Module7
