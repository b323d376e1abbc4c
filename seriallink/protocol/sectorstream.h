#pragma once
// Module7 (serial link): the escape-coded, run-length compressed sector stream.

#include <cstdint>
#include <span>
#include <vector>

namespace Module7
{

inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kEscRun = 0;
inline constexpr uint8_t kEscLiteral = 1;
inline constexpr uint8_t kEscError = 2;
inline constexpr uint8_t kEscEnd = 3;
inline constexpr int kSectorBytes = 256;
// No BBC buffer comes near this (64 KiB); anything larger is refused rather than allocated.
inline constexpr int kMaxSectorsPerBlock = 256;

// The whole stream for the data, closed by EscEnd. The result grows as
// needed, so no content can overrun it (worst case 7/4 of the data + 2).
std::vector<uint8_t> encodeSectorStream(std::span<const uint8_t> data);

// Decodes a stream one received byte at a time. Data beyond the output's
// size are counted but never stored.
class SectorStreamDecoder
{
public:
    enum class Step { More, End, EscError, UnknownEscape };

    explicit SectorStreamDecoder(std::span<uint8_t> out) : m_out(out) {}

    Step feed(uint8_t b);
    // The next byte belongs to an escape already opened (its code, count or value).
    bool inEscape() const { return m_state != State::Data; }
    // Data bytes decoded so far, stored or not.
    int64_t decodedLength() const { return m_pos; }

private:
    enum class State { Data, Code, RunCount, RunValue };
    void put(uint8_t b, int n);

    std::span<uint8_t> m_out;
    State m_state = State::Data;
    int m_runCount = 0;
    int64_t m_pos = 0;
};

} // namespace Module7
