// The *EXALL audit of a folder of 1,000 floppy images (160K and 320K ".adf", 640K ".adl", each with a
// small tree of files, in ten sub-folders), from the command until the audit file is closed, beside the
// anchor of reading every byte of the same files. Aim: no more than three times the anchor.

#include "appshell/app.h"
#include "appshell/hostdialogs.h"
#include "appshell/preferences.h"
#include "appshell/uihooks.h"
#include "engine/engine.h"
#include "mainwindow/frmmain.h"
#include "tests/support/imagebuilder.h"

#include <QApplication>
#include <QStandardPaths>
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

constexpr int kFolders = 10;
constexpr int kImagesPerFolder = 100;

struct Disc {
    int64_t sectors;
    const char *extension;
};
constexpr Disc kDiscs[] = {{640, ".adf"}, {1280, ".adf"}, {2560, ".adl"}};

// A few directories of a few files each, different for every variant.
std::string discLines(int variant)
{
    std::string lines;
    for (int d = 0; d < 3 + variant; ++d) {
        const std::string dir = "$.DIR" + std::to_string(d);
        lines += dir + "/\n";
        for (int f = 0; f < 8; ++f)
            lines += dir + ".FILE" + std::to_string(f) + " 1900 801F " + std::to_string(100 + 37 * f) + "\n";
    }
    return lines;
}

// The file bytes of an image of that size, saved in its layout.
std::vector<uint8_t> imageFile(const Disc &disc, int variant, const fs::path &scratch)
{
    if (!TestSupport::buildImage(discLines(variant), disc.sectors) ||
        (disc.sectors == 2560 ? Module2::SaveDisc_ADL(scratch) : Module2::SaveDisc_ADF(scratch)) ==
            Engine::Outcome::Refused)
        return {};
    std::ifstream in(scratch, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One application on the offscreen platform, the main window, and the folder of images; all of it
// is taken down and the folder removed when the program ends.
struct Setup {
    std::unique_ptr<QApplication> application;
    fs::path folder;
    fs::path images;
    fs::path output;
    frmMain *window = nullptr;
    int64_t bytes = 0;

    Setup()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        static int argc = 1;
        static char name[] = "bench_audit";
        static char *argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
        folder = fs::temp_directory_path() / ("tavisk-bench-audit-" + std::to_string(::getpid()));
        images = folder / "images";
        output = folder / "exall.txt";
        fs::create_directories(images);
        XMLPreferences::setPrefFolder(QString::fromStdString(folder.string()));
        App::create();
        AppShell::wireEngineHooks();
        Module1::ui.message = [](const std::string &text) { std::cerr << "message: " << text << "\n"; };
        HostDialogs::chooser = [this](const HostDialogs::Request &request) {
            return request.kind == HostDialogs::Kind::Folder ? images : output;
        };
        window = frmMain::instance();
        writeImages();
    }
    ~Setup()
    {
        delete frmMain::existing();
        HostDialogs::chooser = nullptr;
        AppShell::unwireEngineHooks();
        XMLPreferences::setPrefFolder(QString());
        application.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    Setup(const Setup &) = delete;
    Setup &operator=(const Setup &) = delete;

    void writeImages()
    {
        std::vector<std::pair<const Disc *, std::vector<uint8_t>>> variants;
        for (int variant = 0; variant < 3; ++variant)
            for (const Disc &disc : kDiscs)
                variants.emplace_back(&disc, imageFile(disc, variant, folder / "scratch"));
        fs::remove(folder / "scratch");
        for (int f = 0; f < kFolders; ++f) {
            const fs::path sub = images / ("set" + std::to_string(f));
            fs::create_directory(sub);
            for (int i = 0; i < kImagesPerFolder; ++i) {
                const auto &[disc, bytes] = variants[static_cast<size_t>(i) % variants.size()];
                std::ofstream(sub / ("disc" + std::to_string(i) + disc->extension), std::ios::binary)
                    .write(reinterpret_cast<const char *>(bytes.data()),
                           static_cast<std::streamsize>(bytes.size()));
                this->bytes += static_cast<int64_t>(bytes.size());
            }
        }
        // The audit starts from a clean image: no save offer.
        Module3::NewDisc(160, 1, 16);
    }
};

std::unique_ptr<Setup> s_setup;

Setup &setup()
{
    if (!s_setup)
        s_setup = std::make_unique<Setup>();
    return *s_setup;
}

void BM_AuditFolderOfImages(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state)
        s.window->DiscEXALLDrive_Action();
    if (s.window->FileCount != kFolders * kImagesPerFolder)
        state.SkipWithError("the audit did not find every image");
    state.counters["images"] = s.window->FileCount;
    state.counters["audit file bytes"] = static_cast<double>(fs::file_size(s.output));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes);
}
BENCHMARK(BM_AuditFolderOfImages)->Unit(benchmark::kMillisecond);

// The anchor: the same folders walked and every file read whole.
void BM_ReadAllImageBytes(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        int64_t total = 0;
        for (const fs::directory_entry &item : fs::recursive_directory_iterator(s.images)) {
            if (!item.is_regular_file())
                continue;
            std::vector<uint8_t> bytes(static_cast<size_t>(item.file_size()));
            std::ifstream in(item.path(), std::ios::binary);
            in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            total += in.gcount();
            benchmark::DoNotOptimize(bytes.data());
        }
        if (total != s.bytes)
            state.SkipWithError("not every byte was read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.bytes);
}
BENCHMARK(BM_ReadAllImageBytes)->Unit(benchmark::kMillisecond);

} // namespace

// Our own main, so that the window, the application and the folder of images go before the program's
// exit, where Qt can no longer take its windows down.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    s_setup.reset();
    return 0;
}
