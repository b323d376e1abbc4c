// The senders of the companion program and of the format program, typing into the simulated BBC at
// 1200 baud: line ends, pacing, the completion and abort lines, the loader and the raw bytes, missing
// files, and the port left open at 19200.

#include "linkfixture.h"

#include "seriallink/frmsenders.h"
#include "seriallink/linkstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>

#include <chrono>
#include <functional>
#include <memory>
#include <numeric>

namespace
{

using namespace std::chrono_literals;

// Windows come from instance() and are held in QPointers, so TearDown deletes only those still
// alive. The static byte pace is saved and restored around each test.
class Sender : public LinkTest
{
protected:
    void TearDown() override
    {
        // A QPointer reads null once its window is deleted, and deleting null does nothing, so
        // each window is deleted at most once.
        for (QWidget *window : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_format)})
            delete window;
        // The menu commands let their windows go later; they go now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // bytePaceMs is static, so a test's change would otherwise carry into later tests.
        frmFormat::bytePaceMs = m_savedPace;
        LinkTest::TearDown();
    }

    void writeCompanion(const QString &name, const QByteArray &bytes)
    {
        // The file goes into the temporary companion folder, which the link searches unless the
        // hook is replaced.
        QFile file(m_companionDir.filePath(name));
        // ASSERT in this void helper returns only from the helper, and the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    frmFirst *first()
    {
        m_first = frmFirst::instance();
        // The window is shown so tests can check that it hides when a send ends.
        m_first->show();
        return m_first;
    }
    frmFormat *format()
    {
        m_format = frmFormat::instance();
        m_format->show();
        return m_format;
    }
    // Everything the BBC received, as text, once it has read all that was written.
    std::string wire()
    {
        // Waits until the machine has read every written byte, then joins all bytes received since
        // the test began.
        EXPECT_TRUE(bbcReadEverything()) << "the BBC never read all that the port wrote";
        std::string text;
        for (const sim::ReceivedByte &b : m_bbc->received())
            text += static_cast<char>(b.byte);
        return text;
    }
    // After every send the port is open again at 19200 and the next command needs no connection.
    void expectPortRestored()
    {
        EXPECT_TRUE(Module1::gSerialPortOpen);
        EXPECT_TRUE(m_link->Serial1->isOpen());
        EXPECT_EQ(m_link->lineSpeed(), 19200);
        EXPECT_EQ(m_bbc->portSpeed(), 19200);
    }
    // Runs step once, when the port has written n bytes.
    void afterWritten(qint64 n, std::function<void()> step)
    {
        // The count lives in a shared_ptr because the lambda is copied into the connection and
        // outlives this call. step fires only on the write that crosses n, not on later ones.
        auto written = std::make_shared<qint64>(0);
        // The link is the context object, so the connection lasts until the link is destroyed.
        QObject::connect(m_link->Serial1, &QSerialPort::bytesWritten, m_link.get(),
                         [written, n, step = std::move(step)](qint64 count) {
                             const qint64 before = *written;
                             *written += count;
                             if (before < n && *written >= n)
                                 step();
                         });
    }

    QPointer<frmFirst> m_first;
    QPointer<frmFormat> m_format;
    // Saved when the fixture is built, before the test body can change it.
    int32_t m_savedPace = frmFormat::bytePaceMs;
};

// The lines typed after a complete program, starting with a CR and ending with the *FX 2,0 line.
const std::string kCompletion = "\r"
                                "REM ******************************\r"
                                "REM File Transfer Complete\r"
                                "REM Type SAVE \"QUORREL\" to save file\r"
                                "REM Then RUN to start program\r"
                                "REM ******************************\r"
                                "*FX 2,0\r";

struct LineEndCase {
    std::string name;
    QByteArray file;
};

class BasicSender : public Sender, public ::testing::WithParamInterface<LineEndCase>
{
};

