#pragma once
// Module7 (serial link): byte primitives, commands and replies, the connection, sector reads and sends,
// and the trace sink. The pure parts (CRC, stream coding, reply judging) are in seriallink/protocol/.

#include "seriallink/protocol/commands.h"
#include "seriallink/protocol/crc.h"
#include "seriallink/protocol/sectorstream.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Module7
{

// Every wait of the link, in milliseconds; tests shorten them.
struct Timeouts {
    int32_t firstReplyByte = 10000;
    int32_t replyByte = 200; // silence that ends a reply
    int32_t streamByte = 30000;
    int32_t escapeByte = 2000;
    int32_t drain = 2000; // silence that ends a drain
    int32_t afterSpeedSwitch = 500;
};
extern Timeouts timeouts;

// Pacing of what is sent: after each character of a command below 19200 baud, and after
// each byte of a sector stream. These are what the far end needs, so they are not shortened.
inline constexpr int32_t kCharPaceMs = 10;
inline constexpr int32_t kStreamBytePaceMs = 1;

// Results of a block read.
inline constexpr int32_t kBlockDone = -1;
inline constexpr int32_t kBlockTimeout = 0; // also an abort
inline constexpr int32_t kBlockEscError = 1;
inline constexpr int32_t kBlockBadEscape = 3;
inline constexpr int32_t kBlockBadLength = 4;
inline constexpr int32_t kBlockBadCrc = 5;

// Lets events run for ms milliseconds; with -1 only what is pending.
void DoEvents(int32_t ms);

// The pauses between bytes sent a steady pace apart. Each pause ends at a deadline that moves on by
// the pace, so a pause that ends late (timers keep time to a millisecond or so) shortens the next one
// instead of adding up; lateness of more than a whole pace is dropped, never made up by a burst.
class Pace
{
public:
    explicit Pace(int32_t ms);
    // Lets events run until the next byte is due; ends early once stop answers true.
    void pause(const std::function<bool()> &stop);

private:
    std::chrono::steady_clock::duration m_pace;
    std::chrono::steady_clock::time_point m_due;
};

int32_t get_char(int32_t timeoutMs);
void Send_Char(const std::string &text);
void Swallow_Rubbish();

void Send_Cmd(const std::string &text);
bool Get_Response(std::string &reply, int32_t maxLength);
std::string ConnectBeeb();

int32_t Get_Sectors(std::vector<uint8_t> &data, int32_t &crc, int32_t count);
void Send_Sectors(const std::vector<uint8_t> &data, int32_t &crc, int32_t count);
int32_t ReceiveSectors(std::vector<uint8_t> &data, int32_t drive, int32_t first, int32_t count);

void ShowData(const std::string &text);
void DumpHex(const std::string &text, bool isTX);
// Closes the trace file, if one is open; a close that fails (what was written is lost) is reported.
void closeTraceFile();

} // namespace Module7
