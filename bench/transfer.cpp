// What a user waits for when copying a 640K disc to and from the BBC: a whole disc image received
// and sent over a pseudo-terminal to the simulated BBC, whose line runs at 19200 baud. Reported
// beside the time: the bytes on the wire both ways, and the protocol's own floor, that is those
// bytes at 19200 baud and the waits it mandates: the 1 ms after each stream byte sent, which runs
// while that byte is on the line, so such a byte takes the longer of the two; and the silence that
// ends each reply.

#include "appshell/hostdialogs.h"
#include "bench/qtbench.h"
#include "engine/blank.h"
#include "seriallink/link.h"
#include "seriallink/linkstate.h"
#include "seriallink/modhard.h"
#include "seriallink/protocol/transferfile.h"
#include "seriallink/seriallink.h"
#include "seriallink/transfers.h"
#include "tests/seriallink/simbbc.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace
{

constexpr int kBaud = 19200;
constexpr int64_t kSectors = 2560;
constexpr int32_t kReplySilenceMs = 20;

// A freshly formatted 640K disc with 8K of incompressible bytes and 16K of text after its root.
std::vector<uint8_t> sampleDisc()
{
    std::vector<uint8_t> disc(BlankDisc::blankImage(kSectors));
    uint32_t x = 12345;
    for (size_t i = 7 * 256; i < 39 * 256; ++i) {
        x = x * 1103515245u + 12345u;
        disc[i] = static_cast<uint8_t>(x >> 16);
    }
    const std::string text = "10 PRINT \"HELLO WORLD\"\r20 GOTO 10\r";
    for (size_t i = 0; i < 64 * 256; ++i)
        disc[39 * 256 + i] = static_cast<uint8_t>(text[i % text.size()]);
    return disc;
}

// One link to one simulated BBC, connected at 19200 baud, with short time-outs and no dialogs.
class Bench
{
public:
    Bench()
    {
        m_saved = Module7::timeouts;
        Module7::timeouts.firstReplyByte = 2000;
        Module7::timeouts.replyByte = kReplySilenceMs;
        Module7::timeouts.streamByte = 2000;
        Module7::timeouts.escapeByte = 500;
        Module7::timeouts.drain = 100;
        Module1::RXHead = Module1::RXTail = Module1::RXLen = 0;
        Module1::TXAbort = false;
        Module1::gTraceWindow = false;

        m_bbc = std::make_unique<sim::SimBbc>();
        m_link = std::make_unique<SerialLink>();
        const QString path = QString::fromStdString(m_bbc->slavePath());
        m_link->hooks.portList = [path] { return QStringList{path}; };
        m_link->hooks.message = [this](const QString &text, const QString &) { m_messages << text; };
        // Every file dialog answers the one image; the transfer window's place goes nowhere.
        HostDialogs::chooser = [this](const HostDialogs::Request &) {
            return std::optional<std::filesystem::path>(HostDialogs::toPath(m_dir.filePath("disc.adl")));
        };
        sim::SimBbc *bbc = m_bbc.get();
        QObject::connect(m_link->Serial1, &QSerialPort::bytesWritten, m_link.get(),
                         [bbc](qint64 n) { bbc->noteWritten(n, bbc->portSpeed()); });
        m_link->configurePort();
        m_savedHooks = Transfers::hooks;
        Transfers::hooks.checkBeforeTransfer = [] { return false; };
        Transfers::hooks.playWave = [] { return false; };

        sim::Faults faults;
        faults.bufferSize = 16384;
        m_bbc->setFaults(faults);
        m_bbc->setBbcSpeed(kBaud);
        m_bbc->setLineRate(kBaud);
        m_link->setLineSpeed(kBaud);
        Module7::Send_Char("");
    }
    ~Bench()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->close();
        // Closed transfer windows delete themselves: let that happen while the link still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_link->closePort();
        Module1::gSerialPortOpen = false;
        m_link.reset();
        m_bbc.reset();
        Transfers::hooks = m_savedHooks;
        HostDialogs::chooser = nullptr;
        Module7::timeouts = m_saved;
    }

    sim::SimBbc &bbc() { return *m_bbc; }
    // The messages the transfers showed, for an error report.
    std::string messages() const { return m_messages.join("; ").toStdString(); }
    // The image file that a send reads, in the layout of its name.
    void writeImage(const std::vector<uint8_t> &disc)
    {
        Transfer::TransferFile file;
        std::string error;
        file.openForUpdate(m_dir.filePath("disc.adl").toStdString(), Transfer::layoutLength(true, kSectors),
                           error);
        file.writeBlock(0, kSectors, disc);
    }

    // Reports the bytes on the wire and the floor of what ran since the counts were last taken.
    void report(benchmark::State &state, double seconds, int64_t paced)
    {
        const int64_t toBbc = static_cast<int64_t>(m_bbc->received().size()) - m_toBbc;
        const int64_t fromBbc = m_bbc->sentBytes() - m_fromBbc;
        const int64_t replies = static_cast<int64_t>(m_bbc->commands().size()) - m_replies;
        const double byteTime = 10.0 / kBaud;
        const double floor = static_cast<double>(toBbc + fromBbc - paced) * byteTime +
                             static_cast<double>(paced) * std::max(byteTime, 0.001) +
                             static_cast<double>(replies) * kReplySilenceMs / 1000.0;
        state.counters["wire_bytes"] = static_cast<double>(toBbc + fromBbc);
        state.counters["floor_s"] = floor;
        state.counters["time_s"] = seconds;
        state.counters["time_over_floor"] = seconds / floor;
    }
    void markCounts()
    {
        m_toBbc = static_cast<int64_t>(m_bbc->received().size());
        m_fromBbc = m_bbc->sentBytes();
        m_replies = static_cast<int64_t>(m_bbc->commands().size());
    }
    // Stream bytes the program sent (each is followed by the mandated 1 ms), since the mark.
    int64_t streamBytesSinceMark()
    {
        int64_t n = 0;
        const std::vector<sim::ReceivedByte> bytes = m_bbc->received();
        for (size_t i = static_cast<size_t>(m_toBbc); i < bytes.size(); ++i)
            n += bytes[i].writeSize == 1 ? 1 : 0;
        return n;
    }

private:
    std::unique_ptr<sim::SimBbc> m_bbc;
    std::unique_ptr<SerialLink> m_link;
    QTemporaryDir m_dir;
    Module7::Timeouts m_saved;
    Transfers::Hooks m_savedHooks;
    QStringList m_messages;
    int64_t m_toBbc = 0;
    int64_t m_fromBbc = 0;
    int64_t m_replies = 0;
};

