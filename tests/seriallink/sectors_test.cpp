#include "linkfixture.h"

#include "seriallink/linkstate.h"

#include <QTimer>

namespace
{

struct ReadCase {
    std::string name;
    sim::Faults faults;
    int32_t result;
};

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
    const std::vector<uint8_t> disc = sampleDisc(40, 7);
    m_bbc->setDisc(4, disc);
    m_bbc->setFaults(GetParam().faults);
    openAt19200();

    std::vector<uint8_t> data(16 * 256);
    EXPECT_EQ(Module7::ReceiveSectors(data, 4, 16, 16), GetParam().result);
    if (GetParam().result == Module7::kBlockDone) {
        EXPECT_TRUE(std::equal(data.begin(), data.end(), disc.begin() + 16 * 256));
    }
    EXPECT_EQ(m_bbc->commands().back(), "A4\r16\r16\r");

    // Whatever went wrong was drained: the next read is whole.
    m_bbc->setFaults({});
    std::vector<uint8_t> again(16 * 256);
    EXPECT_EQ(Module7::ReceiveSectors(again, 4, 16, 16), Module7::kBlockDone);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), disc.begin() + 16 * 256));
}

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
    ASSERT_EQ(Module7::ReceiveSectors(map, 1, 0, 2), Module7::kBlockDone);
    EXPECT_TRUE(std::equal(map.begin(), map.end(), disc.begin()));
    EXPECT_EQ(m_bbc->commands().back(), "A1\r0\r2\r");
}

TEST_F(LinkTest, SentSectorsArriveWholeAndReadBackTheSame)
{
    m_bbc->setDisc(5, std::vector<uint8_t>(32 * 256, 0xE5));
    openAt19200();
    for (const std::vector<uint8_t> &block : {sampleDisc(4, 11), std::vector<uint8_t>(4 * 256, 0)}) {
        Module7::Send_Cmd(Module7::writeSectorsCmd(5, 8, 4));
        std::string reply;
        ASSERT_TRUE(Module7::Get_Response(reply, 65535));
        ASSERT_TRUE(Module7::isReadyReply(reply));
        int32_t crc = -1;
        Module7::Send_Sectors(block, crc, 4);
        EXPECT_EQ(crc, sim::crc16(sim::encode(block)));
        ASSERT_TRUE(Module7::Get_Response(reply, 65535));
        EXPECT_EQ(Module7::leadingNumber(reply), crc);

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
    QTimer::singleShot(30, m_link.get(), [] { Module1::TXAbort = true; });
    Module7::Send_Sectors(block, crc, 2);
    Module7::DoEvents(100);
    const size_t sent = m_bbc->received().size();
    EXPECT_GT(sent, 0u);
    EXPECT_LT(sent, sim::encode(block).size());
}

TEST_F(LinkTest, AbortedReadGivesZero)
{
    m_bbc->setDisc(0, sampleDisc(4, 2));
    openAt19200();
    Module1::TXAbort = true;
    std::vector<uint8_t> data(256);
    int32_t crc = 0;
    EXPECT_EQ(Module7::Get_Sectors(data, crc, 1), Module7::kBlockTimeout);
}

} // namespace
