// Opening and saving a 64 MB hard disc image, beside a plain read and write of the same bytes.

#include "engine/engine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

const fs::path &imageFile()
{
    static const fs::path file = [] {
        fs::path p = fs::temp_directory_path() / ("tavisk-bench-" + std::to_string(::getpid()) + ".dat");
        Module3::NewDisc(2048, 4, 33);
        // Fill the disc so that nothing is all zeros.
        for (size_t i = 7 * 256; i < Module1::DiscImg.size(); ++i)
            Module1::DiscImg[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
        Module2::SaveDisc_DAT(p);
        return p;
    }();
    return file;
}

void BM_OpenHardDisc(benchmark::State &state)
{
    const fs::path &file = imageFile();
    for (auto _ : state) {
        Module2::LoadDisc_DAT(file);
        benchmark::DoNotOptimize(Module1::DiscImg.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(file)));
}

void BM_PlainRead(benchmark::State &state)
{
    const fs::path &file = imageFile();
    const auto size = fs::file_size(file);
    for (auto _ : state) {
        std::vector<uint8_t> bytes(size);
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(size));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_SaveHardDisc(benchmark::State &state)
{
    Module2::LoadDisc_DAT(imageFile());
    const fs::path out =
        fs::temp_directory_path() / ("tavisk-bench-out-" + std::to_string(::getpid()) + ".dat");
    for (auto _ : state)
        Module2::SaveDisc_DAT(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(Module1::DiscImg.size()));
    fs::remove(out);
}

void BM_PlainWrite(benchmark::State &state)
{
    Module2::LoadDisc_DAT(imageFile());
    const fs::path out =
        fs::temp_directory_path() / ("tavisk-bench-plain-" + std::to_string(::getpid()) + ".dat");
    for (auto _ : state) {
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char *>(Module1::DiscImg.data()),
                static_cast<std::streamsize>(Module1::DiscImg.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(Module1::DiscImg.size()));
    fs::remove(out);
}

} // namespace

BENCHMARK(BM_OpenHardDisc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHardDisc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
