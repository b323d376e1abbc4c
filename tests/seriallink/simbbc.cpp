/*
 * Simulates the BBC end of a serial link on the master side of a pseudo-terminal, for tests of a
 * program that opens the slave side. A thread started by the constructor polls the master and
 * pairs each byte with the speed note the program supplied through noteWritten. It then feeds the
 * byte to onByte, which assembles commands or a write stream; onCommand answers through reply,
 * which garbles, splits or paces the output. One mutex guards all state shared with the test
 * thread, and reply and its helpers take it themselves, so they must be called without it. Fault
 * switches shape the answers: Faults are copied per command, and counted TransferFaults are used
 * up as they strike; a condition variable wakes waiters on commands, notes, release and stop.
 */
#include "simbbc.h"

#include "seriallink/protocol/banners.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace sim
{

namespace
{

// Builds on first use a 256-entry table for a most-significant-bit-first CRC-16: entry i is i
// placed in the high byte and shifted eight times, XORing the fixed polynomial whenever the top
// bit falls out; a function-local static is initialised only once even if both threads reach it.
const std::array<uint16_t, 256> &crcTable()
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i << 8;
            for (int k = 0; k < 8; ++k)
                c = (c & 0x8000u) ? ((c << 1) ^ 0xAFu) : (c << 1);
            t[i] = static_cast<uint16_t>(c);
        }
        return t;
    }();
    return table;
}

// Maps a termios speed constant back to its baud number; anything outside 1200 to 38400 gives -1.
int speedOf(speed_t s)
{
    switch (s) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    default:
        return -1;
    }
}

// Works on its own copy of the string; any mode other than 1 or 2 returns it unchanged.
std::string applyCase(std::string s, int mode)
{
    for (char &c : s) {
        if (mode == 1)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (mode == 2)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

std::string asText(const std::vector<uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The numbers of a block command: letter, drive CR first CR count CR.
bool blockNumbers(const std::string &cmd, int &drive, int64_t &first, int64_t &count)
{
    // Skips the command letter at index 0 and reads each CR-terminated field; an empty or
    // non-digit field rejects the command. Example: "A0\r2\r16\r" gives drive 0, first 2, count
    // 16.
    std::vector<int64_t> values;
    size_t start = 1;
    for (size_t cr = cmd.find('\r', start); cr != std::string::npos; cr = cmd.find('\r', start)) {
        const std::string digits = cmd.substr(start, cr - start);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ::isdigit))
            return false;
        values.push_back(std::stoll(digits));
        start = cr + 1;
    }
    // Exactly three fields are needed; with fewer, onCommand matches no branch and the command
    // goes unanswered.
    if (values.size() != 3)
        return false;
    drive = static_cast<int>(values[0]);
    first = values[1];
    count = values[2];
    return true;
}

} // namespace

// Runs the table over each byte, high byte first; passing a previous result as crc continues a CRC
// over more bytes.
uint16_t crc16(const std::vector<uint8_t> &bytes, uint16_t crc)
{
    for (uint8_t b : bytes)
        crc = static_cast<uint16_t>((crc << 8) ^ crcTable()[((crc >> 8) ^ b) & 0xFF]);
    return crc;
}

// Run-length coding: a run of four or more equal bytes becomes 27, 0, count, value in pieces of at
// most 255, shorter leftovers go out as literals with each literal 27 sent as 27 1, and 27 3
// always closes the output. Example: 258 bytes of 5 give 27 0 255 5, then 5 5 5, then 27 3.
std::vector<uint8_t> encode(const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> out;
    auto it = data.begin();
    while (it != data.end()) {
        const uint8_t v = *it;
        auto runEnd = std::find_if(it, data.end(), [v](uint8_t b) { return b != v; });
        size_t run = static_cast<size_t>(runEnd - it);
        // Pieces are taken while four or more remain, so 259 equal bytes give records of 255 and 4
        // and no literal; otherwise 1 to 3 bytes are left for the literal loop.
        while (run >= 4) {
            const size_t chunk = std::min<size_t>(run, 255);
            out.insert(out.end(), {27, 0, static_cast<uint8_t>(chunk), v});
            run -= chunk;
        }
        for (size_t i = 0; i < run; ++i) {
            if (v == 27)
                out.insert(out.end(), {27, 1});
            else
                out.push_back(v);
        }
        it = runEnd;
    }
    out.insert(out.end(), {27, 3});
    return out;
}

