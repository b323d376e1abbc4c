// Opening a 64 MB hard disc image of 2,000 directories and 20,000 files in the main window: the
// load, the whole directory tree built and opened, and the root directory listed and drawn.
// Aim: well under a second for the whole open.

#include "appshell/app.h"
#include "appshell/uihooks.h"
#include "bench/qtbench.h"
#include "engine/engine.h"
#include "mainwindow/frmmain.h"
#include "tests/support/imagebuilder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

namespace
{

struct Setup {
    QTemporaryDir folder;
    fs::path image;
    frmMain *window = nullptr;
    int directories = 0;
    int files = 0;
};

std::unique_ptr<Setup> made;

Setup &setup()
{
    if (!made) {
        made = std::make_unique<Setup>();
        App::create();
        AppShell::wireEngineHooks();
        Module1::ui.message = [](const std::string &text) { std::cerr << "message: " << text << "\n"; };
        made->window = frmMain::instance();

        TestSupport::buildImage(TestSupport::bigHardDiscLines(made->directories, made->files),
                                TestSupport::kBigHardDiscSectors);
        made->image = fs::path(made->folder.path().toStdString()) / "big.dat";
        if (Module2::SaveDisc_DAT(made->image) == Engine::Outcome::Refused) {
            std::cerr << "could not save " << made->image << "\n";
            std::abort();
        }
    }
    return *made;
}

// The window goes before the application, and the folder with the image file goes with the setup.
void tearDown()
{
    delete frmMain::existing();
    AppShell::unwireEngineHooks();
    made.reset();
}

void BM_OpenHardDiscAndShowTree(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        s.window->OpenDisc(s.image);
        QCoreApplication::processEvents(); // the tree and the list are drawn
    }
    int rows = 0;
    for (QTreeWidgetItemIterator it(s.window->tvwDB); *it; ++it)
        ++rows;
    if (rows != s.directories + 1)
        state.SkipWithError("the tree does not show every directory");
    state.counters["tree rows"] = rows;
    state.counters["files"] = s.files;
    state.counters["list rows"] = s.window->lvwDB->topLevelItemCount();
}
BENCHMARK(BM_OpenHardDiscAndShowTree)->Unit(benchmark::kMillisecond);

// The share of the open that is the engine's load of the file alone.
void BM_LoadHardDiscOnly(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        if (Module2::LoadDisc_DAT(s.image) == Engine::Outcome::Refused) {
            state.SkipWithError("the load was refused");
            break;
        }
    }
}
BENCHMARK(BM_LoadHardDiscOnly)->Unit(benchmark::kMillisecond);

// The share that is the browser: the tree rebuilt and opened, and the root listed.
void BM_RebuildTree(benchmark::State &state)
{
    Setup &s = setup();
    s.window->OpenDisc(s.image);
    for (auto _ : state) {
        s.window->RebuildTree();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RebuildTree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return QtBench::run(argc, argv, tearDown);
}
