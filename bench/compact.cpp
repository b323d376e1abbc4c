// Compaction of a fragmented 64 MB hard disc of 10,000 and of 50,000 files, next to the floor it is
// measured against: one memmove of every used byte of the same disc. Aim: within 3x of the floor.

#include "engine/engine.h"
#include "tests/support/imagebuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace
{

constexpr int kFilesPerDirectory = 40;
// About 50 MB of files whatever their number.
constexpr int64_t kTotalBytes = 50'000'000;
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

Disc makeFragmentedDisc(int files)
{
    std::string lines;
    uint32_t seed = 12345;
    const auto longest = static_cast<uint32_t>(2 * kTotalBytes / files);
    for (int i = 0; i < files; ++i) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t length = 1 + (seed >> 8) % longest;
        char line[64];
        std::snprintf(line, sizeof line, "%s.%s 0 0 %X\n", directoryPath(i).c_str(), fileName(i).c_str(),
                      length);
        lines += line;
    }
    if (!TestSupport::buildImage(lines, TestSupport::kBigHardDiscSectors)) {
        std::fprintf(stderr, "could not build the disc of %d files\n", files);
        std::abort();
    }
    for (int h = 0; h < kHoles; ++h) {
        const int i = h * (files / kHoles);
        // A hole not punched would leave nothing to compact and the figures meaningless.
        if (Module2::DeleteFile(TestSupport::directorySector(directoryPath(i)), fileName(i), false, false) ==
            Engine::Outcome::Refused) {
            std::fprintf(stderr, "could not delete %s.%s\n", directoryPath(i).c_str(), fileName(i).c_str());
            std::abort();
        }
    }
    Disc d;
    d.image = std::vector<uint8_t>(Module1::DiscImg);
    d.usedBytes = (FreeSpace::discSectors() - FreeSpace::freeSectors()) * Module1::kSectorSize;
    return d;
}

const Disc &fragmentedDisc(int files)
{
    static std::map<int, Disc> discs;
    auto it = discs.find(files);
    if (it == discs.end())
        it = discs.emplace(files, makeFragmentedDisc(files)).first;
    return it->second;
}

void restore(const Disc &disc)
{
    std::memcpy(Module1::DiscImg.data(), disc.image.data(), disc.image.size());
    Module2::GetFreeSpaceMap();
}

void BM_CompactFragmentedDisc(benchmark::State &state)
{
    const Disc &disc = fragmentedDisc(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_CompactFragmentedDisc)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_MemmoveOfAllUsedBytes(benchmark::State &state)
{
    const Disc &disc = fragmentedDisc(static_cast<int>(state.range(0)));
    restore(disc);
    const size_t bytes = static_cast<size_t>(disc.usedBytes);
    for (auto _ : state) {
        // Down by one sector, as compaction moves data, over the whole used span.
        std::memmove(Module1::DiscImg.data() + 7 * 256, Module1::DiscImg.data() + 8 * 256, bytes - 8 * 256);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * disc.usedBytes);
}
BENCHMARK(BM_MemmoveOfAllUsedBytes)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace
