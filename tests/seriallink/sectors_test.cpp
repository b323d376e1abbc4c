/*
 * Tests block transfers between the link and the simulated machine's discs. ReceiveSectors(data,
 * drive, first, count) sends a read request, then checks the encoded stream, its length and its
 * CRC. Send_Sectors writes an encoded block after a write command has been answered ready. A table
 * maps each injected fault to the result code the read must give, and every faulted read is
 * followed by a clean one. The abort cases stop a send at each byte of an escaped stream and check
 * what reached the machine and whether the block was stored.
 */
#include "linkfixture.h"

#include "seriallink/linkstate.h"

#include <QSerialPort>
#include <QTimer>

namespace
{

// One row of the read table: the test name, the faults the machine injects, and the code
// ReceiveSectors must return.
struct ReadCase {
    std::string name;
    sim::Faults faults;
    int32_t result;
};

// The Faults are default-constructed and then given one setter, so each table row changes a single
// field in a lambda.
sim::Faults with(void (*set)(sim::Faults &))
{
    sim::Faults f;
    set(f);
    return f;
}

class ReadBlock : public LinkTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadBlock, GivesItsResultAndLeavesTheLineInStep)
{
    // Drive 4 holds 40 sample sectors. The read takes 16 from sector 16, which is bytes 4096 to
    // 8191 of the image.
    const std::vector<uint8_t> disc = sampleDisc(40, 7);
    m_bbc->setDisc(4, disc);
    if (GetParam().faults.fallsSilent())
        expectSilence();
    // The halves of a split reply come 60 ms apart: the reply ends at a silence well beyond that, also
    // when a busy machine holds the simulated BBC up between them.
    if (GetParam().faults.splitReplies)
        Module7::timeouts.replyByte = 500;
    // The faults are set before the port opens, so they apply from the connection onwards.
    m_bbc->setFaults(GetParam().faults);
    openAt19200();

    std::vector<uint8_t> data(16 * 256);
    EXPECT_EQ(Module7::ReceiveSectors(data, 4, 16, 16), GetParam().result);
    // The data is compared only on success. After a failure its contents are not checked.
    if (GetParam().result == Module7::kBlockDone) {
        EXPECT_TRUE(std::equal(data.begin(), data.end(), disc.begin() + 16 * 256));
    }
    // Whatever the fault, the last command is the request: "A", drive, CR, first sector, CR,
    // count, CR.
    EXPECT_EQ(m_bbc->commands().back(), "A4\r16\r16\r");

    // Whatever went wrong was drained: the next read is whole.
    m_bbc->setFaults({});
    std::vector<uint8_t> again(16 * 256);
    EXPECT_EQ(Module7::ReceiveSectors(again, 4, 16, 16), Module7::kBlockDone);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), disc.begin() + 16 * 256));
}

// Silence and a partial stream end as timeouts. Noise bytes and a short stream give length errors,
// and a wrong or missing CRC gives a CRC error.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadBlock,
    ::testing::Values(
        ReadCase{"Whole", {}, Module7::kBlockDone},
        ReadCase{"SplitAcrossReads", with([](sim::Faults &f) { f.splitReplies = true; }),
                 Module7::kBlockDone},
        ReadCase{"Silence", with([](sim::Faults &f) { f.silent = true; }), Module7::kBlockTimeout},
        ReadCase{"PartialStream", with([](sim::Faults &f) { f.partialStream = true; }),
                 Module7::kBlockTimeout},
        ReadCase{"EscError", with([](sim::Faults &f) { f.escError = true; }), Module7::kBlockEscError},
        ReadCase{"UnknownEscape", with([](sim::Faults &f) { f.unknownEscape = true; }),
                 Module7::kBlockBadEscape},
        ReadCase{"NoiseBytes", with([](sim::Faults &f) { f.noiseBytes = 3; }), Module7::kBlockBadLength},
        ReadCase{"ShortStream", with([](sim::Faults &f) { f.shortStream = true; }), Module7::kBlockBadLength},
        ReadCase{"WrongCrc", with([](sim::Faults &f) { f.wrongCrc = true; }), Module7::kBlockBadCrc},
        ReadCase{"CrcWithoutNumber", with([](sim::Faults &f) { f.crcWithoutNumber = true; }),
                 Module7::kBlockBadCrc}),
    [](const auto &info) { return info.param.name; });

TEST_F(LinkTest, SectorsBeyondTheDiscAreAReadError)
{
    // The disc has 8 sectors, so sector 8 is the first one past its end. The machine's error reply
    // gives kBlockEscError.
    m_bbc->setDisc(0, sampleDisc(8, 1));
    openAt19200();
    std::vector<uint8_t> data(256);
    EXPECT_EQ(Module7::ReceiveSectors(data, 0, 8, 1), Module7::kBlockEscError);
}