TEST_P(BasicSender, TypesEveryLineWithCrAloneAt1200BaudThenTheCompletionLines)
{
    // The port was left open at 19200 by an earlier connection.
    openAt19200();
    // The machine is moved to 1200 so it can read the typing, while the fixture's port is still at
    // 19200.
    m_bbc->setBbcSpeed(1200);
    writeCompanion("quorrel.bas", GetParam().file);
    // OK runs the whole send before it returns.
    first()->cmdOK_Action();

    // All three styles arrive with CR alone. Blank lines stay as a lone CR, and the LF file's last
    // line, which has no line end, gains one.
    EXPECT_EQ(wire(), "10REM Quorrel\r20PRINT\r\r30END\r" + kCompletion);
    const auto bytes = m_bbc->received();
    // One character at a time, each with its pause of 10 ms after it. A write that a loaded
    // machine noted only after the simulated BBC had given up waiting carries no note.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i].writeSize == 0)
            continue;
        EXPECT_EQ(bytes[i].speed, 1200) << "byte " << i;
        EXPECT_EQ(bytes[i].writeSize, 1) << "byte " << i;
    }
    // Each byte is followed by a 10 ms pause, so n bytes span at least n - 1 pauses. 8 ms per gap
    // allows for timer jitter.
    EXPECT_GE(bytes.back().at - bytes.front().at, (bytes.size() - 1) * 8ms);
    EXPECT_EQ(m_bbc->garbled(), 0);
    EXPECT_EQ(m_first->pb->value(), 100);
    EXPECT_FALSE(m_first->isVisible());
    EXPECT_TRUE(m_messages.empty());
    // At the end of the send, both the link and the machine are back at 19200.
    expectPortRestored();
}

INSTANTIATE_TEST_SUITE_P(Table, BasicSender,
                         ::testing::Values(LineEndCase{"CR", "10REM Quorrel\r20PRINT\r\r30END\r"},
                                           LineEndCase{"LF", "10REM Quorrel\n20PRINT\n\n30END"},
                                           LineEndCase{"CRLF", "10REM Quorrel\r\n20PRINT\r\n\r\n30END\r\n"}),
                         [](const auto &info) { return info.param.name; });

TEST_F(Sender, CancelInTheMiddleOfALineEndsItWithCrAndTypesTheAbortLines)
{
    // A 66-character line, so a cancel after 10 bytes lands inside it.
    const std::string line = "10REM " + std::string(60, 'x');
    writeCompanion("quorrel.bas", QByteArray::fromStdString(line + "\r20END\r"));
    first();
    // Cancel is clicked from the bytesWritten signal, in the middle of the send.
    afterWritten(10, [this] { m_first->cmdCancel->click(); });
    m_first->cmdOK_Action();

    const std::string abort = "\r"
                              "REM ******************************\r"
                              "REM File Transfer Aborted\r"
                              "REM ******************************\r"
                              "*FX 2,0\r";
    const std::string sent = wire();
    ASSERT_GT(sent.size(), abort.size());
    // The tail must be exactly the abort lines, whose first CR closes the cut line. The part
    // before it must be a proper prefix of the long line.
    const std::string typed = sent.substr(0, sent.size() - abort.size());
    EXPECT_EQ(sent.substr(typed.size()), abort);
    EXPECT_FALSE(typed.empty());
    EXPECT_LT(typed.size(), line.size());
    EXPECT_EQ(typed, line.substr(0, typed.size()));
    // The abort flag raised by Cancel is cleared by the time the send ends.
    EXPECT_FALSE(Module1::TXAbort);
    EXPECT_FALSE(m_first->isVisible());
    expectPortRestored();
}

TEST_F(Sender, CancelBeforeGoSendsNothingAndLeavesThePortAlone)
{
    // Cancel before OK raises the abort flag, hides the window and never opens the port.
    first()->cmdCancel_Action();
    EXPECT_TRUE(Module1::TXAbort);
    EXPECT_FALSE(m_first->isVisible());
    EXPECT_FALSE(m_link->Serial1->isOpen());
    EXPECT_TRUE(wire().empty());
}

TEST_F(Sender, AnEmptyProgramTypesTheCompletionLinesAlone)
{
    writeCompanion("quorrel.bas", "");
    first()->cmdOK_Action();
    EXPECT_EQ(wire(), kCompletion);
    // With nothing to send, the progress value stays at 0.
    EXPECT_EQ(m_first->pb->value(), 0);
}

