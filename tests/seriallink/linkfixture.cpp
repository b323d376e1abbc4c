#include "linkfixture.h"

#include "appshell/preferences.h"
#include "seriallink/frmtrace.h"
#include "seriallink/linkstate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QWidget>

#include <algorithm>
#include <random>

void LinkTest::SetUp()
{
    m_savedTimeouts = Module7::timeouts;
    // The waits for a reply keep their length: the simulated BBC runs on a thread of its own, which
    // a busy machine may hold up for a good while. A test in which the BBC falls silent shortens
    // them (expectSilence). A drain ends at every failure, so it is short; the simulated BBC writes
    // every reply whole, so no silence that short falls inside one.
    Module7::timeouts.drain = 250;

    Module1::RXHead = 0;
    Module1::RXTail = 0;
    Module1::RXLen = 0;
    Module1::RXTimeout = false;
    Module1::gSerialPort = 0;
    Module1::gSerialPortOpen = false;
    Module1::TXAbort = false;
    Module1::gTraceWindow = false;
    Module1::gTraceFileOpen = false;

    m_bbc = std::make_unique<sim::SimBbc>();
    m_link = std::make_unique<SerialLink>();
    const QString path = QString::fromStdString(m_bbc->slavePath());
    m_link->hooks.portList = [path] { return QStringList{path}; };
    m_link->hooks.chosenSpeed = [this] { return m_chosenSpeed; };
    m_link->hooks.message = [this](const QString &text, const QString &title) {
        m_messages.emplace_back(text, title);
    };
    HostDialogs::chooser = [this](const HostDialogs::Request &request) {
        m_dialogs.push_back(request);
        return m_saveName.isEmpty() ? std::nullopt
                                    : std::optional<std::filesystem::path>(HostDialogs::toPath(m_saveName));
    };
    // Nothing blocks: a serial window is shown and the test drives it.
    m_link->hooks.showModal = [](QWidget &window) { window.show(); };
    m_link->hooks.companionPlaces = [this](const QString &name) {
        return QStringList{m_companionDir.filePath(name)};
    };
    ASSERT_TRUE(m_prefFolder.isValid());
    XMLPreferences::setPrefFolder(m_prefFolder.path());
    XMLPreferences::InitPrefFile(XMLPreferences::kPrefFileName);
    sim::SimBbc *bbc = m_bbc.get();
    QObject::connect(m_link->Serial1, &QSerialPort::bytesWritten, m_link.get(),
                     [bbc](qint64 n) { bbc->noteWritten(n, bbc->portSpeed()); });
    ASSERT_TRUE(m_link->configurePort());
}

void LinkTest::TearDown()
{
    if (Module1::frmTr)
        Module1::frmTr->close();
    QCoreApplication::processEvents();
    Module1::gTraceFile.reset();
    Module1::gTraceFileOpen = false;
    Module1::gTraceWindow = false;
    m_link->closePort();
    m_link.reset();
    m_bbc.reset();
    Module7::timeouts = m_savedTimeouts;
    HostDialogs::chooser = nullptr;
    XMLPreferences::setPrefFolder(QString());
}

std::vector<uint8_t> bytesOf(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> sampleDisc(int sectors, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> disc(static_cast<size_t>(sectors) * 256);
    for (size_t i = 0; i < disc.size(); ++i) {
        const bool blank = (i / 256) % 10 == 0;
        // Plenty of escape characters and short runs, so every item of the format occurs.
        const int r = byte(rng);
        disc[i] = blank ? 0 : static_cast<uint8_t>(r < 24 ? 27 : (r < 40 ? 0xE5 : byte(rng)));
    }
    return disc;
}

void LinkTest::openAt19200()
{
    m_bbc->setBbcSpeed(19200);
    m_link->setLineSpeed(19200);
    Module7::Send_Char("");
    ASSERT_TRUE(m_link->Serial1->isOpen());
}

bool LinkTest::bbcReadEverything()
{
    const auto done = [this] {
        return m_link->Serial1->bytesToWrite() == 0 &&
               static_cast<int64_t>(m_bbc->received().size()) >= m_bbc->notedBytes();
    };
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        Module7::DoEvents(5);
    return done();
}

std::string LinkTest::linkSaid()
{
    std::string said = "messages [";
    for (const auto &[text, title] : m_messages)
        said += " \"" + text.toStdString() + "\" (" + title.toStdString() + ")";
    said += " ], commands [";
    for (std::string command : m_bbc->commands()) {
        std::replace(command.begin(), command.end(), '\r', '|');
        said += " " + command;
    }
    return said + " ]";
}

void LinkTest::expectSilence()
{
    Module7::timeouts.firstReplyByte = 1500;
    Module7::timeouts.streamByte = 1000;
    Module7::timeouts.escapeByte = 500;
}

bool LinkTest::waitForBytes(qint64 n)
{
    // The link moves what the port takes in to its ring as it comes; once the ring is full it drops the
    // rest and says so.
    const int32_t before = Module1::RXLen;
    const auto arrived = [&] {
        return m_link->lossPending() || Module1::RXLen - before + m_link->Serial1->bytesAvailable() >= n;
    };
    QElapsedTimer clock;
    clock.start();
    while (!arrived() && clock.elapsed() < 10000)
        Module7::DoEvents(5);
    return arrived();
}
