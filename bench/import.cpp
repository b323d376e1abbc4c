// Importing a host folder of many small files, each with its sidecar, into a hard disc image.
// A directory holds at most 47 entries, so the files lie in sub-folders of 40; the figure to
// watch is the time per file, which should not grow with the number of files.

#include "engine/engine.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

constexpr int kFilesPerFolder = 40;

void writeText(const fs::path &file, const std::string &text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// The prefix followed by n in two digits at least.
std::string numbered(const char *prefix, int n)
{
    std::string text(prefix);
    if (n < 10)
        text += '0';
    return text.append(std::to_string(n));
}

// host/TOP with its sidecar, holding sub-folders D00, D01, ... of up to 40 files each.
fs::path makeHostTree(int files)
{
    const fs::path root = fs::temp_directory_path() /
                          ("tavisk-bench-import-" + std::to_string(::getpid()) + "-" + std::to_string(files));
    fs::remove_all(root);
    const fs::path top = root / "TOP";
    fs::create_directories(top);
    writeText(root / "TOP.INF", "TOP        DLR\n");
    for (int i = 0; i < files; ++i) {
        const std::string folder = numbered("D", i / kFilesPerFolder);
        if (i % kFilesPerFolder == 0) {
            fs::create_directories(top / folder);
            writeText(top / (folder + ".INF"), folder + "        DLR\n");
        }
        const std::string name = numbered("FILE", i % kFilesPerFolder);
        const size_t length = 100 + static_cast<size_t>(i % 7) * 37;
        writeText(top / folder / name, std::string(length, static_cast<char>('A' + i % 26)));
        char line[64];
        std::snprintf(line, sizeof line, "%-10s 00001900 0000801F %08zX WR\n", name.c_str(), length);
        writeText(top / folder / (name + ".INF"), line);
    }
    return root;
}

void BM_ImportFolder(benchmark::State &state)
{
    const int files = static_cast<int>(state.range(0));
    const fs::path root = makeHostTree(files);
    for (auto _ : state) {
        state.PauseTiming();
        Module3::NewDisc(512, 4, 33); // 16 MB hard disc
        state.ResumeTiming();
        if (Module2::ImportFile(2, root / "TOP") == Engine::Outcome::Refused) {
            state.SkipWithError("import refused");
            break;
        }
    }
    state.counters["per_file"] =
        benchmark::Counter(static_cast<double>(files),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    fs::remove_all(root);
}

} // namespace

BENCHMARK(BM_ImportFolder)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
