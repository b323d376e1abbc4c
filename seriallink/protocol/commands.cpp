/*
 * Builds the command strings sent to the companion program and judges what it sends back. The
 * block, speed, star and other commands are pure string builders. The banner tests accept a reply
 * only when its whole length matches a banner plus one allowed ending. StarOutput and LineEnds
 * keep a little state between calls (a held tail, or one open line-end byte), so each must see its
 * chunks in arrival order. The reply parsers turn a leading decimal number into a
 * sectors-per-block count.
 */
#include "seriallink/protocol/commands.h"

#include "seriallink/protocol/banners.h"
#include "seriallink/protocol/sectorstream.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace Module7
{

namespace
{

// Each block command is its letter, then drive, first sector and count in decimal, each ended by
// CR; for example 'A', 0, 10, 4 gives "A0\r10\r4\r".
std::string blockCmd(char letter, int drive, int64_t first, int64_t count)
{
    std::string cmd(1, letter);
    cmd += std::to_string(drive) + kCR + std::to_string(first) + kCR + std::to_string(count) + kCR;
    return cmd;
}

// tolower gets each byte as unsigned char, so bytes above 127 are never passed as negative values;
// texts of different lengths never match.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The reply equals banner followed by one of the given endings.
bool matchesBanner(std::string_view reply, std::string_view banner,
                   std::initializer_list<std::string_view> endings)
{
    // The reply must be exactly the banner's length plus the ending's, for example 20 + 1 for the
    // ready banner with CR; the banner part ignores case, the ending must match exactly.
    for (std::string_view end : endings) {
        if (reply.size() == banner.size() + end.size() &&
            equalsNoCase(reply.substr(0, banner.size()), banner) && reply.substr(banner.size()) == end)
            return true;
    }
    return false;
}

} // namespace

bool isLineSpeed(int rate)
{
    return rate == 19200 || rate == 9600 || rate == 4800 || rate == 2400 || rate == 1200;
}

// The command starts with a space; 9600 gives " S9600\r".
std::string speedCmd(int rate)
{
    return " S" + std::to_string(rate) + kCR;
}

std::string bufferSizeCmd()
{
    return std::string("B") + kCR;
}

std::string starCmd(std::string_view command)
{
    std::string cmd(1, '*');
    cmd.append(command).push_back(kCR);
    return cmd;
}

std::string readSectorsCmd(int drive, int64_t first, int64_t count)
{
    return blockCmd('A', drive, first, count);
}

std::string writeSectorsCmd(int drive, int64_t first, int64_t count)
{
    return blockCmd('a', drive, first, count);
}

std::string sectorCrcCmd(int drive, int64_t first, int64_t count)
{
    return blockCmd('c', drive, first, count);
}

// Two bytes, ESC then EscError, with no CR: the same pair startsWithEscError looks for.
std::string abortCmd()
{
    return {static_cast<char>(kEsc), static_cast<char>(kEscError)};
}

std::string quitCmd()
{
    return "Q";
}

// The empty ending is listed, so a bare ready banner counts; the shortened form is the banner from
// its second character on, 19 characters.
bool isReadyReply(std::string_view reply, bool alsoWithoutFirstChar)
{
    const std::initializer_list<std::string_view> endings = {"", "\r", "\n\r"};
    return matchesBanner(reply, kReadyBanner, endings) ||
           (alsoWithoutFirstChar && matchesBanner(reply, kReadyBanner.substr(1), endings));
}

bool isErrorReply(std::string_view reply, bool alsoWithoutFirstChar)
{
    const std::initializer_list<std::string_view> endings = {"\r", "\n\r"};
    return matchesBanner(reply, kErrorBanner, endings) ||
           (alsoWithoutFirstChar && matchesBanner(reply, kErrorBanner.substr(1), endings));
}

namespace
{

// Where needle stands in text, ignoring letter case; npos when it does not.
size_t findNoCase(std::string_view text, std::string_view needle)
{
    if (needle.size() > text.size())
        return std::string_view::npos;
    // Tries each start in turn, so the first match wins.
    for (size_t at = 0; at + needle.size() <= text.size(); ++at)
        if (equalsNoCase(text.substr(at, needle.size()), needle))
            return at;
    return std::string_view::npos;
}

bool startsWithNoCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && equalsNoCase(text.substr(0, start.size()), start);
}

} // namespace