// Rebuilds data from a whole coded stream: 27 0 n v appends n copies of v, 27 1 appends one 27,
// and 27 3 succeeds only as the stream's last byte. Any other code, or an escape cut short, gives
// false, with data holding what was decoded so far.
bool decode(const std::vector<uint8_t> &stream, std::vector<uint8_t> &data)
{
    data.clear();
    for (size_t i = 0; i < stream.size(); ++i) {
        if (stream[i] != 27) {
            data.push_back(stream[i]);
            continue;
        }
        if (++i >= stream.size())
            return false;
        switch (stream[i]) {
        case 0:
            // Both the count and the value must follow the code 0 that i points at here.
            if (i + 2 >= stream.size())
                return false;
            data.insert(data.end(), stream[i + 1], stream[i + 2]);
            i += 2;
            break;
        case 1:
            data.push_back(27);
            break;
        case 3:
            // Bytes after an end mark make the stream malformed, so a stream that carries on past
            // an end never decodes again.
            return i + 1 == stream.size();
        default:
            return false;
        }
    }
    // Running out of bytes before 27 3 is a truncated stream.
    return false;
}

// Opens the pseudo-terminal already raw at 19200 in both directions; the program opens m_slavePath
// as its port. The thread starts last, so run() sees both descriptors set.
SimBbc::SimBbc()
{
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B19200);
    cfsetospeed(&raw, B19200);
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    m_slavePath = name;
    m_thread = std::thread([this] { run(); });
}

SimBbc::~SimBbc()
{
    {
        // m_stop is set under the lock so that a waiter testing it (nextWritten,
        // holdUntilReleased) cannot miss it between test and wait; the join precedes the closes
        // because run() and printUntilInput use m_master.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    ::close(m_master);
    ::close(m_slave);
}

void SimBbc::setFaults(const Faults &faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = faults;
}

void SimBbc::setDisc(int drive, std::vector<uint8_t> image)
{
    std::lock_guard lock(m_mutex);
    m_discs[drive] = std::move(image);
}

std::vector<uint8_t> SimBbc::disc(int drive)
{
    std::lock_guard lock(m_mutex);
    // operator[] inserts an empty image for a drive never set, so an empty vector comes back for
    // it.
    return m_discs[drive];
}

int SimBbc::bbcSpeed()
{
    std::lock_guard lock(m_mutex);
    return m_bbcSpeed;
}

void SimBbc::setBbcSpeed(int rate)
{
    std::lock_guard lock(m_mutex);
    m_bbcSpeed = rate;
}

int SimBbc::portSpeed() const
{
    termios t{};
    // The slave side's termios is the terminal the program reconfigures when it switches speed, so
    // this is the simulator's view of the program's speed; -1 when the call fails or the speed is
    // not in speedOf's table.
    if (tcgetattr(m_slave, &t) != 0)
        return -1;
    return speedOf(cfgetospeed(&t));
}

std::vector<ReceivedByte> SimBbc::received()
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

int64_t SimBbc::notedBytes()
{
    std::lock_guard lock(m_mutex);
    // Notes leave only from the front as m_firstNoted advances, so this sum is the place just past
    // the last byte ever noted.
    return m_firstNoted + static_cast<int64_t>(m_writeSpeeds.size());
}

std::vector<std::string> SimBbc::commands()
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

int SimBbc::garbled()
{
    std::lock_guard lock(m_mutex);
    return m_garbled;
}

bool SimBbc::waitForCommands(size_t n, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The predicate guards against spurious wake-ups; onCommand notifies after each new command.
    return m_changed.wait_for(lock, timeout, [&] { return m_commands.size() >= n; });
}

void SimBbc::sendRaw(const std::string &bytes)
{
    // Loops until every byte is out, retrying on EINTR and EAGAIN (the master is non-blocking only
    // inside printUntilInput); any other error drops the rest of the reply.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
        if (n > 0)
            done += static_cast<size_t>(n);
    }
}

void SimBbc::noteWritten(int64_t count, int speed)
{
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // Every byte of the write gets its own note with the same speed, time and write size, so
    // nextWritten can hand out one note per byte read.
    for (int64_t i = 0; i < count; ++i)
        m_writeSpeeds.push_back({speed, now, count});
    // Notes of bytes already read without one are of no use now.
    while (!m_writeSpeeds.empty() && m_firstNoted < m_nextRead) {
        m_writeSpeeds.pop_front();
        // Example: byte 7 was read after two seconds without a note, so m_nextRead is 8; its late
        // note at place 7 is popped here and m_firstNoted becomes 8.
        ++m_firstNoted;
    }
    // Wakes nextWritten, which may be waiting for this very note.
    m_changed.notify_all();
}

