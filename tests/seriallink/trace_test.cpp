/*
 * Checks the trace window and trace file against the simulated BBC. TraceWindow_Action opens the
 * window, and TraceToFile_Action takes a file from the fixture's save dialog. From then on the
 * link's traffic goes as lines to the pane and, while the window is open, to the file. The file
 * gets records of one length byte and that many bytes of text, added after what it already holds.
 * Closing the window ends file tracing and stores its place in the preferences, and a file whose
 * writes fail is reported once and dropped.
 */
#include "linkfixture.h"

#include "appshell/preferences.h"
#include "seriallink/frmtrace.h"
#include "seriallink/linkstate.h"
#include "tests/support/filesizelimit.h"

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace
{

using namespace std::string_literals;

// The trace file's records, joined back into their texts.
std::vector<std::string> recordsOf(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::vector<std::string> texts;
    // A length byte limits a record to 255 bytes of text, so a longer entry is split over several
    // records; each pass steps over the length byte and its text.
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = static_cast<uint8_t>(bytes[i]);
        texts.emplace_back(bytes.constData() + i + 1, static_cast<size_t>(n));
        i += 1 + n;
    }
    return texts;
}

bool endsWith(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST_F(LinkTest, TraceShowsCommandsAndRepliesAsHexDumps)
{
    QTemporaryDir dir;
    m_saveName = dir.filePath("trace.log");
    EXPECT_FALSE(m_link->TraceWindow_Action());
    ASSERT_TRUE(Module1::frmTr);
    EXPECT_EQ(Module1::frmTr->windowTitle(), "Trace");
    EXPECT_TRUE(Module1::gTraceWindow);
    EXPECT_FALSE(m_link->TraceToFile_Action());
    EXPECT_TRUE(Module1::gTraceFileOpen);
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].kind, HostDialogs::Kind::SaveFile);
    EXPECT_EQ(m_dialogs[0].defaultPath, "trace.log");

    openAt19200();
    Module7::Send_Cmd("B\r");
    std::string reply;
    ASSERT_TRUE(Module7::Get_Response(reply, 65535));

    // A dump line is the direction, offset 0000, each byte as two hex digits and a space, blanks
    // for the unused of 16 columns, then the bytes as text with '.' for control codes: B CR fills
    // 2 columns and leaves 14 of three spaces.
    const std::string tx = "TX: 0000 : 42 0D " + std::string(14 * 3, ' ') + " B.\r\n";
    // The reply 4096 LF CR is six bytes, so ten columns are left blank.
    const std::string rx = "RX: 0000 : 34 30 39 36 0A 0D " + std::string(10 * 3, ' ') + " 4096..\r\n";
    const QString pane = Module1::frmTr->paneText();
    // Each line is matched after a space, so whatever the pane puts before it is left unchecked;
    // the reply must be the pane's last line.
    EXPECT_TRUE(pane.contains(QString::fromStdString(" " + tx))) << pane.toStdString();
    EXPECT_TRUE(pane.endsWith(QString::fromStdString(" " + rx))) << pane.toStdString();
    // The pane shows the lines without their CRs.
    EXPECT_TRUE(Module1::frmTr->rtbTrace->toPlainText().contains(QString::fromStdString(tx).remove('\r')));

    const std::vector<std::string> records = recordsOf(m_saveName);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(endsWith(records[0], " " + tx));
    EXPECT_TRUE(endsWith(records[1], " " + rx));
    EXPECT_EQ(records[0].size(), QString::fromStdString(records[0]).size());
}

TEST_F(LinkTest, TraceFileThatCannotBeOpenedIsReportedAndNoneIsOpen)
{
    QTemporaryDir dir;
    m_saveName = dir.path(); // a folder, not a file
    m_link->TraceToFile_Action();
    EXPECT_FALSE(Module1::gTraceFileOpen);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].first, "Cannot open trace file " + dir.path());
}

TEST_F(LinkTest, CancelledTraceFileDialogChangesNothing)
{
    m_saveName.clear();
    EXPECT_FALSE(m_link->TraceToFile_Action());
    EXPECT_FALSE(Module1::gTraceFileOpen);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LinkTest, WithTheWindowClosedAFileReceivesNothing)
{
    QTemporaryDir dir;
    m_saveName = dir.filePath("trace.log");
    m_link->TraceToFile_Action();
    EXPECT_TRUE(Module1::gTraceFileOpen);
    // Without the window, neither a text nor a hex dump reaches the file: after a flush it is
    // still empty.
    Module7::ShowData("nothing\r");
    Module7::DumpHex("AB", true);
    Module1::gTraceFile->flush();
    EXPECT_EQ(QFileInfo(m_saveName).size(), 0);
}

