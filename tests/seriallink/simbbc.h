#pragma once
// A simulated BBC Micro running the companion program, on the master side of a pseudo-terminal.
// It has its own stream coder and CRC, a small disc model, speed checks and fault switches.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sim
{

// The simulated BBC's own CRC and stream coding, written apart from the program's.
uint16_t crc16(const std::vector<uint8_t> &bytes, uint16_t crc = 0);
std::vector<uint8_t> encode(const std::vector<uint8_t> &data);
// Decodes a whole stream; false when it is malformed or does not end with EscEnd.
bool decode(const std::vector<uint8_t> &stream, std::vector<uint8_t> &data);

struct Faults {
    bool silent = false;             // answers nothing at all
    bool partialStream = false;      // stops half way through a sector stream
    bool wrongCrc = false;           // the CRC line is off by one
    bool crcWithoutNumber = false;   // the CRC line carries no number
    bool escError = false;           // the disc access fails: EscError
    bool unknownEscape = false;      // ESC 7 in the middle of the stream
    int noiseBytes = 0;              // extra data bytes just before EscEnd
    bool shortStream = false;        // the stream lacks its last data byte
    bool splitReplies = false;       // every reply goes out in two writes, 60 ms apart
    std::string bannerEnding = "\r"; // what follows ReadyBanner
    int bannerCase = 0;              // 0 as it is, 1 upper case, 2 lower case
    int bufferSize = 4096;           // the reply to BufferSizeCmd

    // Some command goes unanswered: the program waits for a reply until its time-out.
    bool fallsSilent() const { return silent || partialStream; }
};

// Faults of the transfer commands. Each count strikes that many times and then clears itself,
// so that the program's retries can succeed. The read of the free space map (sectors 0 and 1)
// is spared the counted faults, so that they strike the blocks of a transfer.
struct TransferFaults {
    std::set<int64_t> badSectors;     // reading or writing any of these fails with EscError
    int silentReads = 0;              // block reads (A) left unanswered
    int wrongCrcReads = 0;            // block reads whose CRC line is off by one
    int noiseReads = 0;               // block reads with stray data bytes before EscEnd
    int silentCrcRequests = 0;        // CRC requests (c) left unanswered
    int crcRequestsWithoutDigits = 0; // CRC requests answered with a line without a number
    int silentWrites = 0;             // write requests (a) that get no ReadyBanner
    int lostStreamEnds = 0;           // written streams whose EscEnd the BBC misses: it reads on
    int lostWriteCrcs = 0;            // written streams stored but not answered
    int wrongWriteCrcs = 0;           // written streams answered with a CRC off by one

    // Some command goes unanswered: the program waits for a reply until its time-out.
    bool fallsSilent() const
    {
        return silentReads > 0 || silentCrcRequests > 0 || silentWrites > 0 || lostStreamEnds > 0 ||
               lostWriteCrcs > 0;
    }
};

// What a star command does on the simulated BBC (the console's commands).
struct StarReply {
    std::string output;    // what the command prints, before ReadyBanner + CR
    bool fails = false;    // answers ErrorBanner + CR instead, and the error text once it is echoed
    std::string errorText; // sent back for the echo of ErrorBanner
    size_t pauseAfter = 0; // if not 0: a pause of 300 ms after this many bytes of output + banner
    bool holdAtPause = false; // the pause lasts until release() instead
    std::string before;    // sent ahead of the output (for protocol text in the wrong place)
    bool endless = false;  // prints output over and over, never the banner, until the program sends anything
};

struct ReceivedByte {
    uint8_t byte;
    int speed;                                // the line speed of the port when the byte was written
    std::chrono::steady_clock::time_point at; // when it was written
    int64_t writeSize;                        // bytes in the write that carried it
};

class SimBbc
{
public:
    SimBbc();
    ~SimBbc();
    SimBbc(const SimBbc &) = delete;
    SimBbc &operator=(const SimBbc &) = delete;

    std::string slavePath() const { return m_slavePath; }

    void setFaults(const Faults &faults);
    void setDisc(int drive, std::vector<uint8_t> image);
    std::vector<uint8_t> disc(int drive);

    // The speed the BBC listens and answers at (1200 until a speed command).
    int bbcSpeed();
    void setBbcSpeed(int rate);
    // The line speed the program's side of the pseudo-terminal is set to now.
    int portSpeed() const;

    std::vector<ReceivedByte> received();
    // Bytes the program's port has reported written (noteWritten), read by the BBC or not.
    int64_t notedBytes();
    // Commands understood, as their bytes (CRs included).
    std::vector<std::string> commands();
    // Bytes that came at a speed other than the BBC's, and so were garbage to it.
    int garbled();
    // The program's port wrote count bytes while the line ran at speed (its termios speed
    // at that moment); the bytes are judged at that speed when they are read.
    void noteWritten(int64_t count, int speed);
    // Writes bytes to the line as they are.
    void sendRaw(const std::string &bytes);
    // Star commands with their own replies, by the command text after its asterisks (for example
    // "CAT"); any other star command answers ReadyBanner alone.
    void setStarReply(const std::string &command, const StarReply &reply);
    // Waits until the BBC has dealt with n commands; false after the time-out.
    bool waitForCommands(size_t n, std::chrono::milliseconds timeout);

    // The transfers' side: fault switches, the line rate, and the bytes the BBC sent.
    void setTransferFaults(const TransferFaults &faults);
    // Both directions of the line take the time their bytes need at this rate (0: no delay).
    void setLineRate(int baud);
    int64_t sentBytes();

    // Holds back the answer to the first block read that starts at or after sector `from` until
    // release(), so that a test acts while a transfer is certainly under way.
    void holdReadFrom(int64_t from);
    // An answer (a block read's, or a star reply's pause) is being held back.
    bool holding();
    // Lets a held answer go, and drops a hold not yet reached.
    void release();

private:
    void run();
    struct Written {
        int speed;
        std::chrono::steady_clock::time_point at;
        int64_t writeSize;
    };
    // The note of the next byte written, waiting briefly for it.
    Written nextWritten();
    void onByte(uint8_t b, const Written &written);
    void onCommand(const std::string &cmd);
    // Sends a reply; its first `paced` bytes (a sector stream, a command's output) may leave a few
    // at a time at the line rate, the rest leaves in one write.
    void reply(const std::string &bytes, size_t paced = 0);
    // Waits for release() (or the end of the simulator).
    void holdUntilReleased();
    void sendBanner();
    void readSectors(int drive, int64_t first, int64_t count);
    // The transfer commands' parts of the BBC; each answers true when it dealt with the command.
    bool transferStarCommand(const std::string &cmd);
    bool transferReadFaults(int drive, int64_t first, int64_t count, Faults &faults);
    bool transferCrcFaults(int drive, int64_t first, int64_t count);
    bool transferWriteRefused();
    void storeWrittenStream(const std::vector<uint8_t> &stream, const std::vector<uint8_t> &data);
    bool hitsBadSector(int64_t first, int64_t count);
    void waitForLine();
    // The console's exchanges: a star command with a reply of its own (false for any other), and
    // the echo of ErrorBanner that asks for the error text.
    bool starCommand(const std::string &cmd);
    void takeErrorEcho(uint8_t b, std::string &done);
    // An endless command's output, about as fast as a real line carries it, until a byte comes from
    // the program (its abort), which is left for the reader.
    void printUntilInput(const std::string &output);
    void sendErrorText();
    std::vector<uint8_t> sectors(int drive, int64_t first, int64_t count, bool &ok);

    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::thread m_thread;
    bool m_stop = false;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Faults m_faults;
    std::map<int, std::vector<uint8_t>> m_discs;
    int m_bbcSpeed = 1200;
    // The notes of the bytes written, by their place in the whole traffic: a note that comes after its
    // byte was read is dropped, and never given to a later byte.
    std::deque<Written> m_writeSpeeds;
    int64_t m_firstNoted = 0; // the place of m_writeSpeeds.front()
    int64_t m_nextRead = 0;   // the place of the byte being read, or of the next
    std::vector<ReceivedByte> m_received;
    std::vector<std::string> m_commands;
    int m_garbled = 0;
    std::map<std::string, StarReply> m_starReplies;
    bool m_echoAwaited = false;
    std::string m_echo;
    std::string m_errorText;

    // Where the stream being received stands in its escapes.
    enum class StreamEscape { Data, Code, RunCount, RunValue };
    static StreamEscape nextEscapeState(StreamEscape state, uint8_t b);

    // The command being read, and a write request's stream being received.
    std::string m_line;
    bool m_inStream = false;
    std::vector<uint8_t> m_stream;
    StreamEscape m_streamEscape = StreamEscape::Data;
    int m_writeDrive = 0;
    int64_t m_writeFirst = 0;
    int64_t m_writeCount = 0;

    TransferFaults m_transferFaults;
    int m_mountedDrive = 0;
    int m_lineRate = 0;
    // When the last byte from the program has fully arrived, at the line rate.
    std::chrono::steady_clock::time_point m_lineIdle{};
    int64_t m_sentBytes = 0;
    std::optional<int64_t> m_holdFrom;
    bool m_holding = false;
    bool m_released = false;
};

} // namespace sim