SimBbc::Written SimBbc::nextWritten()
{
    // A pseudo-terminal carries no speed, and this thread may read a byte only after the
    // program has switched speed; so each byte takes the speed noted when it was written.
    // The program notes a write from its event loop, which a loaded machine may hold up.
    std::unique_lock lock(m_mutex);
    // place is captured before waiting, and m_nextRead moves past it whether or not a note
    // arrives, so a note that turns up later falls into noteWritten's drop loop instead of going
    // to the next byte.
    const int64_t place = m_nextRead;
    const bool noted = m_changed.wait_for(lock, std::chrono::seconds(2), [&] {
        return m_stop || m_firstNoted + static_cast<int64_t>(m_writeSpeeds.size()) > place;
    });
    m_nextRead = place + 1;
    // Without a note within two seconds, or at shutdown, the byte is judged at the port's current
    // speed, with writeSize 0 marking that it had no note.
    if (!noted || m_stop)
        return {portSpeed(), std::chrono::steady_clock::now(), 0};
    // Notes behind this place belong to bytes already read; example: place 5 with m_firstNoted 3
    // pops two notes, and the front is then byte 5's note.
    while (m_firstNoted < place) {
        m_writeSpeeds.pop_front();
        ++m_firstNoted;
    }
    const Written w = m_writeSpeeds.front();
    m_writeSpeeds.pop_front();
    ++m_firstNoted;
    return w;
}

void SimBbc::run()
{
    for (;;) {
        {
            // The lock is held only to test m_stop; the 20 ms poll time-out bounds how long
            // shutdown waits for this loop.
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
        }
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        uint8_t buf[4096];
        // A failed read gives n < 0 and the loop just polls again; bytes go on in arrival order,
        // each with the next note, and each may wait up to two seconds for it.
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        for (ssize_t i = 0; i < n; ++i)
            onByte(buf[i], nextWritten());
    }
}

// Follows the coding encode() produces: a 27 is followed by a code, and code 0 by a count and a
// value, both of which pass as plain data even when they are 27.
SimBbc::StreamEscape SimBbc::nextEscapeState(StreamEscape state, uint8_t b)
{
    switch (state) {
    case StreamEscape::Data:
        return b == 27 ? StreamEscape::Code : StreamEscape::Data;
    case StreamEscape::Code:
        // An unknown code is taken as the end of its escape; the BBC reads on.
        return b == 0 ? StreamEscape::RunCount : StreamEscape::Data;
    case StreamEscape::RunCount:
        return StreamEscape::RunValue;
    case StreamEscape::RunValue:
        return StreamEscape::Data;
    }
    return StreamEscape::Data;
}

void SimBbc::onByte(uint8_t b, const Written &written)
{
    const int speed = written.speed;
    std::string done;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the speed check, so received() also lists bytes that were garbled.
        m_received.push_back({b, speed, written.at, written.writeSize});
        if (m_lineRate > 0) {
            // At the line rate a byte takes 10,000,000/rate microseconds, 520 at 19200; starting
            // from the later of the old idle time and the write time queues the bytes of one
            // write, so three bytes written together at 9600 keep the line busy 3,123 µs.
            const auto byteTime = std::chrono::microseconds(10'000'000 / m_lineRate);
            m_lineIdle = std::max(m_lineIdle, written.at) + byteTime;
        }
        if (speed != m_bbcSpeed) {
            // At the wrong speed a byte is only noise to the BBC's serial chip.
            ++m_garbled;
            // A partly read command is lost, but a stream in progress or an awaited echo is left
            // as it was.
            m_line.clear();
            return;
        }
        if (m_echoAwaited) {
            takeErrorEcho(b, done);
        } else if (m_inStream) {
            m_stream.push_back(b);
            // The BBC reads the stream as it comes: a 27 that is the count or value of a run is data,
            // so an abort or an end is seen only where an escape's code is due.
            const bool atCode = m_streamEscape == StreamEscape::Code;
            m_streamEscape = nextEscapeState(m_streamEscape, b);
            const bool escEnd = atCode && b == 3;
            const bool escAbort = atCode && b == 2;
            std::vector<uint8_t> data;
            if (escAbort) {
                m_inStream = false;
                m_commands.push_back("\x1b\x02");
            } else if (escEnd && decode(m_stream, data)) {
                // The stream keeps this end inside it, and decode stops at the first end, so this
                // stream never decodes again; only an abort takes the BBC out of stream mode.
                if (m_transferFaults.lostStreamEnds > 0) {
                    // The end went by unseen: everything that follows is taken as more data.
                    --m_transferFaults.lostStreamEnds;
                } else {
                    m_inStream = false;
                    // done carries an internal name here; onCommand takes the bytes from m_stream.
                    done = "stream";
                }
            }
        } else {
            m_line += static_cast<char>(b);
            const char c0 = m_line[0];
            const auto crs = std::count(m_line.begin(), m_line.end(), '\r');
            // Commands are recognised by first byte and CR count: 'Q' at once, ' ', 'B' and '*' at
            // their first CR, 'A', 'a' and 'c' at their third; the whole line, CRs included, goes
            // to onCommand.
            if (m_line == "\x1b\x02" || (c0 == 'Q') || (c0 == ' ' && crs == 1) || (c0 == 'B' && crs == 1) ||
                (c0 == '*' && crs == 1) || ((c0 == 'A' || c0 == 'a' || c0 == 'c') && crs == 3)) {
                done = m_line;
                m_line.clear();
            } else if (c0 == 27 && m_line.size() >= 2) {
                m_line.clear();
            } else if (c0 != ' ' && c0 != 'B' && c0 != '*' && c0 != 'A' && c0 != 'a' && c0 != 'c' &&
                       c0 != 27) {
                // A line whose first byte starts no command is dropped at that byte, so stray
                // bytes never hold up the next command.
                m_line.clear();
            }
        }
    }
    // onCommand runs after the lock is released, since it replies through functions that take the
    // lock themselves.
    if (!done.empty())
        onCommand(done);
}