TEST_F(LinkTest, ChosenFileIsContinuedAndLongEntriesKeptWhole)
{
    QTemporaryDir dir;
    m_saveName = dir.filePath("old.log");
    {
        QFile old(m_saveName);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // An existing record of length 3, "abc", which the chosen file must keep in front of the
        // new ones.
        old.write("\x03"
                  "abc");
    }
    m_link->TraceWindow_Action();
    m_link->TraceToFile_Action();
    const std::string longText = std::string(600, 'L') + "\r\n";
    Module7::ShowData(longText);

    const std::vector<std::string> records = recordsOf(m_saveName);
    // The entry, 600 L's and CR LF LF with whatever goes before them, is over 510 bytes and at
    // most 765, so it takes three records.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], "abc");
    const std::string joined = records[1] + records[2] + records[3];
    // CR LF in a traced text becomes CR LF LF.
    EXPECT_TRUE(endsWith(joined, std::string(600, 'L') + "\r\n\n"));
}

TEST_F(LinkTest, ClosingTheWindowEndsTracingAndRemembersItsPlace)
{
    QTemporaryDir dir;
    m_saveName = dir.filePath("trace.log");
    m_link->TraceWindow_Action();
    m_link->TraceToFile_Action();
    Module1::frmTr->setGeometry(40, 50, 500, 300);
    Module1::frmTr->close();
    EXPECT_FALSE(Module1::gTraceWindow);
    EXPECT_FALSE(Module1::gTraceFileOpen);
    // The place is in the file: a store bound afresh reads it back.
    XMLPreferences::InitPrefFile(XMLPreferences::kPrefFileName);
    using XMLPreferences::GetPrefInteger;
    EXPECT_EQ(GetPrefInteger("TraceLeft", -1), 40);
    EXPECT_EQ(GetPrefInteger("TraceTop", -1), 50);
    EXPECT_EQ(GetPrefInteger("TraceWidth", -1), 500);
    EXPECT_EQ(GetPrefInteger("TraceHeight", -1), 300);

    Module7::ShowData("after\r");
    m_link->TraceWindow_Action();
    EXPECT_EQ(Module1::frmTr->geometry(), QRect(40, 50, 500, 300));
    EXPECT_TRUE(Module1::frmTr->paneText().isEmpty());
}

TEST_F(LinkTest, OpeningAndClosingTheTraceWindowLeavesItsStoredPlaceAsItWas)
{
    m_link->TraceWindow_Action();
    Module1::frmTr->setGeometry(30, 200, 700, 300);
    Module1::frmTr->close();
    // Ten cycles with events processed between them: a shift on each store and restore would add
    // up and show in the geometry or in TraceTop.
    for (int cycle = 0; cycle < 10; ++cycle) {
        m_link->TraceWindow_Action();
        QCoreApplication::processEvents();
        EXPECT_EQ(Module1::frmTr->geometry(), QRect(30, 200, 700, 300)) << "cycle " << cycle;
        Module1::frmTr->close();
    }
    EXPECT_EQ(XMLPreferences::GetPrefInteger("TraceTop", -1), 200);
}

TEST_F(LinkTest, FirstTraceWindowIsCentredAtItsDesignSize)
{
    m_link->TraceWindow_Action();
    EXPECT_EQ(Module1::frmTr->size(), QSize(762, 359));
    EXPECT_EQ(Module1::frmTr->geometry().topLeft(), XMLPreferences::centredOnScreen0(QSize(762, 359)));
    EXPECT_EQ(Module1::frmTr->rtbTrace->geometry(), QRect(0, 0, 762, 359));
}

TEST_F(LinkTest, PaneShedsItsOldestTextAbove32000Characters)
{
    m_link->TraceWindow_Action();
    frmTrace &trace = *Module1::frmTr;
    // 32000 characters bring the pane to its limit; the line for "one" passes it, yet the old text
    // stays, so the limit is checked before an append.
    trace.appendToPane(QString(32000, 'p'));
    Module7::ShowData("one\r");
    const qsizetype afterOne = trace.paneText().size();
    EXPECT_TRUE(trace.paneText().startsWith(QString(32000, 'p')));
    Module7::ShowData("two\r");
    // The next append first drops the oldest 4096 characters; both lines are L characters long, so
    // with afterOne = 32000 + L the size becomes 32000 + L - 4096 + L.
    EXPECT_EQ(trace.paneText().size(), afterOne - 4096 + (afterOne - 32000));
    EXPECT_TRUE(trace.paneText().endsWith("two\r\n"));
}

