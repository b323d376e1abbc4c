// Opening and saving a 64 MB hard disc image, beside a plain read and write of the same bytes; the
// open's anchor is the read into memory that is mapped already.

#include "engine/engine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// A host file of the benchmark's own, removed when the program ends.
struct TempFile {
    explicit TempFile(const std::string &tag)
        : path(fs::temp_directory_path() /
               ("tavisk-bench-" + tag + "-" + std::to_string(::getpid()) + ".dat"))
    {
    }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;
    ~TempFile()
    {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    fs::path path;
};

const fs::path &imageFile()
{
    static const TempFile file("image");
    static const bool written = [] {
        Module3::NewDisc(2048, 4, 33);
        // Fill the disc so that nothing is all zeros.
        for (size_t i = 7 * 256; i < Module1::DiscImg.size(); ++i)
            Module1::DiscImg[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
        return Module2::SaveDisc_DAT(file.path) == Engine::Outcome::Done;
    }();
    benchmark::DoNotOptimize(written);
    return file.path;
}

void BM_OpenHardDisc(benchmark::State &state)
{
    const fs::path &file = imageFile();
    for (auto _ : state) {
        if (Module2::LoadDisc_DAT(file) == Engine::Outcome::Refused) {
            state.SkipWithError("the load was refused");
            break;
        }
        benchmark::DoNotOptimize(Module1::DiscImg.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(file)));
}

// What a load cannot go below: the same read into memory that is mapped already.
void BM_ReadIntoMappedMemory(benchmark::State &state)
{
    const fs::path &file = imageFile();
    const auto size = fs::file_size(file);
    static std::vector<uint8_t> bytes(size);
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(size));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

// The same read into a fresh zero-filled vector, for comparison.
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

// A blank 64 MB disc, as New Disc Image builds it.
void BM_NewHardDisc(benchmark::State &state)
{
    for (auto _ : state) {
        Module3::NewDisc(2048, 4, 33);
        benchmark::DoNotOptimize(Module1::DiscImg.data());
    }
}

void BM_SaveHardDisc(benchmark::State &state)
{
    if (Module2::LoadDisc_DAT(imageFile()) == Engine::Outcome::Refused) {
        state.SkipWithError("the load was refused");
        return;
    }
    const TempFile out("out");
    for (auto _ : state) {
        if (Module2::SaveDisc_DAT(out.path) == Engine::Outcome::Refused) {
            state.SkipWithError("the save was refused");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(Module1::DiscImg.size()));
}

void BM_PlainWrite(benchmark::State &state)
{
    if (Module2::LoadDisc_DAT(imageFile()) == Engine::Outcome::Refused) {
        state.SkipWithError("the load was refused");
        return;
    }
    const TempFile out("plain");
    for (auto _ : state) {
        std::ofstream o(out.path, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char *>(Module1::DiscImg.data()),
                static_cast<std::streamsize>(Module1::DiscImg.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(Module1::DiscImg.size()));
}

} // namespace

BENCHMARK(BM_OpenHardDisc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIntoMappedMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewHardDisc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveHardDisc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