void SimBbc::onCommand(const std::string &cmd)
{
    Faults faults;
    {
        std::lock_guard lock(m_mutex);
        faults = m_faults;
    }
    {
        // Noted as soon as it is understood: the program may have the answer before this thread
        // gets on, and a test reads this list once the program has its answer.
        std::lock_guard lock(m_mutex);
        m_commands.push_back(cmd);
        m_changed.notify_all();
    }
    // The command is already recorded, so tests can see what went unanswered.
    if (faults.silent)
        return;
    int drive = 0;
    int64_t first = 0;
    int64_t count = 0;
    // Internal names from onByte come first: "echo" is a correct echo of ErrorBanner; "bad echo"
    // matches no branch below and gets no reply, as does a lone 'Q'.
    if (cmd == "echo") {
        sendErrorText();
        return;
    }
    // Star commands with their own replies take precedence over *FREE and the plain banner answer.
    if (cmd[0] == '*' && starCommand(cmd))
        return;
    if (cmd == "stream") {
        std::vector<uint8_t> stream;
        {
            std::lock_guard lock(m_mutex);
            stream = m_stream;
        }
        std::vector<uint8_t> data;
        // Decoded again from a copy taken under the lock; onByte already saw it decode, so the
        // result is not checked.
        decode(stream, data);
        if (faults.escError) {
            reply("\x1b\x02");
        } else {
            storeWrittenStream(stream, data);
        }
    } else if (cmd[0] == ' ' && cmd.size() > 3 && cmd[1] == 'S') {
        // The command is a space, 'S' and the rate; stoi stops at the CR, so " S9600\r" gives
        // 9600.
        const int rate = std::stoi(cmd.substr(2));
        // Set before the banner, so both the wait below and reply's garbling compare the port with
        // the new rate; if the program has not switched within three seconds, the banner goes out
        // scrambled.
        setBbcSpeed(rate);
        // The BBC answers at the new speed; give the program's side time to switch.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (portSpeed() != rate && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sendBanner();
    } else if (cmd == "B\r") {
        reply(std::to_string(faults.bufferSize) + "\n\r");
    } else if (transferStarCommand(cmd)) {
    } else if (cmd[0] == '*') {
        // *MOUNT returns false from transferStarCommand and lands here, so, like any star command
        // without its own reply, it is answered by the banner alone.
        sendBanner();
    } else if (cmd[0] == 'A' && blockNumbers(cmd, drive, first, count)) {
        readSectors(drive, first, count);
    } else if (cmd[0] == 'a' && blockNumbers(cmd, drive, first, count)) {
        // A refused write sends nothing and never enters stream mode, so the stream the program
        // then sends reaches the command parser and is mostly dropped.
        if (transferWriteRefused())
            return;
        {
            std::lock_guard lock(m_mutex);
            // Stream mode is set before the banner goes out, so the first stream byte cannot reach
            // the command parser.
            m_inStream = true;
            m_stream.clear();
            m_streamEscape = StreamEscape::Data;
            m_writeDrive = drive;
            m_writeFirst = first;
            m_writeCount = count;
        }
        sendBanner();
    } else if (cmd[0] == 'c' && blockNumbers(cmd, drive, first, count)) {
        // The 'c' answer is the CRC of the raw sector bytes, whereas a block read's CRC line
        // covers the coded stream.
        if (transferCrcFaults(drive, first, count))
            return;
        bool ok = false;
        const std::vector<uint8_t> data = sectors(drive, first, count, ok);
        reply(ok && !faults.escError ? std::to_string(crc16(data)) + "\n\r" : std::string("\x1b\x02"));
    }
}

