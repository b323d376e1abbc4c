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

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace fs = std::filesystem;

namespace
{

// 40 groups in the root, 40 directories in each, and one more level below 360 of those: 2,000
// directories. Files: 6 in each group, 11 in each directory of the second level, 6 in each of the
// third: 20,000, of 1 byte to 5,000 bytes.
constexpr int kGroups = 40;
constexpr int kPerGroup = 40;
constexpr int kDeeper = 360;

std::string discLines(int &directories, int &files)
{
    std::string lines;
    int n = 0;
    const auto addFiles = [&](const std::string &dir, int count) {
        for (int f = 0; f < count; ++f, ++n) {
            char line[96];
            std::snprintf(line, sizeof line, "%s.F%02d 1900 801F %X\n", dir.c_str(), f,
                          1 + (n * 7919) % 5000);
            lines += line;
        }
    };
    for (int g = 0; g < kGroups; ++g) {
        const std::string group = "$.G" + std::to_string(g);
        lines += group + "/\n";
        ++directories;
        addFiles(group, 6);
        for (int d = 0; d < kPerGroup; ++d) {
            const std::string dir = group + ".D" + std::to_string(d);
            lines += dir + "/\n";
            ++directories;
            addFiles(dir, 11);
            if (g * kPerGroup + d < kDeeper) {
                lines += dir + ".S/\n";
                ++directories;
                addFiles(dir + ".S", 6);
            }
        }
    }
    files = n;
    return lines;
}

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

        TestSupport::buildImage(discLines(made->directories, made->files), 2048 * 4 * 33);
        made->image = fs::path(made->folder.path().toStdString()) / "big.dat";
        Module2::SaveDisc_DAT(made->image);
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
    for (auto _ : state)
        Module2::LoadDisc_DAT(s.image);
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