TEST_F(LinkTest, TracePaneTakesNoTyping)
{
    m_link->TraceWindow_Action();
    Module7::ShowData("line\r");
    const QString before = Module1::frmTr->rtbTrace->toPlainText();
    QTest::keyClicks(Module1::frmTr->rtbTrace, "typed");
    QTest::keyClick(Module1::frmTr->rtbTrace, Qt::Key_Backspace);
    EXPECT_EQ(Module1::frmTr->rtbTrace->toPlainText(), before);
}

TEST_F(LinkTest, UnansweredReplyIsTraced)
{
    // The BBC gives no reply, so the wait runs out and its timeout line is the last in the pane.
    expectSilence();
    m_link->TraceWindow_Action();
    openAt19200();
    std::string reply;
    EXPECT_FALSE(Module7::Get_Response(reply, 65535));
    EXPECT_TRUE(Module1::frmTr->paneText().endsWith(" Timeout waiting for response\r\n"));
}

TEST_F(LinkTest, SectorReadIsTracedStepByStep)
{
    m_bbc->setDisc(0, std::vector<uint8_t>(512, 0));
    sim::Faults faults;
    // wrongCrc makes the BBC report a CRC one above the stream's, as the expected Received CRC
    // line below gives crc + 1.
    faults.wrongCrc = true;
    m_bbc->setFaults(faults);
    m_link->TraceWindow_Action();
    openAt19200();
    std::vector<uint8_t> data(512);
    EXPECT_EQ(Module7::ReceiveSectors(data, 0, 0, 2), Module7::kBlockBadCrc);
    const QString pane = Module1::frmTr->paneText();
    // The test expects the data that came in to have the stream CRC the program reports as its
    // own.
    const int crc = sim::crc16(sim::encode(data));
    for (const QString &text :
         {QString(" Waiting for CRC\r\n"), " Received CRC of " + QString::number(crc + 1) + "\r\n",
          " My CRC = " + QString::number(crc) + "\r\n", QString(" Mismatch in CRC\r\n")})
        EXPECT_TRUE(pane.contains(text)) << text.toStdString();
}

// A trace file whose writes fail: a disc that fills up, or a file-size limit.
struct TraceFailure {
    std::string name;
    bool fullDisc;      // the trace file is /dev/full, which takes no byte
    const char *reason; // what the message says after the file's name
};

void PrintTo(const TraceFailure &c, std::ostream *os)
{
    *os << c.name;
}

class TraceFileFailure : public LinkTest, public ::testing::WithParamInterface<TraceFailure>
{
};

TEST_P(TraceFileFailure, IsReportedOnceAndTracingGoesOnInTheWindowAlone)
{
    const TraceFailure &c = GetParam();
    QTemporaryDir dir;
    m_saveName = dir.filePath("trace.log");
    std::optional<TestSupport::FileSizeLimit> limit;
    if (c.fullDisc) {
        if (!QFile::exists("/dev/full"))
            GTEST_SKIP() << "no /dev/full on this host";
        // The trace file is a link to /dev/full, so every write to it fails for want of space.
        ASSERT_TRUE(QFile::link("/dev/full", m_saveName));
    } else {
        // A 100-byte file-size limit for the rest of the test; the long second entry goes past it.
        limit.emplace(100);
    }
    m_link->TraceWindow_Action();
    m_link->TraceToFile_Action();
    ASSERT_TRUE(Module1::gTraceFileOpen);
    for (const char *text : {"first\r", "a longer second entry that goes past the limit\r", "third\r"})
        Module7::ShowData(text);
    limit.reset();
    // One message for three entries: after the first failed write the file is no longer open, and
    // the later entries still reach the pane.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].first.toStdString(),
              "Cannot write trace file " + m_saveName.toStdString() + " (" + c.reason + ")");
    EXPECT_EQ(m_messages[0].second, "Tavisk");
    EXPECT_FALSE(Module1::gTraceFileOpen);
    EXPECT_TRUE(Module1::gTraceWindow);
    EXPECT_TRUE(Module1::frmTr->paneText().endsWith(" third\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Table, TraceFileFailure,
                         ::testing::Values(TraceFailure{"FullDisc", true, "No space left on device"},
                                           TraceFailure{"FileSizeLimit", false, "File too large"}),
                         [](const auto &info) { return info.param.name; });

} // namespace