// A format program of the loader's 5,738 bytes whose sum is 206, with every awkward value in it.
QByteArray formatProgram()
{
    QByteArray bytes;
    // 37 is odd, so every 256 consecutive indexes give every byte value once, including the CR,
    // escape and 0xFF checked below.
    for (int i = 0; i < 5738; ++i) {
        const auto b = static_cast<uint8_t>((i * 37 + 11) % 256);
        // No blank: on the simulated BBC a blank starts a speed command.
        bytes.append(static_cast<char>(b == ' ' ? 0xA0 : b));
    }
    const int sum = std::accumulate(bytes.begin(), bytes.end() - 1, 0,
                                    [](int total, char c) { return total + static_cast<uint8_t>(c); });
    // The last byte makes the total 206 mod 256. For example, if the others sum to 1000, then 1000
    // mod 256 is 232, and (206 - 232 + 256) mod 256 is 230, so 1230 mod 256 is 206.
    bytes[bytes.size() - 1] = static_cast<char>((206 - sum % 256 + 256) % 256);
    return bytes;
}

const std::string kLoader = "10CLS:P.\"Please Wait ...\";:*DISC\r"
                            "20T%=0:F.A%=0TO&1669:C%=GET:T%=(T%+C%)AND255:A%?&2FB3=C%\r"
                            "30IF A% MOD 128 = 0 THEN VDU 46\r"
                            "40N.:*FX2,0\r"
                            "50IFT%=206 CALL &2FB3 ELSE PRINT\"TRANSFER CORRUPT - PLEASE TRY AGAIN\"\r"
                            "RUN\r";

TEST_F(Sender, FormatSenderTypesItsLoaderThenSendsTheProgramsBytesRaw)
{
    // No pause between bytes keeps the 5,738-byte send short.
    frmFormat::bytePaceMs = 0;
    const QByteArray program = formatProgram();
    ASSERT_EQ(program.size(), 5738);
    ASSERT_EQ(std::accumulate(program.begin(), program.end(), 0,
                              [](int total, char c) { return total + static_cast<uint8_t>(c); }) %
                  256,
              206);
    ASSERT_TRUE(program.contains('\r') && program.contains('\x1b') && program.contains('\xff'));
    writeCompanion("Aform", program);
    format()->cmdOK_Action();

    // The loader is typed as text, then the program follows byte for byte, with CR, escape and
    // 0xFF passed unchanged.
    EXPECT_EQ(wire(), kLoader + program.toStdString());
    const auto bytes = m_bbc->received();
    ASSERT_EQ(bytes.size(), kLoader.size() + 5738);
    // One byte a write, at 1200 baud. Among thousands, a write that a loaded machine noted only
    // after the simulated BBC had given up waiting carries no note, and tells nothing.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i].writeSize == 0)
            continue;
        EXPECT_EQ(bytes[i].speed, 1200) << "byte " << i;
        EXPECT_EQ(bytes[i].writeSize, 1) << "byte " << i;
    }
    EXPECT_EQ(m_format->pb->value(), 100);
    EXPECT_FALSE(m_format->isVisible());
    expectPortRestored();
}

TEST_F(Sender, ACancelledFormatSendLeavesNoAbortForTheNextCommand)
{
    writeCompanion("Aform", formatProgram());
    // A 1 ms pace makes the send long enough to be cancelled at a progress value of 5.
    frmFormat::bytePaceMs = 1;
    format();
    QObject::connect(m_format->pb, &QProgressBar::valueChanged, m_format, [this](int value) {
        if (value == 5)
            m_format->cmdCancel->click();
    });
    m_format->cmdOK_Action();
    const std::string sent = wire();
    // The loader arrives whole, but the program is cut short.
    EXPECT_EQ(sent.substr(0, kLoader.size()), kLoader);
    EXPECT_LT(sent.size(), kLoader.size() + 5738);
    EXPECT_FALSE(Module1::TXAbort);
    expectPortRestored();

    // The next command goes out at once, at 19200.
    const size_t before = m_bbc->received().size();
    Module7::Send_Cmd("B\r");
    const auto bytes = m_bbc->received();
    // Exactly two more bytes arrive, the last at 19200, which shows that no abort or slow speed
    // was left behind.
    ASSERT_EQ(wire().size(), before + 2);
    EXPECT_EQ(m_bbc->received().back().speed, 19200);
}

struct MissingCase {
    std::string name;
    bool basic;
    std::string typed;
};

class MissingFile : public Sender, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(MissingFile, IsReportedWithItsAbsolutePathAndThePortIsRestored)
{
    const char *name = GetParam().basic ? "quorrel.bas" : "Aform";
    if (GetParam().basic)
        first()->cmdOK_Action();
    else
        format()->cmdOK_Action();
    ASSERT_EQ(m_messages.size(), 1u);
    // The message names the file and the absolute path searched, and its title is empty.
    EXPECT_EQ(m_messages[0].first, QString(name) + " not found at " + m_companionDir.filePath(name));
    EXPECT_TRUE(m_messages[0].second.isEmpty());
    // Nothing is typed in either case, not even the loader.
    EXPECT_EQ(wire(), GetParam().typed);
    expectPortRestored();
}