TEST_F(LinkTest, FreeSpaceMapReadsIntoATwoSectorBuffer)
{
    const std::vector<uint8_t> disc = sampleDisc(16, 3);
    m_bbc->setDisc(1, disc);
    openAt19200();
    std::vector<uint8_t> map(512);
    // Two sectors from sector 0 fill the 512-byte buffer exactly and match the image's start.
    ASSERT_EQ(Module7::ReceiveSectors(map, 1, 0, 2), Module7::kBlockDone);
    EXPECT_TRUE(std::equal(map.begin(), map.end(), disc.begin()));
    EXPECT_EQ(m_bbc->commands().back(), "A1\r0\r2\r");
}

TEST_F(LinkTest, SentSectorsArriveWholeAndReadBackTheSame)
{
    m_bbc->setDisc(5, std::vector<uint8_t>(32 * 256, 0xE5));
    openAt19200();
    // One block of mixed bytes and one of a single repeated value, which exercises the run
    // escapes.
    for (const std::vector<uint8_t> &block : {sampleDisc(4, 11), std::vector<uint8_t>(4 * 256, 0)}) {
        // The write command goes out, and its ready reply is awaited, before any sector byte is
        // sent.
        Module7::Send_Cmd(Module7::writeSectorsCmd(5, 8, 4));
        std::string reply;
        ASSERT_TRUE(Module7::Get_Response(reply, 65535));
        ASSERT_TRUE(Module7::isReadyReply(reply));
        int32_t crc = -1;
        Module7::Send_Sectors(block, crc, 4);
        // Send_Sectors reports the CRC-16 of the encoded stream, not of the raw block, and the
        // machine answers with the same number.
        EXPECT_EQ(crc, sim::crc16(sim::encode(block)));
        ASSERT_TRUE(Module7::Get_Response(reply, 65535));
        EXPECT_EQ(Module7::leadingNumber(reply), crc);

        // The block landed at sector 8, byte offset 2048. Reading it back through the encoded path
        // gives the same bytes.
        const std::vector<uint8_t> disc = m_bbc->disc(5);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), disc.begin() + 8 * 256));
        std::vector<uint8_t> back(4 * 256);
        ASSERT_EQ(Module7::ReceiveSectors(back, 5, 8, 4), Module7::kBlockDone);
        EXPECT_EQ(back, block);
    }
}

TEST_F(LinkTest, AbortStopsASendAfterTheByteJustSent)
{
    openAt19200();
    const std::vector<uint8_t> block = sampleDisc(2, 5);
    int32_t crc = 0;
    // The timer fires only while events are processed, so the flag goes up during the send.
    QTimer::singleShot(30, m_link.get(), [] { Module1::TXAbort = true; });
    Module7::Send_Sectors(block, crc, 2);
    ASSERT_TRUE(bbcReadEverything()) << "the BBC never read all that the port wrote";
    const size_t sent = m_bbc->received().size();
    EXPECT_GT(sent, 0u);
    // Some of the encoded stream reached the machine, but not all of it.
    EXPECT_LT(sent, sim::encode(block).size());
}

TEST_F(LinkTest, AbortedReadGivesZero)
{
    m_bbc->setDisc(0, sampleDisc(4, 2));
    openAt19200();
    Module1::TXAbort = true;
    std::vector<uint8_t> data(256);
    int32_t crc = 0;
    // With the flag already set, Get_Sectors gives kBlockTimeout.
    EXPECT_EQ(Module7::Get_Sectors(data, crc, 1), Module7::kBlockTimeout);
}

// An abort after `sent` bytes of a stream whose escapes begin early: 0x41, a literal 27 (27 1), a run of
// ten 0x42 (27 0 10 0x42), a run of the rest (27 0 244 0x43), and the end (27 3). `through` is where the
// stream stops: the escape in flight is finished before the abort command goes out.
struct AbortCase {
    std::string name;
    // The count of bytes written when the flag goes up.
    int sent;
    // The length of the stream's prefix that must be on the line before the abort command.
    size_t through;
    bool stored = false; // the stream was whole: the BBC wrote the block
};

// Printing only the name keeps gtest's parameter output short.
void PrintTo(const AbortCase &c, std::ostream *os)
{
    *os << c.name;
}

class AbortedSend : public LinkTest, public ::testing::WithParamInterface<AbortCase>
{
};

