// A recursive delete of a directory tree of 2,000 to 40,000 one-sector files on a 64 MB hard disc,
// with the files scattered over the disc (each beside a file that stays, so each release leaves a
// hole of its own) and, as the anchor, the same tree stored in one piece. Aim: the scattered tree
// within 3x of the one in one piece, and both linear in the number of files.

#include "engine/engine.h"
#include "tests/support/imagebuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace
{

constexpr int kFilesPerDirectory = 40;

struct Disc {
    std::vector<uint8_t> image; // the sectors up to the free space at the end of the disc
};

// $.<top>.Gg.Dd.Fk: 40 files a directory, 40 directories a group.
std::string line(const char *top, int i)
{
    const int d = i / kFilesPerDirectory;
    char text[80];
    std::snprintf(text, sizeof text, "$.%s.G%d.D%d.F%d 0 0 %X\n", top, d / kFilesPerDirectory,
                  d % kFilesPerDirectory, i % kFilesPerDirectory, 1 + (i * 37) % 256);
    return text;
}

Disc makeDisc(int files, bool scattered)
{
    std::string lines;
    if (scattered) {
        for (int i = 0; i < files; ++i)
            lines += line("DEL", i) + line("KEEP", i);
    } else {
        for (int i = 0; i < files; ++i)
            lines += line("DEL", i);
        for (int i = 0; i < files; ++i)
            lines += line("KEEP", i);
    }
    if (!TestSupport::buildImage(lines, TestSupport::kBigHardDiscSectors)) {
        std::fprintf(stderr, "could not build the disc of %d files\n", files);
        std::abort();
    }
    const int64_t used = ImageFile::usedSectors(FreeSpace::discSectors()) * Module1::kSectorSize;
    return Disc{{Module1::DiscImg.begin(), Module1::DiscImg.begin() + used}};
}

const Disc &disc(int files, bool scattered)
{
    static std::map<std::pair<int, bool>, Disc> discs;
    auto it = discs.find({files, scattered});
    if (it == discs.end())
        it = discs.emplace(std::make_pair(files, scattered), makeDisc(files, scattered)).first;
    return it->second;
}

void deleteTree(benchmark::State &state, bool scattered)
{
    const int files = static_cast<int>(state.range(0));
    const Disc &d = disc(files, scattered);
    int compactions = 0;
    Module1::ui.statusLine = [&compactions](const std::string &text) {
        compactions += text == "Compacting Disc" ? 1 : 0;
    };
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(Module1::DiscImg.data(), d.image.data(), d.image.size());
        Module2::GetFreeSpaceMap();
        const int32_t top = TestSupport::directorySector("$.DEL");
        compactions = 0;
        state.ResumeTiming();
        if (Module2::DeleteDirectory(Catalogue::kRootSector, top, "DEL", false, true) ==
            Engine::Outcome::Refused)
            state.SkipWithError("the delete was refused");
    }
    Module1::ui.statusLine = nullptr;
    if (Module2::GetPos(Catalogue::kRootSector, "DEL") != -1)
        state.SkipWithError("the tree is still there");
    state.counters["files"] = files;
    state.counters["compactions"] = compactions;
    state.SetItemsProcessed(state.iterations() * files);
}

void BM_DeleteScatteredTree(benchmark::State &state)
{
    deleteTree(state, true);
}
BENCHMARK(BM_DeleteScatteredTree)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

void BM_DeleteTreeInOnePiece(benchmark::State &state)
{
    deleteTree(state, false);
}
BENCHMARK(BM_DeleteTreeInOnePiece)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

} // namespace
