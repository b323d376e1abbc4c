// What a user waits for when opening a view window on a large file: a 64K file shown as a hex
// dump and as a disassembly, from the command until the window holds the whole text and has
// been drawn.

#include "bench/qtbench.h"
#include "engine/blank.h"
#include "engine/image.h"
#include "viewers/frmview.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{

constexpr int32_t kFileSector = 7;
constexpr int64_t kFileLength = 65536;

// Events are let run during a build, as the program does.
void startApplication()
{
    Module1::ui.doEvents = [] { QCoreApplication::processEvents(); };
}

// A 640K disc whose sectors from 7 on hold 64K of varied code and data (the same bytes as the
// renderer benchmark's), as the file list row of a file there shows it.
ViewSelection bigFile()
{
    Module3::NewDisc(160, 1, 16);
    uint32_t x = 12345;
    for (int64_t i = 0; i < kFileLength; ++i) {
        x = x * 1103515245u + 12345u;
        Module1::putByte(kFileSector * Module1::kSectorSize + i, static_cast<uint8_t>(x >> 16));
    }
    ViewSelection row;
    row.name = QStringLiteral("BIG");
    row.attributes = QStringLiteral("WR");
    row.load = QStringLiteral("00001900");
    row.exec = QStringLiteral("00001900");
    row.length = QStringLiteral("00010000");
    row.sector = QStringLiteral("000007");
    return row;
}

void openView(benchmark::State &state, ViewMode mode)
{
    startApplication();
    const ViewSelection row = bigFile();
    for (auto _ : state) {
        auto *view = new frmView;
        view->Tag = mode;
        view->Selection = row;
        view->show();
        view->Show_File();
        QCoreApplication::processEvents();
        state.PauseTiming();
        benchmark::DoNotOptimize(view->shownText().size());
        delete view;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_ViewWindowHex64K(benchmark::State &state)
{
    openView(state, ViewHex);
}
BENCHMARK(BM_ViewWindowHex64K)->Unit(benchmark::kMillisecond);

void BM_ViewWindowDisassembly64K(benchmark::State &state)
{
    openView(state, ViewDisassembly);
}
BENCHMARK(BM_ViewWindowDisassembly64K)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return QtBench::run(argc, argv, [] { Module1::ui.doEvents = nullptr; });
}