void BM_Receive640K(benchmark::State &state)
{
    Bench bench;
    bench.bbc().setDisc(0, sampleDisc());
    bool ok = true;
    double seconds = 0;
    for (auto _ : state) {
        bench.markCounts();
        QElapsedTimer clock;
        clock.start();
        std::filesystem::path file;
        ok = Module8::RX_DISC(0, Module8::kDiscImage, file) == Engine::Outcome::Done && ok;
        seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    }
    if (!ok)
        state.SkipWithError(("the receive did not end cleanly: " + bench.messages()).c_str());
    bench.report(state, seconds, 0);
}

void BM_Send640K(benchmark::State &state)
{
    Bench bench;
    const std::vector<uint8_t> disc = sampleDisc();
    bench.writeImage(disc);
    // The BBC's disc has the image's map, so *FREE finds it big enough, and other bytes elsewhere.
    std::vector<uint8_t> bbcDisc(disc.size(), 0xE5);
    std::copy_n(disc.begin(), 512, bbcDisc.begin());
    bench.bbc().setDisc(0, bbcDisc);
    double seconds = 0;
    int64_t paced = 0;
    for (auto _ : state) {
        bench.markCounts();
        QElapsedTimer clock;
        clock.start();
        Module9::TX_DISC(0, Module8::kDiscImage);
        seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        paced = bench.streamBytesSinceMark();
    }
    if (bench.bbc().disc(0) != disc)
        state.SkipWithError(("the BBC's disc is not the image sent: " + bench.messages()).c_str());
    bench.report(state, seconds, paced);
}

BENCHMARK(BM_Receive640K)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Send640K)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return QtBench::run(argc, argv, nullptr);
}
