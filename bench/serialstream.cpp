// Bytes on the serial line per payload byte when a block of sectors is read: the read command,
// the escape-coded stream and the CRC line, for blank and for incompressible sectors.
#include "seriallink/protocol/commands.h"
#include "seriallink/protocol/crc.h"
#include "seriallink/protocol/sectorstream.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int kSectors = 16;

std::vector<uint8_t> block(bool blank)
{
    std::vector<uint8_t> data(kSectors * Module7::kSectorBytes, 0);
    if (!blank) {
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> byte(0, 255);
        for (uint8_t &b : data)
            b = static_cast<uint8_t>(byte(rng));
    }
    return data;
}

void wireBytesPerPayloadByte(benchmark::State &state, bool blank)
{
    const std::vector<uint8_t> data = block(blank);
    size_t wire = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> stream = Module7::encodeSectorStream(data);
        const int32_t crc = Module7::crcOf(stream);
        wire =
            Module7::readSectorsCmd(0, 0, kSectors).size() + stream.size() + std::to_string(crc).size() + 2;
        benchmark::DoNotOptimize(wire);
    }
    state.counters["wire_per_payload"] = static_cast<double>(wire) / static_cast<double>(data.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_BlankSectors(benchmark::State &state)
{
    wireBytesPerPayloadByte(state, true);
}

void BM_IncompressibleSectors(benchmark::State &state)
{
    wireBytesPerPayloadByte(state, false);
}

BENCHMARK(BM_BlankSectors);
BENCHMARK(BM_IncompressibleSectors);

} // namespace