std::vector<uint8_t> SimBbc::sectors(int drive, int64_t first, int64_t count, bool &ok)
{
    std::lock_guard lock(m_mutex);
    const std::vector<uint8_t> &disc = m_discs[drive];
    // Sectors are 256 bytes: first 2, count 3 asks for bytes 512 to 1279 and needs an image of at
    // least 1280 bytes; otherwise ok is false and nothing is returned.
    const size_t from = static_cast<size_t>(first) * 256;
    const size_t to = static_cast<size_t>(first + count) * 256;
    ok = first >= 0 && count >= 0 && to <= disc.size();
    if (!ok)
        return {};
    return std::vector<uint8_t>(disc.begin() + static_cast<long>(from), disc.begin() + static_cast<long>(to));
}

void SimBbc::readSectors(int drive, int64_t first, int64_t count)
{
    Faults faults;
    {
        std::lock_guard lock(m_mutex);
        faults = m_faults;
    }
    // Bad sectors and counted transfer faults come first and may answer the read themselves; they
    // can also turn on wrongCrc or noiseBytes, in this local copy only.
    if (transferReadFaults(drive, first, count, faults))
        return;
    bool hold = false;
    {
        std::lock_guard lock(m_mutex);
        // The first read at or after m_holdFrom takes the hold and resets it at once, so only one
        // read is held; the sectors are read after the hold ends, so a test may change the disc
        // meanwhile.
        hold = m_holdFrom && first >= *m_holdFrom;
        if (hold)
            m_holdFrom.reset();
    }
    if (hold)
        holdUntilReleased();
    bool ok = false;
    std::vector<uint8_t> data = sectors(drive, first, count, ok);
    if (!ok || faults.escError) {
        reply(std::string("\x41\x42\x43\x1b\x02"));
        return;
    }
    // Faults apply in order: the last data byte goes before coding, then 27 7 goes into the middle
    // and the noise bytes go just before the final 27 3.
    if (faults.shortStream)
        data.pop_back();
    std::vector<uint8_t> stream = encode(data);
    if (faults.unknownEscape)
        stream.insert(stream.begin() + static_cast<long>(stream.size() / 2), {27, 7});
    if (faults.noiseBytes > 0)
        stream.insert(stream.end() - 2, static_cast<size_t>(faults.noiseBytes), 0x55);
    // A partial stream stops half way with no CRC line, all of it paced.
    if (faults.partialStream) {
        stream.resize(stream.size() / 2);
        reply(asText(stream), stream.size());
        return;
    }
    // The CRC covers the stream after the faults above, so an unknown escape or noise comes with a
    // matching CRC; only wrongCrc makes it disagree.
    uint16_t crc = crc16(stream);
    if (faults.wrongCrc)
        ++crc;
    const std::string crcLine =
        faults.crcWithoutNumber ? std::string("??\n\r") : std::to_string(crc) + "\n\r";
    // Only the stream is paced; the CRC line leaves in one write with the stream's last bytes.
    reply(asText(stream) + crcLine, stream.size());
}

// The ready banner as the fault switches shape it: its case changed, then bannerEnding appended.
void SimBbc::sendBanner()
{
    Faults faults;
    {
        std::lock_guard lock(m_mutex);
        faults = m_faults;
    }
    reply(applyCase(std::string(Module7::kReadyBanner), faults.bannerCase) + faults.bannerEnding);
}

