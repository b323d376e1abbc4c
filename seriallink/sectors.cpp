// Module7: the sector stream on the line, and the read of a block.
#include "appshell/longoperation.h"
#include "seriallink/link.h"
#include "seriallink/linkstate.h"
#include "seriallink/seriallink.h"

#include <QSerialPort>

#include <algorithm>
#include <span>

namespace Module7
{

namespace
{

void trace(const std::string &text)
{
    if (Module1::gTraceWindow)
        ShowData(text + "\r");
}

// After an abort: the rest of an escape sequence already begun (at most three bytes), so that the
// BBC reads the abort command that follows as a command, not as the count or value of a run.
void finishEscape(const std::vector<uint8_t> &stream, size_t next, SectorStreamDecoder &sent, int32_t &crc,
                  Pace &pace)
{
    SerialLink &link = SerialLink::current();
    for (; sent.inEscape() && next < stream.size(); ++next) {
        ADFSCalcCrc(crc, stream[next]);
        // Send_Char writes nothing once the flag is set; the port is open, as the stream began.
        if (link.Serial1->isOpen())
            link.Serial1->write(reinterpret_cast<const char *>(&stream[next]), 1);
        sent.feed(stream[next]);
        pace.pause(LongOperation::closePending);
    }
}

} // namespace

int32_t Get_Sectors(std::vector<uint8_t> &data, int32_t &crc, int32_t count)
{
    const size_t size = static_cast<size_t>(std::max(count, 0)) * kSectorBytes;
    if (data.size() < size)
        data.resize(size);
    SectorStreamDecoder decoder(std::span<uint8_t>(data).first(size));
    for (;;) {
        if (!decoder.inEscape() && Module1::TXAbort) {
            trace("Transfer Aborted");
            return kBlockTimeout;
        }
        const int32_t c = get_char(decoder.inEscape() ? timeouts.escapeByte : timeouts.streamByte);
        if (c < 0) {
            if (Module1::RXTimeout)
                trace("Timeout waiting for response");
            return kBlockTimeout;
        }
        ADFSCalcCrc(crc, c);
        switch (decoder.feed(static_cast<uint8_t>(c))) {
        case SectorStreamDecoder::Step::More:
            continue;
        case SectorStreamDecoder::Step::EscError:
            trace("Read Error from BBC");
            return kBlockEscError;
        case SectorStreamDecoder::Step::UnknownEscape:
            trace("Unknown ESCAPE sequence");
            return kBlockBadEscape;
        case SectorStreamDecoder::Step::End:
            break;
        }
        break;
    }
    if (decoder.decodedLength() == static_cast<int64_t>(size))
        return kBlockDone;
    trace("Data Decompression Failed - Data Length = " + std::to_string(decoder.decodedLength()));
    return kBlockBadLength;
}

void Send_Sectors(const std::vector<uint8_t> &data, int32_t &crc, int32_t count)
{
    const size_t size = std::min(data.size(), static_cast<size_t>(std::max(count, 0)) * kSectorBytes);
    const std::vector<uint8_t> stream = encodeSectorStream(std::span<const uint8_t>(data).first(size));
    trace("Compressed Packet Size " + std::to_string(stream.size() - 2));
    crc = 0;
    // Follows the escapes as the BBC reads them: an abort must not leave one half sent.
    SectorStreamDecoder sent({});
    Pace pace(kStreamBytePaceMs);
    const std::function<bool()> aborted = [] { return Module1::TXAbort; };
    for (size_t i = 0; i < stream.size(); ++i) {
        ADFSCalcCrc(crc, stream[i]);
        Send_Char(std::string(1, static_cast<char>(stream[i])));
        sent.feed(stream[i]);
        pace.pause(aborted);
        if (Module1::TXAbort) {
            finishEscape(stream, i + 1, sent, crc, pace);
            return;
        }
    }
}

int32_t ReceiveSectors(std::vector<uint8_t> &data, int32_t drive, int32_t first, int32_t count)
{
    // No request for a block the companion program could not hold; the transfers never ask for one.
    if (count < 1 || count > kMaxSectorsPerBlock)
        return kBlockBadLength;
    int32_t crc = 0;
    Send_Cmd(readSectorsCmd(drive, first, count));
    const int32_t r = Get_Sectors(data, crc, count);
    if (r != kBlockDone) {
        Swallow_Rubbish();
        return r;
    }
    trace("Waiting for CRC");
    std::string reply;
    if (!Get_Response(reply, 65535)) {
        Swallow_Rubbish();
        return kBlockTimeout;
    }
    // A CRC line without a number is a mismatch, never a match with 0.
    const std::optional<int64_t> theirs = leadingNumber(reply);
    trace("Received CRC of " + (theirs ? std::to_string(*theirs) : std::string()));
    trace("My CRC = " + std::to_string(crc));
    if (theirs && *theirs == crc)
        return kBlockDone;
    trace("Mismatch in CRC");
    Swallow_Rubbish();
    return kBlockBadCrc;
}

} // namespace Module7