INSTANTIATE_TEST_SUITE_P(Table, MissingFile,
                         ::testing::Values(MissingCase{"QuorrelBas", true, ""},
                                           MissingCase{"Aform", false, ""}),
                         [](const auto &info) { return info.param.name; });

TEST_F(Sender, AMissingFileIsLookedForInEveryPlaceAndTheMessageNamesThemAll)
{
    const QString data = m_companionDir.filePath("data/tavisk");
    // Two places are searched: the companion folder, then a data subfolder that does not exist
    // yet.
    m_link->hooks.companionPlaces = [this, data](const QString &name) {
        return QStringList{m_companionDir.filePath(name), data + "/" + name};
    };
    format()->cmdOK_Action();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].first,
              "Aform not found at " + m_companionDir.filePath("Aform") + " or " + data + "/Aform");
    EXPECT_EQ(wire(), "");

    // Found in the second place, it is sent from there.
    m_messages.clear();
    // The second place is created only now, so the first send found nothing in either place.
    ASSERT_TRUE(QDir().mkpath(data));
    QFile aform(data + "/Aform");
    ASSERT_TRUE(aform.open(QIODevice::WriteOnly));
    aform.write(QByteArray("\x01\x02", 2));
    aform.close();
    format()->cmdOK_Action();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(wire(), std::string(kLoader) + "\x01\x02");
}

TEST_F(Sender, APortThatWillNotReopenAt19200IsReportedAndNotFlaggedOpen)
{
    writeCompanion("quorrel.bas", "10END\r");
    first();
    // The path goes away during the send: the port stays open, but cannot be opened again.
    afterWritten(1, [this] { m_link->Serial1->setPortName("/nonexistent/tty"); });
    m_first->cmdOK_Action();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], std::make_pair(QString("Error Opening Serial Port"), QString()));
    // The port is flagged closed, and the port object is closed as well.
    EXPECT_FALSE(Module1::gSerialPortOpen);
    EXPECT_FALSE(m_link->Serial1->isOpen());
}

TEST_F(Sender, APortThatWillNotOpenSendsNothingAndKeepsTheWindow)
{
    // The path is unusable from the start, so the open at 1200 fails.
    m_link->Serial1->setPortName("/nonexistent/tty");
    writeCompanion("quorrel.bas", "10END\r");
    first()->cmdOK_Action();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].first, "Error Opening Serial Port");
    // The window stays shown and the link's speed reads 1200, the speed the failed open was for.
    EXPECT_TRUE(m_first->isVisible());
    EXPECT_FALSE(Module1::gSerialPortOpen);
    EXPECT_EQ(m_link->lineSpeed(), 1200);
}

TEST_F(Sender, GoPressedAgainDuringASendIsRefused)
{
    writeCompanion("quorrel.bas", "10END\r");
    first();
    // OK is clicked again after the first byte is written, yet only one copy of the program is
    // typed.
    afterWritten(1, [this] { m_first->cmdOK->click(); });
    m_first->cmdOK_Action();
    EXPECT_EQ(wire(), "10END\r" + kCompletion);
}

TEST_F(Sender, TheMenuCommandsShowTheirWindowsOrSayThereIsNoPort)
{
    QStringList shown;
    // showModal only records titles, so neither window blocks.
    m_link->hooks.showModal = [&shown](QWidget &window) { shown << window.windowTitle(); };
    EXPECT_FALSE(m_link->QuorrelSendBasicProgram_Action());
    EXPECT_FALSE(m_link->QuorrelSendFormatProgram_Action());
    EXPECT_EQ(shown, (QStringList{"Send Basic Program", "Send Format Program"}));

    // With an empty list, neither window is shown, and each command adds the no-port message.
    m_link->hooks.portList = [] { return QStringList{}; };
    EXPECT_FALSE(m_link->QuorrelSendBasicProgram_Action());
    EXPECT_FALSE(m_link->QuorrelSendFormatProgram_Action());
    EXPECT_EQ(shown.size(), 2);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1], std::make_pair(QString("No Serial Ports Found On System"), QString()));
}

} // namespace