void SimBbc::reply(const std::string &bytes, size_t paced)
{
    // Replies wait until the program's last byte has fully arrived at the line rate. reply and
    // waitForLine lock m_mutex themselves, so no caller may hold it.
    waitForLine();
    bool split = false;
    std::string out = bytes;
    {
        std::lock_guard lock(m_mutex);
        split = m_faults.splitReplies;
        // Sent at a speed the program's port is not set to, every byte arrives as noise.
        if (portSpeed() != m_bbcSpeed) {
            // The speed check is made once per reply, so a switch during a long reply does not
            // change the rest of it.
            for (char &c : out)
                c = static_cast<char>(c ^ 0x5A);
        }
    }
    int rate = 0;
    {
        std::lock_guard lock(m_mutex);
        rate = m_lineRate;
        // sentBytes counts what is put on the line, garbled or not.
        m_sentBytes += static_cast<int64_t>(out.size());
    }
    // splitReplies wins over the line rate: the two halves go out unpaced, 60 ms apart.
    if (split && out.size() > 1) {
        sendRaw(out.substr(0, out.size() / 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        sendRaw(out.substr(out.size() / 2));
    } else if (rate > 0) {
        // The bytes leave at the line rate: a stream or output a few at a time, and the text that ends
        // the reply (a CRC line, a banner) in one write with the last of them. The program ends a reply
        // at a short silence, which this thread, when a busy machine holds it up, must not put into one.
        const auto start = std::chrono::steady_clock::now();
        // Deadlines are absolute from start, so a thread woken late sends at once instead of
        // adding the delay again. Example at 19200 with paced 40 and 47 bytes: 16 bytes, sleep to
        // 8,333 µs, 16 more, sleep to 16,666 µs; at 32 the loop stops, since 48 is not below 40,
        // and the last 15 leave at 24,479 µs.
        const auto due = [&](size_t end) {
            return start + std::chrono::microseconds(static_cast<int64_t>(end) * 10'000'000 / rate);
        };
        constexpr size_t kChunk = 16;
        size_t at = 0;
        for (; at + kChunk < std::min(paced, out.size()); at += kChunk) {
            sendRaw(out.substr(at, kChunk));
            std::this_thread::sleep_until(due(at + kChunk));
        }
        std::this_thread::sleep_until(due(out.size()));
        sendRaw(out.substr(at));
    } else {
        sendRaw(out);
    }
}

// The transfers' side of the BBC.

void SimBbc::setTransferFaults(const TransferFaults &faults)
{
    std::lock_guard lock(m_mutex);
    m_transferFaults = faults;
}

void SimBbc::setLineRate(int baud)
{
    std::lock_guard lock(m_mutex);
    m_lineRate = baud;
}

int64_t SimBbc::sentBytes()
{
    std::lock_guard lock(m_mutex);
    return m_sentBytes;
}

void SimBbc::holdReadFrom(int64_t from)
{
    std::lock_guard lock(m_mutex);
    // readSectors checks and clears this when it takes the hold.
    m_holdFrom = from;
}

bool SimBbc::holding()
{
    std::lock_guard lock(m_mutex);
    return m_holding;
}

void SimBbc::release()
{
    std::lock_guard lock(m_mutex);
    m_holdFrom.reset();
    // m_released is set only while something is held, so a release with nothing held cannot let a
    // later hold pass; the pending hold is dropped either way.
    if (m_holding)
        m_released = true;
    m_changed.notify_all();
}

void SimBbc::holdUntilReleased()
{
    std::unique_lock lock(m_mutex);
    m_holding = true;
    // The stop check lets the destructor end a hold a test never released; both flags are reset so
    // the next hold waits again.
    m_changed.wait(lock, [this] { return m_released || m_stop; });
    m_holding = false;
    m_released = false;
}

void SimBbc::waitForLine()
{
    std::chrono::steady_clock::time_point idle;
    {
        std::lock_guard lock(m_mutex);
        // m_lineIdle starts at the clock's epoch, so until a byte arrives at a set line rate the
        // sleep below returns at once.
        if (m_lineRate <= 0)
            return;
        idle = m_lineIdle;
    }
    // The BBC answers only once the program's last byte has arrived at the line rate.
    std::this_thread::sleep_until(idle);
}

bool SimBbc::hitsBadSector(int64_t first, int64_t count)
{
    // Called with the lock held. lower_bound finds the lowest bad sector not below first, and the
    // range hits it if it lies before first + count; example: with bad {5}, first 3 count 2 covers
    // 3 and 4 and misses, while count 3 hits.
    const std::set<int64_t> &bad = m_transferFaults.badSectors;
    const auto it = bad.lower_bound(first);
    return it != bad.end() && *it < first + count;
}

bool SimBbc::transferStarCommand(const std::string &cmd)
{
    // *MOUNT is only noted: atoi skips the spaces after the word, so "*MOUNT 1\r" mounts drive 1;
    // false lets onCommand answer with the banner.
    if (cmd.rfind("*MOUNT", 0) == 0) {
        std::lock_guard lock(m_mutex);
        m_mountedDrive = std::atoi(cmd.c_str() + 6);
        return false;
    }
    if (cmd != "*FREE\r")
        return false;
    // The mounted disc's own map gives its free and used sectors, as ADFS prints them.
    int64_t total = 0;
    int64_t free = 0;
    {
        std::lock_guard lock(m_mutex);
        const std::vector<uint8_t> &disc = m_discs[m_mountedDrive];
        // The total is the three little-endian bytes at 0xFC; the free count sums three-byte
        // entries from 0x100, their number being the byte at 0x1FE divided by three. A disc under
        // 512 bytes reports zero for both.
        if (disc.size() >= 512) {
            total = disc[0xFC] | (disc[0xFD] << 8) | (disc[0xFE] << 16);
            for (int i = 0; i < disc[0x1FE] / 3; ++i)
                free += disc[0x100 + 3 * i] | (disc[0x101 + 3 * i] << 8) | (disc[0x102 + 3 * i] << 16);
        }
    }
    char text[128];
    // Example: total 0x000A00 and free 0x000100 print "000100 Sectors = 65536 Bytes Free" and
    // "000900 Sectors = 589824 Bytes Used".
    std::snprintf(
        text, sizeof text, "%06llX Sectors = %lld Bytes Free\n\r%06llX Sectors = %lld Bytes Used\n\r",
        static_cast<unsigned long long>(free), static_cast<long long>(free * 256),
        static_cast<unsigned long long>(total - free), static_cast<long long>((total - free) * 256));
    Faults faults;
    {
        std::lock_guard lock(m_mutex);
        faults = m_faults;
    }
    // The banner goes out in the same reply as the figures.
    reply(text + applyCase(std::string(Module7::kReadyBanner), faults.bannerCase) + faults.bannerEnding);
    return true;
}

bool SimBbc::transferReadFaults(int, int64_t first, int64_t count, Faults &faults)
{
    bool bad = false;
    {
        std::lock_guard lock(m_mutex);
        TransferFaults &t = m_transferFaults;
        // A bad sector takes precedence and leaves the counts alone; a read of exactly sectors 0
        // and 1 is spared the counted faults. At most one counted fault strikes a read: silent
        // first, then wrong CRC, then noise.
        bad = hitsBadSector(first, count);
        if (!bad && first == 0 && count == 2)
            return false;
        if (!bad && t.silentReads > 0) {
            --t.silentReads;
            return true;
        }
        if (!bad && t.wrongCrcReads > 0) {
            --t.wrongCrcReads;
            faults.wrongCrc = true;
        } else if (!bad && t.noiseReads > 0) {
            --t.noiseReads;
            faults.noiseBytes = 3;
        }
    }
    // Sent outside the lock, because reply takes it.
    if (bad)
        reply(std::string("\x41\x42\x43\x1b\x02"));
    return bad;
}

bool SimBbc::transferCrcFaults(int, int64_t first, int64_t count)
{
    std::string answer;
    {
        std::lock_guard lock(m_mutex);
        TransferFaults &t = m_transferFaults;
        // Here the counted faults come before bad sectors, and a range of sectors 0 and 1 is not
        // spared; the digitless line and the bad-sector escape are sent below.
        if (t.silentCrcRequests > 0) {
            --t.silentCrcRequests;
            return true;
        }
        if (t.crcRequestsWithoutDigits > 0) {
            --t.crcRequestsWithoutDigits;
            answer = "??\n\r";
        } else if (hitsBadSector(first, count)) {
            answer = "\x1b\x02";
        } else {
            return false;
        }
    }
    reply(answer);
    return true;
}

bool SimBbc::transferWriteRefused()
{
    std::lock_guard lock(m_mutex);
    if (m_transferFaults.silentWrites <= 0)
        return false;
    --m_transferFaults.silentWrites;
    return true;
}

void SimBbc::storeWrittenStream(const std::vector<uint8_t> &stream, const std::vector<uint8_t> &data)
{
    bool failed = false;
    bool answer = true;
    // The CRC is of the coded stream as received, 27 3 included, and needs no shared state, so it
    // is computed before the lock.
    uint16_t crc = crc16(stream);
    {
        std::lock_guard lock(m_mutex);
        TransferFaults &t = m_transferFaults;
        std::vector<uint8_t> &disc = m_discs[m_writeDrive];
        const size_t at = static_cast<size_t>(m_writeFirst) * 256;
        // The image grows to take the whole write; bad sectors past its old end stay zero.
        if (disc.size() < at + data.size())
            disc.resize(at + data.size());
        // Every sector but a bad one is written; a bad one keeps what it held.
        for (size_t s = 0; s * 256 < data.size(); ++s) {
            if (t.badSectors.count(m_writeFirst + static_cast<int64_t>(s))) {
                failed = true;
                continue;
            }
            std::copy_n(data.begin() + static_cast<long>(s * 256), 256,
                        disc.begin() + static_cast<long>(at + s * 256));
        }
        // The counted write faults strike only when every sector was written; a bad sector makes
        // the answer 27 2 instead.
        if (!failed && t.lostWriteCrcs > 0) {
            --t.lostWriteCrcs;
            answer = false;
        } else if (!failed && t.wrongWriteCrcs > 0) {
            --t.wrongWriteCrcs;
            ++crc;
        }
    }
    if (failed)
        reply("\x1b\x02");
    else if (answer)
        reply(std::to_string(crc) + "\n\r");
}

// ---- The console's star commands

void SimBbc::setStarReply(const std::string &command, const StarReply &reply)
{
    std::lock_guard lock(m_mutex);
    m_starReplies[command] = reply;
}

bool SimBbc::starCommand(const std::string &cmd)
{
    // The operating system skips the asterisks before a command; the CR ends it.
    const size_t start = cmd.find_first_not_of('*');
    // Drops the leading asterisks and the final CR: "**CAT\r" gives "CAT", the key setStarReply
    // uses.
    const std::string command = start == std::string::npos ? "" : cmd.substr(start, cmd.size() - 1 - start);
    StarReply star;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_starReplies.find(command);
        if (it == m_starReplies.end())
            return false;
        star = it->second;
        if (star.fails) {
            // The echo state is set before the error banner is sent, so the program's echo, which
            // follows the banner, goes to takeErrorEcho rather than the command parser.
            m_echoAwaited = true;
            m_echo.clear();
            m_errorText = star.errorText;
        }
    }
    if (star.fails) {
        reply(star.before + std::string(Module7::kErrorBanner) + "\r");
        return true;
    }
    if (star.endless) {
        printUntilInput(star.output);
        return true;
    }
    const std::string all = star.before + star.output + std::string(Module7::kReadyBanner) + "\r";
    // The before text and the output are the paced part; the banner after them leaves in the final
    // write.
    const size_t output = star.before.size() + star.output.size();
    // The paced count is split at the pause too: 100 output bytes with pauseAfter 40 give a first
    // reply of 40 paced bytes and a second whose first 60 are paced. A pauseAfter reaching the end
    // of the banner gives a single reply.
    if (star.pauseAfter > 0 && star.pauseAfter < all.size()) {
        reply(all.substr(0, star.pauseAfter), std::min(output, star.pauseAfter));
        if (star.holdAtPause)
            holdUntilReleased();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reply(all.substr(star.pauseAfter), output - std::min(output, star.pauseAfter));
    } else {
        reply(all, output);
    }
    return true;
}

void SimBbc::takeErrorEcho(uint8_t b, std::string &done)
{
    // Called with the lock held: the bytes after a failed command are the echo, not a command.
    m_echo += static_cast<char>(b);
    // Nothing is decided until as many bytes as ErrorBanner has arrived; then the echo state ends
    // either way.
    if (m_echo.size() < Module7::kErrorBanner.size())
        return;
    m_echoAwaited = false;
    done = m_echo == Module7::kErrorBanner ? "echo" : "bad echo";
}

void SimBbc::sendErrorText()
{
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock and sent after it, since reply locks m_mutex.
        text = m_errorText;
    }
    reply(text);
}

void SimBbc::printUntilInput(const std::string &output)
{
    // Written without blocking, so that a program that stops reading never holds this thread.
    const int flags = ::fcntl(m_master, F_GETFL);
    ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    // at is the place reached in output, wrapping to the start each time the whole text has gone,
    // so a partial write resumes mid-text; a write that finds the buffer full sends nothing that
    // round. The old flags are restored after the loop, so sendRaw blocks again.
    size_t at = 0;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                break;
        }
        // The output again each 10 ms: for a short line, about the pace of a real line at 19200 baud.
        pollfd p{m_master, POLLIN, 0};
        // The byte is only polled, not read, so run() still receives it.
        if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN))
            break;
        const ssize_t n = ::write(m_master, output.data() + at, output.size() - at);
        if (n > 0)
            at = (at + static_cast<size_t>(n)) % output.size();
    }
    ::fcntl(m_master, F_SETFL, flags);
}

} // namespace sim
