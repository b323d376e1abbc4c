// Compaction of a fragmented 64 MB hard disc of 10,000 files, next to the floor it is measured
// against: one memmove of every used byte of the same disc.

#include "engine/engine.h"
#include "tests/support/imagebuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr int kFiles = 10000;
constexpr int kFilesPerDirectory = 40;
// Each released file leaves an isolated hole; 78 holes and the tail make 79 regions, one short
// of the count at which a release compacts by itself.
constexpr int kHoles = 78;

struct Disc {
    std::vector<uint8_t> image;
    int64_t usedBytes = 0;
};

std::string fileName(int i)
{
    std::string name = "F";
    name += std::to_string(i % kFilesPerDirectory);
    return name;
}

// Directories of 40 files, 40 to a group: the root holds the groups.
std::string directoryPath(int i)
{
    const int d = i / kFilesPerDirectory;
    char path[32];
    std::snprintf(path, sizeof path, "$.G%d.D%d", d / kFilesPerDirectory, d % kFilesPerDirectory);
    return path;
}

const Disc &fragmentedDisc()
{
    static const Disc disc = [] {
        std::string lines;
        uint32_t seed = 12345;
        for (int i = 0; i < kFiles; ++i) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t length = 1 + (seed >> 8) % 10000; // 1 byte to about 10K, 50 MB in all
            char line[64];
            std::snprintf(line, sizeof line, "%s.%s 0 0 %X\n", directoryPath(i).c_str(), fileName(i).c_str(),
                          length);
            lines += line;
        }
        TestSupport::buildImage(lines, 2048 * 4 * 33);
        for (int h = 0; h < kHoles; ++h) {
            const int i = h * (kFiles / kHoles);
            // A hole not punched would leave nothing to compact and the figures meaningless.
            if (Module2::DeleteFile(TestSupport::directorySector(directoryPath(i)), fileName(i), false,
                                    false)) {
                std::fprintf(stderr, "could not delete %s.%s\n", directoryPath(i).c_str(),
                             fileName(i).c_str());
                std::abort();
            }
        }
        Disc d;
        d.image = Module1::DiscImg;
        d.usedBytes = (FreeSpace::discSectors() - FreeSpace::freeSectors()) * Module1::kSectorSize;
        return d;
    }();
    return disc;
}

void restore(const Disc &disc)
{
    std::memcpy(Module1::DiscImg.data(), disc.image.data(), disc.image.size());
    Module2::GetFreeSpaceMap();
}

void BM_CompactFragmentedDisc(benchmark::State &state)
{
    const Disc &disc = fragmentedDisc();
    for (auto _ : state) {
        state.PauseTiming();
        restore(disc);
        state.ResumeTiming();
        Module6::Compact();
    }
    state.counters["regions before"] = kHoles + 1;
    state.counters["used MB"] = static_cast<double>(disc.usedBytes) / (1024 * 1024);
    state.SetBytesProcessed(state.iterations() * disc.usedBytes);
}
BENCHMARK(BM_CompactFragmentedDisc)->Unit(benchmark::kMillisecond);

void BM_MemmoveOfAllUsedBytes(benchmark::State &state)
{
    const Disc &disc = fragmentedDisc();
    restore(disc);
    const size_t bytes = static_cast<size_t>(disc.usedBytes);
    for (auto _ : state) {
        // Down by one sector, as compaction moves data, over the whole used span.
        std::memmove(Module1::DiscImg.data() + 7 * 256, Module1::DiscImg.data() + 8 * 256, bytes - 8 * 256);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * disc.usedBytes);
}
BENCHMARK(BM_MemmoveOfAllUsedBytes)->Unit(benchmark::kMillisecond);

} // namespace
