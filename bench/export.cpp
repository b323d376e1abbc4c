// Exporting a 64 MB hard disc of 2,000 directories and 20,000 files, every entry with its sidecar,
// against the anchor of writing the same bytes as plain files into the same folders.
// Aim: the export takes no more than 3 times the anchor. Both write to the same disc, whose state
// drifts from run to run: compare them interleaved, e.g.
//   bench_export --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true

#include "engine/export.h"
#include "engine/engine.h"
#include "tests/support/imagebuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct PlainFile {
    fs::path path;
    std::string_view bytes;
};

struct Setup {
    fs::path folder;
    std::vector<fs::path> folders; // the directories, parents first
    std::vector<PlainFile> files;
    int directories = 0;
    int fileCount = 0;

    Setup()
    {
        folder = fs::temp_directory_path() / ("tavisk-bench-export-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        TestSupport::buildImage(TestSupport::bigHardDiscLines(directories, fileCount),
                                TestSupport::kBigHardDiscSectors);
        // The anchor's plan: the same folders and the same bytes, read from the catalogue once.
        const fs::path out = folder / "plain";
        std::vector<fs::path> at{out};
        Catalogue::Walk walk;
        walk.entry = [&](const Catalogue::Entry &entry, const Catalogue::Place &in) {
            const fs::path path = at[static_cast<size_t>(in.depth)] / Module2::ADFS_TO_MAC(entry.name());
            if (entry.isDirectory()) {
                at.resize(static_cast<size_t>(in.depth) + 1);
                at.push_back(path);
                folders.push_back(path);
            } else {
                const int64_t e = entry.offset();
                files.push_back(
                    {path, std::string_view(reinterpret_cast<const char *>(Module1::DiscImg.data()) +
                                                entry.child() * Module1::kSectorSize,
                                            Module1::readLE(e + Catalogue::kLength, 4))});
            }
            return Catalogue::Step::Go;
        };
        Catalogue::walk(walk);
    }
    ~Setup() { fs::remove_all(folder); }
};

Setup &setup()
{
    static Setup s;
    return s;
}

void BM_ExportHardDisc(benchmark::State &state)
{
    Setup &s = setup();
    const fs::path out = s.folder / "export";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        Export::Exporter exporter(out);
        const Engine::Outcome written = exporter.contents(out, Catalogue::kRootSector);
        if (written == Engine::Outcome::Refused || exporter.finish() == Engine::Outcome::Refused ||
            !exporter.damaged().empty()) {
            state.SkipWithError("the export did not write everything");
            break;
        }
    }
    fs::remove_all(out);
    state.counters["files"] = s.fileCount;
    state.counters["directories"] = s.directories;
}
BENCHMARK(BM_ExportHardDisc)->Unit(benchmark::kMillisecond);

// The anchor: the folders made and each file's bytes written with a plain stream, nothing more.
void BM_WritePlainFiles(benchmark::State &state)
{
    Setup &s = setup();
    const fs::path out = s.folder / "plain";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        fs::create_directory(out);
        for (const fs::path &folder : s.folders)
            fs::create_directory(folder);
        for (const PlainFile &file : s.files) {
            std::ofstream stream(file.path, std::ios::binary);
            stream.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        }
    }
    fs::remove_all(out);
    state.counters["files"] = static_cast<double>(s.files.size());
}
BENCHMARK(BM_WritePlainFiles)->Unit(benchmark::kMillisecond);

} // namespace
