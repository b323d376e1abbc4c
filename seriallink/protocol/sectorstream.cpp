/*
 * Encodes sector data into the escape-coded stream and decodes it one byte at a time. The encoder
 * writes runs of 4 to 255 equal bytes as ESC, EscRun, count, value, writes shorter runs literally
 * with each ESC as ESC, EscLiteral, and ends with ESC, EscEnd. The decoder is a four-state machine
 * whose state carries an escape across calls to feed.
 */
#include "seriallink/protocol/sectorstream.h"

namespace Module7
{

std::vector<uint8_t> encodeSectorStream(std::span<const uint8_t> data)
{
    std::vector<uint8_t> out;
    out.reserve(data.size() + data.size() / 2 + 2);
    size_t src = 0;
    while (src < data.size()) {
        const uint8_t c = data[src];
        size_t run = 1;
        // The run is capped at 255 so its count fits one byte; 300 zeros become a run of 255 and
        // one of 45.
        while (src + run < data.size() && data[src + run] == c && run < 255)
            ++run;
        // A run escape takes four bytes, so shorter runs stay literal.
        if (run < 4) {
            for (size_t i = 0; i < run; ++i) {
                if (c == kEsc) {
                    out.push_back(kEsc);
                    out.push_back(kEscLiteral);
                } else {
                    out.push_back(c);
                }
            }
        } else {
            out.insert(out.end(), {kEsc, kEscRun, static_cast<uint8_t>(run), c});
        }
        src += run;
    }
    out.push_back(kEsc);
    out.push_back(kEscEnd);
    return out;
}

void SectorStreamDecoder::put(uint8_t b, int n)
{
    // m_pos advances even past the span's end, so decodedLength counts data that could not be
    // stored.
    for (int i = 0; i < n; ++i, ++m_pos) {
        if (m_pos < static_cast<int64_t>(m_out.size()))
            m_out[static_cast<size_t>(m_pos)] = b;
    }
}

SectorStreamDecoder::Step SectorStreamDecoder::feed(uint8_t b)
{
    switch (m_state) {
    case State::Data:
        if (b == kEsc)
            m_state = State::Code;
        else
            put(b, 1);
        return Step::More;
    case State::Code:
        m_state = State::Data;
        switch (b) {
        case kEscRun:
            m_state = State::RunCount;
            return Step::More;
        case kEscLiteral:
            put(kEsc, 1);
            return Step::More;
        case kEscError:
            return Step::EscError;
        case kEscEnd:
            return Step::End;
        // Any other code reports UnknownEscape; the state is already back to Data.
        default:
            return Step::UnknownEscape;
        }
    case State::RunCount:
        m_runCount = b;
        m_state = State::RunValue;
        return Step::More;
    // A run count of 0 stores nothing.
    case State::RunValue:
        m_state = State::Data;
        put(b, m_runCount);
        return Step::More;
    }
    return Step::More;
}

} // namespace Module7