TEST_P(AbortedSend, FinishesTheEscapeInFlightSoTheBbcAnswersTheNextCommand)
{
    m_bbc->setDisc(5, std::vector<uint8_t>(32 * 256, 0xE5));
    openAt19200();
    // The block is 0x41, then a 27, then ten 0x42, then 244 of 0x43, making 256 bytes.
    std::vector<uint8_t> block(256, 0x43);
    block[0] = 0x41;
    block[1] = 27;
    std::fill_n(block.begin() + 2, 10, 0x42);
    const std::vector<uint8_t> stream = Module7::encodeSectorStream(block);
    // Checks that the encoding matches the layout that each case's sent and through values assume.
    ASSERT_EQ(stream, (std::vector<uint8_t>{0x41, 27, 1, 27, 0, 10, 0x42, 27, 0, 244, 0x43, 27, 3}));

    // A whole stream is answered while the program drains the line: the drain outlasts the time a busy
    // machine may hold the simulated BBC up.
    if (GetParam().stored)
        Module7::timeouts.drain = 2000;
    Module7::Send_Cmd(Module7::writeSectorsCmd(5, 8, 1));
    std::string reply;
    ASSERT_TRUE(Module7::Get_Response(reply, 65535));
    ASSERT_TRUE(Module7::isReadyReply(reply));
    // The bytes already received are the write command, so only what follows is compared.
    const size_t before = m_bbc->received().size();
    int64_t written = 0;
    const int abortAt = GetParam().sent;
    // Written bytes are counted as the port reports them, and the flag is raised once the total
    // reaches the case's count.
    const QMetaObject::Connection counting = QObject::connect(m_link->Serial1, &QSerialPort::bytesWritten,
                                                              m_link.get(), [&written, abortAt](qint64 n) {
                                                                  written += n;
                                                                  if (written >= abortAt)
                                                                      Module1::TXAbort = true;
                                                              });
    int32_t crc = 0;
    Module7::Send_Sectors(block, crc, 1);
    // The counter is disconnected so the abort and buffer-size commands are not counted.
    QObject::disconnect(counting);
    // What the sending transfer does after an abort.
    Module1::TXAbort = false;
    Module7::Send_Cmd(Module7::abortCmd());
    // Anything the machine sends back after the abort is drained.
    Module7::Swallow_Rubbish();

    Module7::Send_Cmd(Module7::bufferSizeCmd());
    ASSERT_TRUE(Module7::Get_Response(reply, 65535));
    // A buffer-size reply of 4096 shows the machine is back in step with the commands.
    EXPECT_EQ(Module7::leadingNumber(reply), 4096);
    std::vector<uint8_t> onTheLine;
    const std::vector<sim::ReceivedByte> received = m_bbc->received();
    for (size_t i = before; i < received.size(); ++i)
        onTheLine.push_back(received[i].byte);
    // The line must hold the stream up to through, then the two commands. For example, aborting at
    // 4 (0x41 27 1 27) still sends 0 10 0x42, which makes 7.
    std::vector<uint8_t> expected(stream.begin(), stream.begin() + static_cast<long>(GetParam().through));
    for (const char c : Module7::abortCmd() + Module7::bufferSizeCmd())
        expected.push_back(static_cast<uint8_t>(c));
    EXPECT_EQ(onTheLine, expected);
    // Drive 5 keeps its fill, unless the stream was whole, in which case sector 8 holds the block.
    std::vector<uint8_t> disc(32 * 256, 0xE5);
    if (GetParam().stored)
        std::copy(block.begin(), block.end(), disc.begin() + 8 * 256);
    EXPECT_EQ(m_bbc->disc(5), disc);
}

// Each through is sent rounded up to the end of its escape: 2 becomes 3, and 4, 5 and 6 become 7.
// At 12, the last byte of the end escape completes the stream at 13, so the block is stored.
INSTANTIATE_TEST_SUITE_P(
    EveryPlaceInAnEscape, AbortedSend,
    ::testing::Values(AbortCase{"BeforeAnyEscape", 1, 1}, AbortCase{"AfterALiteralsEscape", 2, 3},
                      AbortCase{"AfterALiteralWhole", 3, 3}, AbortCase{"AfterARunsEscape", 4, 7},
                      AbortCase{"AfterARunsCode", 5, 7}, AbortCase{"AfterARunsCount", 6, 7},
                      AbortCase{"AfterARunWhole", 7, 7}, AbortCase{"AfterTheEndsEscape", 12, 13, true}),
    [](const ::testing::TestParamInfo<AbortCase> &info) { return info.param.name; });

} // namespace