// The tail held from the last call goes before the new chunk, so a banner split across two chunks
// is found. The ready banner is searched anywhere, its first occurrence ending the output; the
// error forms count only at the very end of what has come.
StarOutput::End StarOutput::take(std::string_view chunk, std::string &shown)
{
    std::string pending = std::exchange(m_held, {});
    pending += chunk;
    shown.clear();
    if (const size_t at = findNoCase(pending, kReadyBanner); at != std::string_view::npos) {
        shown = pending.substr(0, at);
        return End::Ready;
    }
    // The LF CR form is the longer of the two, so its length less one bounds the tail that can be
    // held.
    const std::string errorCR = std::string(kErrorBanner) + kCR;
    const std::string errorLFCR = std::string(kErrorBanner) + kLF + kCR;
    for (const std::string &error : {errorCR, errorLFCR}) {
        const std::string_view text(pending);
        if (text.size() >= error.size() && equalsNoCase(text.substr(text.size() - error.size()), error)) {
            shown = pending.substr(0, pending.size() - error.size());
            return End::Error;
        }
    }
    // The longest tail that a banner could go on from.
    size_t held = std::min(pending.size(), errorLFCR.size() - 1);
    // Counts down from the longest tail, so the longest one that could still start a banner is
    // kept; a pending text ending in "quo" holds those 3 bytes back and shows the rest.
    for (; held > 0; --held) {
        const std::string_view tail = std::string_view(pending).substr(pending.size() - held);
        if (startsWithNoCase(kReadyBanner, tail) || startsWithNoCase(errorLFCR, tail) ||
            startsWithNoCase(errorCR, tail))
            break;
    }
    // Held bytes are never shown in this call; the next take or flush releases them.
    m_held = pending.substr(pending.size() - held);
    shown = pending.substr(0, pending.size() - held);
    return End::More;
}

std::string StarOutput::flush()
{
    return std::exchange(m_held, {});
}

// For "A\n\rB": A goes out, LF opens a line end and emits CR LF, CR differs from the open byte so
// it only closes it, B goes out, giving "A\r\nB". Two LFs in a row give two line ends, since the
// second equals the open byte. m_open survives between calls, so a pair split over chunks still
// yields one line end.
std::string LineEnds::take(std::string_view chunk)
{
    std::string out;
    out.reserve(chunk.size() + chunk.size() / 16);
    for (const char c : chunk) {
        if (c != kCR && c != kLF) {
            m_open = 0;
            out += c;
        } else if (m_open != 0 && c != m_open) {
            m_open = 0; // the second byte of the pair
        } else {
            m_open = c;
            out += kCR;
            out += kLF;
        }
    }
    return out;
}

bool startsWithEscError(std::string_view reply)
{
    return reply.size() >= 2 && static_cast<uint8_t>(reply[0]) == kEsc &&
           static_cast<uint8_t>(reply[1]) == kEscError;
}

// Only blanks and tabs are skipped and no sign is accepted; " 1024\r" gives 1024.
std::optional<int64_t> leadingNumber(std::string_view reply)
{
    size_t i = 0;
    while (i < reply.size() && (reply[i] == ' ' || reply[i] == '\t'))
        ++i;
    int64_t value = 0;
    size_t digits = 0;
    for (; i < reply.size() && std::isdigit(static_cast<unsigned char>(reply[i])); ++i, ++digits) {
        // A 16th digit gives none, so the value never overflows int64.
        if (digits == 15)
            return std::nullopt;
        value = value * 10 + (reply[i] - '0');
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

std::optional<int> sectorsPerBlock(std::string_view reply)
{
    const std::optional<int64_t> bytes = leadingNumber(reply);
    if (!bytes)
        return std::nullopt;
    // The byte count is divided down with truncation: "1024" gives 4, "255" gives 0 and so none,
    // "65536" gives 256, "65792" gives 257 and so none.
    const int64_t sectors = *bytes / kSectorBytes;
    if (sectors < 1 || sectors > kMaxSectorsPerBlock)
        return std::nullopt;
    return static_cast<int>(sectors);
}

} // namespace Module7
