/*
 * Runs whole-disc receives through RX_DISC and sends through TX_DISC against the simulated BBC,
 * then checks the image file, the BBC's disc, the commands it heard and the progress window. Test
 * discs hold a few files and fill their free regions with kFreeFill. That way a disc image, which
 * moves each sector, and a data image, which moves the used ones, can be told apart sector by
 * sector. Before each test, TransferTest records sounds, answers Check Before Transfer from
 * m_check, sets a 64-sector buffer and opens the port. After it, TransferTest closes any progress
 * window and restores the hooks. Table-driven cases cover sizes and file types, injected line
 * failures with the counters they leave, refusals before anything is written, and aborts.
 */
#include "linkfixture.h"

#include "appshell/preferences.h"
#include "engine/freespace.h"
#include "engine/image.h"
#include "engine/layouts.h"
#include "seriallink/frmrx.h"
#include "seriallink/linkstate.h"
#include "seriallink/modhard.h"
#include "seriallink/protocol/transferfile.h"
#include "seriallink/protocol/transferplan.h"
#include "seriallink/transfers.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/imagebuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace
{

// Any nonzero byte works: a data image leaves free sectors zero in its file, so this fill shows a
// free sector that crossed.
constexpr uint8_t kFreeFill = 0xE5;

// A disc of n sectors holding a few files, its free space filled with kFreeFill so that a data
// image shows which sectors crossed the line.
std::vector<uint8_t> discWithFiles(int64_t sectors)
{
    // buildImage writes the catalogue into Module1::DiscImg, which is copied and cut or
    // zero-padded to the disc's size.
    EXPECT_TRUE(TestSupport::buildImage(R"(
        $.GAMES/
        $.GAMES.ELITE 1900 801F 300
        $.TEXT 0 0 123
        $.LIB/
        $.LIB.TOOLS FF0E00 FF8023 500
    )",
                                        sectors));
    std::vector<uint8_t> disc(Module1::DiscImg);
    disc.resize(static_cast<size_t>(sectors) * 256);
    std::string refusal;
    // The map is the first two sectors; region starts and lengths count sectors, so each one spans
    // 256 times as many bytes.
    const auto map = Transfer::parseFreeSpaceMap(std::span(disc).first(512), refusal);
    for (const Transfer::Region &r : map->regions)
        std::fill_n(disc.begin() + r.start * 256, r.length * 256, kFreeFill);
    return disc;
}

// Declared here so fullDisc can use it before its definition below.
bool isFree(const std::vector<uint8_t> &disc, int64_t sector);

// The same disc with no free region left: its map lists none, and the sectors that were free
// hold data of their own.
std::vector<uint8_t> fullDisc(int64_t sectors)
{
    std::vector<uint8_t> disc = discWithFiles(sectors);
    // Sectors 0 and 1 hold the map; each free sector from 2 on is filled with its own number cut
    // to a byte, so sector 300 holds 44.
    for (int64_t s = 2; s < sectors; ++s)
        if (isFree(disc, s))
            std::fill_n(disc.begin() + s * 256, 256, static_cast<uint8_t>(s));
    // The byte at 0x1FE counts the map's entries, three per region as the refusal table reads 252
    // as 84; zero lists none. The check bytes are set after it, so the second one covers the new
    // count.
    disc[0x1FE] = 0;
    disc[0xFF] = FreeSpace::checkByte(disc.data());
    disc[0x1FF] = FreeSpace::checkByte(disc.data() + 256);
    return disc;
}

std::vector<uint8_t> fileBytes(const fs::path &path)
{
    // Reads the whole file as raw bytes.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The image as the engine opens the file.
std::vector<uint8_t> reopened(const fs::path &path, int64_t sectors)
{
    // Picks the loader as the engine does, from the path's interleaving, and sizes the result to
    // the disc so it can be compared sector for sector.
    const Engine::Outcome outcome =
        ImageFile::isInterleaved(path) ? Module2::LoadDisc_ADL(path) : Module2::LoadDisc_DAT(path);
    EXPECT_EQ(outcome, Engine::Outcome::Done) << path;
    std::vector<uint8_t> image(Module1::DiscImg);
    image.resize(static_cast<size_t>(sectors) * 256);
    return image;
}

bool isFree(const std::vector<uint8_t> &disc, int64_t sector)
{
    std::string refusal;
    const auto map = Transfer::parseFreeSpaceMap(std::span(disc).first(512), refusal);
    // A sector is free when some region holds it: start 300 and length 20 cover 300 to 319.
    return std::any_of(map->regions.begin(), map->regions.end(), [sector](const Transfer::Region &r) {
        return sector >= r.start && sector < r.start + r.length;
    });
}

class TransferTest : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        // Replies end after a short silence here; the simulated BBC answers in one write.
        Module7::timeouts.replyByte = 40;
        m_savedHooks = Transfers::hooks;
        // The hook reads m_check each time a transfer asks, so a test may set it after SetUp.
        Transfers::hooks.checkBeforeTransfer = [this] { return m_check; };
        Transfers::hooks.playWave = [] { return true; };
        m_savedPlayer = ModHard::player;
        // Sounds are recorded by name instead of played; the tests expect xfer.wav after a clean
        // transfer and none otherwise.
        ModHard::player = [this](const QString &name) { m_sounds << name; };
        ASSERT_TRUE(m_dir.isValid());
        sim::Faults faults;
        // 16384 bytes is 64 sectors, the block size behind the 640 / 64 = 10 blocks counted in the
        // tests below.
        faults.bufferSize = 16384;
        m_bbc->setFaults(faults);
        openAt19200();
    }
    void TearDown() override
    {
        // Progress windows are closed and their events run before the hooks and player are put
        // back and the fixture tears down.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<frmRX *>(w))
                w->close();
        QCoreApplication::processEvents();
        Transfers::hooks = m_savedHooks;
        ModHard::player = m_savedPlayer;
        LinkTest::TearDown();
    }

    fs::path path(const char *name) const { return fs::path(m_dir.filePath(name).toStdString()); }
    Engine::Outcome receive(int drive, int mode, const char *name)
    {
        // m_saveName is the file the save dialog hands back; when RX_DISC names the file it wrote,
        // it must be that one.
        m_saveName = m_dir.filePath(name);
        fs::path file;
        const Engine::Outcome outcome = Module8::RX_DISC(drive, mode, file);
        if (!file.empty()) {
            EXPECT_EQ(file, path(name));
        }
        return outcome;
    }
    void send(int drive, int mode, const char *name)
    {
        m_saveName = m_dir.filePath(name);
        Module9::TX_DISC(drive, mode);
    }
    void writeFile(const char *name, const std::vector<uint8_t> &image)
    {
        // Opens the file at the layout length for its sector count and type, and writes all
        // sectors as one block from sector 0.
        Transfer::TransferFile file;
        std::string error;
        const bool interleaved = ImageFile::isInterleaved(name);
        const int64_t sectors = static_cast<int64_t>(image.size()) / 256;
        ASSERT_TRUE(file.openForUpdate(path(name), Transfer::layoutLength(interleaved, sectors), error));
        ASSERT_TRUE(file.writeBlock(0, sectors, image));
    }
    static frmRX *window()
    {
        // The first visible progress window; nullptr once the transfer's window has closed.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *rx = qobject_cast<frmRX *>(w); rx && rx->isVisible())
                return rx;
        return nullptr;
    }
    size_t commandsStartingWith(char c) const
    {
        const auto cmds = m_bbc->commands();
        // Commands are counted by their first character, with case kept apart, so 'A' and 'a' give
        // separate counts.
        return static_cast<size_t>(std::count_if(
            cmds.begin(), cmds.end(), [c](const std::string &s) { return !s.empty() && s[0] == c; }));
    }
    std::vector<QString> messageTexts() const
    {
        std::vector<QString> texts;
        for (const auto &m : m_messages)
            texts.push_back(m.first);
        return texts;
    }

    // What the Check Before Transfer hook answers.
    bool m_check = false;
    QStringList m_sounds;
    QTemporaryDir m_dir;
    Transfers::Hooks m_savedHooks;
    std::function<void(const QString &)> m_savedPlayer;
};

struct DiscCase {
    std::string name;
    int64_t sectors;
    const char *file;
    int mode;
    bool full = false; // no free region left on the disc
};

// Table rows print by name.
void PrintTo(const DiscCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReceiveDisc : public TransferTest, public ::testing::WithParamInterface<DiscCase>
{
};

TEST_P(ReceiveDisc, ReopensAsTheBbcsDisc)
{
    const DiscCase &c = GetParam();
    const std::vector<uint8_t> disc = c.full ? fullDisc(c.sectors) : discWithFiles(c.sectors);
    m_bbc->setDisc(1, disc);
    ASSERT_EQ(receive(1, c.mode, c.file), Engine::Outcome::Done);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front().first.toStdString();

    const bool interleaved = ImageFile::isInterleaved(c.file);
    const std::vector<uint8_t> image = reopened(path(c.file), c.sectors);
    for (int64_t s = 0; s < c.sectors; ++s) {
        // A disc image moves each sector; a data image moves the used ones and must leave free
        // sectors zero, not kFreeFill.
        const bool moved = c.mode == Module8::kDiscImage || !isFree(disc, s);
        const auto at = disc.begin() + s * 256;
        if (moved) {
            ASSERT_TRUE(std::equal(at, at + 256, image.begin() + s * 256)) << "sector " << s;
        } else {
            ASSERT_TRUE(std::all_of(image.begin() + s * 256, image.begin() + s * 256 + 256,
                                    [](uint8_t b) { return b == 0; }))
                << "free sector " << s << " crossed the line";
        }
    }
    if (c.mode == Module8::kDiscImage) {
        // Only a disc image's file length is pinned, to layoutLength for its type and sector
        // count.
        EXPECT_EQ(static_cast<int64_t>(fs::file_size(path(c.file))),
                  Transfer::layoutLength(interleaved, c.sectors));
    }
    EXPECT_EQ(m_sounds, QStringList{"xfer.wav"});

    frmRX *rx = window();
    ASSERT_TRUE(rx);
    std::string refusal;
    // The total counts what moved: each sector for a disc image, the map's used sectors for a data
    // image.
    const int64_t used = c.mode == Module8::kDiscImage
                             ? c.sectors
                             : Transfer::parseFreeSpaceMap(std::span(disc).first(512), refusal)->used;
    EXPECT_EQ(rx->windowTitle(), "Receive Disc Image");
    EXPECT_EQ(rx->lblTot->text(), QString("Read %1 of %1").arg(used));
    EXPECT_EQ(rx->pb->value(), 100);
    EXPECT_TRUE(rx->cmdOK->isVisible());
    EXPECT_FALSE(rx->cmdCancel->isVisible());
    // The retry, bad CRC and bad sector counters all show 0.
    EXPECT_EQ(rx->txtRetry->text() + rx->txtCRC->text() + rx->txtBadSector->text(), "000");
}

// Rows cover floppy sizes into .adf, .adl and .dat, a 4200-sector hard disc, data images, and full
// discs with no free region.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceiveDisc,
    ::testing::Values(DiscCase{"Disc640IntoAdf", 640, "small.adf", Module8::kDiscImage},
                      DiscCase{"Disc1280IntoAdf", 1280, "medium.adf", Module8::kDiscImage},
                      DiscCase{"Disc2560IntoAdl", 2560, "large.adl", Module8::kDiscImage},
                      DiscCase{"Disc1024IntoAdl", 1024, "odd.adl", Module8::kDiscImage},
                      DiscCase{"Disc2560IntoDat", 2560, "large.dat", Module8::kDiscImage},
                      DiscCase{"HardDiscIntoDat", 4200, "hard.dat", Module8::kDiscImage},
                      DiscCase{"Data640IntoAdf", 640, "small.adf", Module8::kDataImage},
                      DiscCase{"Data2560IntoAdl", 2560, "large.adl", Module8::kDataImage},
                      DiscCase{"DataHardDiscIntoDat", 4200, "hard.dat", Module8::kDataImage},
                      DiscCase{"FullDisc640IntoAdf", 640, "full.adf", Module8::kDiscImage, true},
                      DiscCase{"FullData640IntoAdf", 640, "full.adf", Module8::kDataImage, true},
                      DiscCase{"FullData2560IntoAdl", 2560, "full.adl", Module8::kDataImage, true}),
    [](const auto &info) { return info.param.name; });

TEST_F(TransferTest, ReceivedDiscImageCutsAnOlderLongerFile)
{
    const std::vector<uint8_t> disc = discWithFiles(640);
    m_bbc->setDisc(0, disc);
    {
        std::ofstream old(path("old.adf"), std::ios::binary);
        // An older file of 900 sectors of 'x', longer than the 640 that arrive.
        old << std::string(900 * 256, 'x');
    }
    ASSERT_EQ(receive(0, Module8::kDiscImage, "old.adf"), Engine::Outcome::Done);
    // The file is cut to the received disc, with none of the old tail left.
    EXPECT_EQ(fileBytes(path("old.adf")), disc);
}

TEST_F(TransferTest, CheckBeforeTransferAsksOnlyForCrcsWhenTheFileMatches)
{
    const std::vector<uint8_t> disc = discWithFiles(640);
    m_bbc->setDisc(4, disc);
    m_check = true;
    // A new file: no CRC is asked for.
    ASSERT_EQ(receive(4, Module8::kDiscImage, "copy.adf"), Engine::Outcome::Done);
    EXPECT_EQ(commandsStartingWith('c'), 0u);
    // A new file reads the map and each of the ten blocks: 1 + 640 / 64 = 11.
    EXPECT_EQ(commandsStartingWith('A'), 1u + 640u / 64u);

    // The same disc again: every block matches, and only the map is read.
    ASSERT_EQ(receive(4, Module8::kDiscImage, "copy.adf"), Engine::Outcome::Done);
    // The second run asks a CRC for each of the ten blocks, adds one more 'A' for the map, 12 in
    // all, and leaves the file as the disc.
    EXPECT_EQ(commandsStartingWith('c'), 640u / 64u);
    EXPECT_EQ(commandsStartingWith('A'), 2u + 640u / 64u);
    EXPECT_EQ(fileBytes(path("copy.adf")), disc);
}

TEST_F(TransferTest, SendWithCheckBeforeTransferWritesNothingToAMatchingDisc)
{
    const std::vector<uint8_t> disc = discWithFiles(640);
    m_bbc->setDisc(0, disc);
    // The local file already holds the disc's bytes.
    writeFile("same.adf", disc);
    m_check = true;
    send(0, Module8::kDiscImage, "same.adf");
    EXPECT_EQ(commandsStartingWith('c'), 640u / 64u);
    EXPECT_EQ(commandsStartingWith('a'), 0u);
    // Blocks that matched still count as written in the total.
    EXPECT_EQ(window()->lblTot->text(), "Written 640 of 640");
    EXPECT_EQ(m_sounds.size(), 1);
}

class SendDisc : public TransferTest, public ::testing::WithParamInterface<DiscCase>
{
};

TEST_P(SendDisc, LeavesTheBbcsDiscAsTheImage)
{
    const DiscCase &c = GetParam();
    const std::vector<uint8_t> image = c.full ? fullDisc(c.sectors) : discWithFiles(c.sectors);
    writeFile(c.file, image);
    std::vector<uint8_t> bbc = image;
    // The BBC's disc holds other bytes everywhere but its map, so *FREE reports the image's size.
    std::fill(bbc.begin() + 512, bbc.end(), 0x6B);
    m_bbc->setDisc(5, bbc);
    send(5, c.mode, c.file);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front().first.toStdString();

    const std::vector<uint8_t> after = m_bbc->disc(5);
    ASSERT_EQ(after.size(), image.size());
    for (int64_t s = 0; s < c.sectors; ++s) {
        const bool moved = c.mode == Module8::kDiscImage || !isFree(image, s);
        // Sectors not moved must keep the 0x6B the BBC's disc held.
        const auto expected = moved ? image.begin() + s * 256 : bbc.begin() + s * 256;
        ASSERT_TRUE(std::equal(expected, expected + 256, after.begin() + s * 256)) << "sector " << s;
    }
    frmRX *rx = window();
    ASSERT_TRUE(rx);
    EXPECT_EQ(rx->windowTitle(), "Send Disc Image");
    EXPECT_TRUE(rx->lblRX->text().startsWith("Sending Sectors "));
    EXPECT_EQ(rx->pb->value(), 100);
    EXPECT_EQ(m_sounds, QStringList{"xfer.wav"});
}

// Mixed-case extensions such as .ADF and .Adl must be taken as their types.
INSTANTIATE_TEST_SUITE_P(
    Table, SendDisc,
    ::testing::Values(DiscCase{"Disc640FromAdf", 640, "small.ADF", Module8::kDiscImage},
                      DiscCase{"Disc1024FromAdl", 1024, "odd.adl", Module8::kDiscImage},
                      DiscCase{"Disc2560FromAdl", 2560, "large.Adl", Module8::kDiscImage},
                      DiscCase{"HardDiscFromDat", 4200, "hard.dat", Module8::kDiscImage},
                      DiscCase{"Data640FromAdf", 640, "small.adf", Module8::kDataImage},
                      DiscCase{"Data2560FromAdl", 2560, "large.adl", Module8::kDataImage},
                      DiscCase{"FullDisc640FromAdf", 640, "full.adf", Module8::kDiscImage, true},
                      DiscCase{"FullData640FromAdf", 640, "full.adf", Module8::kDataImage, true},
                      DiscCase{"FullData2560FromAdl", 2560, "full.adl", Module8::kDataImage, true}),
    [](const auto &info) { return info.param.name; });

// A fault injected into a receive, what the counters show, and whether the end is clean.
struct FaultCase {
    std::string name;
    sim::TransferFaults faults;
    bool check;           // Check Before Transfer on an existing, older copy
    const char *counters; // retries, bad CRCs, bad sectors
    bool clean;
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

// Lets each row set one field through a captureless lambda, which converts to this function
// pointer.
sim::TransferFaults faults(void (*set)(sim::TransferFaults &))
{
    sim::TransferFaults f;
    set(f);
    return f;
}

class ReceiveFault : public TransferTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(ReceiveFault, EndsAsItShould)
{
    const FaultCase &c = GetParam();
    const std::vector<uint8_t> disc = discWithFiles(640);
    m_bbc->setDisc(1, disc);
    if (c.check) {
        std::vector<uint8_t> older = disc;
        // The older copy differs from the disc in sector 100 alone, inside block 1, so with Check
        // Before Transfer on, only that block's CRC can differ.
        std::fill(older.begin() + 100 * 256, older.begin() + 101 * 256, 0x11);
        writeFile("disc.adf", older);
        m_check = true;
    }
    // A case in which the BBC falls silent is announced to the fixture before it starts.
    if (c.faults.fallsSilent())
        expectSilence();
    m_bbc->setTransferFaults(c.faults);
    const Engine::Outcome outcome = receive(1, Module8::kDiscImage, "disc.adf");
    EXPECT_EQ(outcome == Engine::Outcome::Done, c.clean);
    frmRX *rx = window();
    ASSERT_TRUE(rx);
    EXPECT_EQ(rx->txtRetry->text() + "," + rx->txtCRC->text() + "," + rx->txtBadSector->text(), c.counters);
    const std::vector<uint8_t> got = fileBytes(path("disc.adf"));
    for (int64_t s = 0; s < 640; ++s) {
        // Sectors listed bad are not checked; the message below reports them.
        if (c.faults.badSectors.count(s))
            continue;
        ASSERT_TRUE(std::equal(disc.begin() + s * 256, disc.begin() + s * 256 + 256, got.begin() + s * 256))
            << "sector " << s;
    }
    EXPECT_EQ(m_sounds.size(), c.clean ? 1 : 0);
    if (!c.clean) {
        ASSERT_EQ(m_messages.size(), 1u);
        // The bad sector is given as six hex digits and then in decimal: 37 is 0x25, so 000025
        // (37).
        EXPECT_EQ(m_messages[0].first, "1 bad sector not received: 000025 (37)");
        EXPECT_EQ(m_messages[0].second, "Tavisk");
    }
}

// Rows: silent, wrong-CRC or noisy block reads; an unanswered CRC request or one without digits
// against an older copy; and a bad sector 37 that ends the receive unclean.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceiveFault,
    ::testing::Values(
        FaultCase{"SilenceIsRetried", faults([](auto &f) { f.silentReads = 2; }), false, "2,0,0", true},
        FaultCase{"BadCrcIsReadAgain", faults([](auto &f) { f.wrongCrcReads = 1; }), false, "0,1,0", true},
        FaultCase{"NoiseIsReadAgain", faults([](auto &f) { f.noiseReads = 1; }), false, "0,1,0", true},
        FaultCase{"UnansweredCrcRequestIsRetried", faults([](auto &f) { f.silentCrcRequests = 1; }), true,
                  "1,0,0", true},
        FaultCase{"CrcAnswerWithoutDigitsReadsTheBlock",
                  faults([](auto &f) { f.crcRequestsWithoutDigits = 10; }), true, "0,0,0", true},
        FaultCase{"BadSectorIsWalkedAndGivenUp", faults([](auto &f) { f.badSectors = {37}; }), false, "0,0,2",
                  false}),
    [](const auto &info) { return info.param.name; });

TEST_F(TransferTest, CrcAnswerWithoutDigitsNeverSkipsABlock)
{
    // An all-zero block has CRC 0: an answer without digits must not pass for it.
    std::vector<uint8_t> disc = discWithFiles(640);
    // Sectors 64 to 127, the whole of block 1, become zero on both the BBC and the local copy.
    std::fill(disc.begin() + 64 * 256, disc.begin() + 128 * 256, 0);
    m_bbc->setDisc(0, disc);
    std::vector<uint8_t> stale = disc;
    writeFile("zero.adf", stale);
    m_check = true;
    sim::TransferFaults f;
    f.crcRequestsWithoutDigits = 100;
    m_bbc->setTransferFaults(f);
    ASSERT_EQ(receive(0, Module8::kDiscImage, "zero.adf"), Engine::Outcome::Done);
    // 11 'A' reads: the map and each of the ten blocks, the zero block among them, since no answer
    // was taken as a match.
    EXPECT_EQ(commandsStartingWith('A'), 1u + 10u);
}

TEST_F(TransferTest, RepliesSplitAcrossReadsStillMoveTheDisc)
{
    // The halves of a reply come 60 ms apart: a reply ends at a silence well beyond that, also when
    // a busy machine holds the simulated BBC up between them.
    Module7::timeouts.replyByte = 500;
    sim::Faults f;
    f.bufferSize = 16384;
    f.splitReplies = true;
    m_bbc->setFaults(f);
    const std::vector<uint8_t> disc = discWithFiles(640);
    m_bbc->setDisc(0, disc);
    // A data image comes in, then the disc goes back out as a disc image, both with split replies,
    // and the BBC's disc ends unchanged.
    ASSERT_EQ(receive(0, Module8::kDataImage, "split.adf"), Engine::Outcome::Done);
    writeFile("back.adf", disc);
    send(0, Module8::kDiscImage, "back.adf");
    EXPECT_EQ(m_bbc->disc(0), disc);
    EXPECT_EQ(m_sounds.size(), 2);
}

class SendFault : public TransferTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(SendFault, EndsAsItShould)
{
    const FaultCase &c = GetParam();
    const std::vector<uint8_t> image = discWithFiles(640);
    writeFile("image.adf", image);
    std::vector<uint8_t> bbc = image;
    // All but the map differs on the BBC's disc, so each written sector shows.
    std::fill(bbc.begin() + 512, bbc.end(), 0x6B);
    m_bbc->setDisc(0, bbc);
    m_check = c.check;
    if (c.faults.fallsSilent())
        expectSilence();
    m_bbc->setTransferFaults(c.faults);
    send(0, Module8::kDiscImage, "image.adf");
    frmRX *rx = window();
    ASSERT_TRUE(rx);
    EXPECT_EQ(rx->txtRetry->text() + "," + rx->txtCRC->text() + "," + rx->txtBadSector->text(), c.counters);
    const std::vector<uint8_t> after = m_bbc->disc(0);
    for (int64_t s = 0; s < 640; ++s) {
        // A sector given up on keeps the BBC's old bytes; each other sector must now hold the
        // image's.
        const auto expected = c.faults.badSectors.count(s) ? bbc.begin() + s * 256 : image.begin() + s * 256;
        ASSERT_TRUE(std::equal(expected, expected + 256, after.begin() + s * 256)) << "sector " << s;
    }
    EXPECT_EQ(m_sounds.size(), c.clean ? 1 : 0);
    if (!c.clean) {
        ASSERT_EQ(m_messages.size(), 1u);
        // The send reports the bad sector in the same form as a receive.
        EXPECT_EQ(m_messages[0].first, "1 bad sector not written: 000025 (37)");
    }
}

// Rows: no ready banner, a lost CRC answer, a lost stream end, wrong CRCs written again twice, an
// unanswered CRC request, and bad sector 37.
INSTANTIATE_TEST_SUITE_P(
    Table, SendFault,
    ::testing::Values(FaultCase{"NoReadyBannerIsRetried", faults([](auto &f) { f.silentWrites = 1; }), false,
                                "1,0,0", true},
                      FaultCase{"LostCrcAnswerIsRetried", faults([](auto &f) { f.lostWriteCrcs = 1; }), false,
                                "1,0,0", true},
                      FaultCase{"LostStreamEndIsCancelledAndRetried",
                                faults([](auto &f) { f.lostStreamEnds = 1; }), false, "1,0,0", true},
                      FaultCase{"WrongCrcIsWrittenAgain", faults([](auto &f) { f.wrongWriteCrcs = 2; }),
                                false, "0,2,0", true},
                      FaultCase{"UnansweredCrcRequestIsRetried",
                                faults([](auto &f) { f.silentCrcRequests = 1; }), true, "1,0,0", true},
                      FaultCase{"BadSectorIsWalkedAndGivenUp", faults([](auto &f) { f.badSectors = {37}; }),
                                false, "0,0,2", false}),
    [](const auto &info) { return info.param.name; });

TEST_F(TransferTest, LostCrcAnswerSendsTheAbortCommandBeforeTheNextCommand)
{
    const std::vector<uint8_t> image = discWithFiles(640);
    writeFile("image.adf", image);
    m_bbc->setDisc(0, image);
    expectSilence();
    sim::TransferFaults f;
    f.lostStreamEnds = 1;
    m_bbc->setTransferFaults(f);
    send(0, Module8::kDiscImage, "image.adf");
    const auto cmds = m_bbc->commands();
    // The abort must be found among the commands, and the command right after it must be this
    // exact write.
    const auto abort = std::find(cmds.begin(), cmds.end(), "\x1b\x02");
    ASSERT_NE(abort, cmds.end());
    EXPECT_EQ(*(abort + 1), "a0\r0\r64\r");
    // After the retry the BBC's disc matches the image.
    EXPECT_EQ(m_bbc->disc(0), image);
}

TEST_F(TransferTest, AbortStopsAtOnceAndClosesTheWindow)
{
    // A disc of busy sectors on a line as slow as the real one, in blocks of 16 sectors.
    m_bbc->setLineRate(19200);
    sim::Faults f;
    f.bufferSize = 4096;
    m_bbc->setFaults(f);
    std::vector<uint8_t> disc = sampleDisc(640, 5);
    const std::vector<uint8_t> withMap = discWithFiles(640);
    // The map of a file-bearing disc goes over sampleDisc's first two sectors so the map parses,
    // and the other sectors stay busy data.
    std::copy_n(withMap.begin(), 512, disc.begin());
    m_bbc->setDisc(0, disc);
    // The BBC holds its answer to the second block until the abort is pressed.
    m_bbc->holdReadFrom(16);
    bool pressed = false;
    QPointer<frmRX> seen;
    QTimer poll;
    // Every 5 ms: once the window shows and the BBC holds block 2, press Escape a single time and
    // let the BBC go.
    QObject::connect(&poll, &QTimer::timeout, m_link.get(), [&] {
        frmRX *rx = window();
        if (!pressed && rx && m_bbc->holding()) {
            pressed = true;
            seen = rx;
            EXPECT_EQ(rx->lblRX->text(), "Receiving Sectors 16 to 31");
            QTest::keyClick(rx, Qt::Key_Escape);
            m_bbc->release();
        }
    });
    poll.start(5);
    EXPECT_EQ(receive(0, Module8::kDiscImage, "aborted.adf"), Engine::Outcome::Refused);
    poll.stop();
    // Released again in case the timer never fired, so the simulated BBC is not left holding.
    m_bbc->release();
    ASSERT_TRUE(pressed) << "the receive never reached its second block; the link said: " << linkSaid();
    EXPECT_TRUE(seen.isNull() || !seen->isVisible());
    EXPECT_EQ(window(), nullptr);
    // At most three block reads: the map, the first block and the held second one.
    EXPECT_LE(commandsStartingWith('A'), 3u);
    EXPECT_TRUE(m_sounds.isEmpty());
    // What came is kept, and said to be incomplete.
    EXPECT_EQ(m_messages,
              (std::vector<std::pair<QString, QString>>{
                  {"Transfer Aborted : aborted.adf is incomplete, it holds 16 of 640 sectors", "Tavisk"}}));
    // The blocks received before the abort are in the file.
    const std::vector<uint8_t> got = fileBytes(path("aborted.adf"));
    // Sectors 2 to 15 of the first block are compared, from byte 512 onward.
    EXPECT_TRUE(std::equal(disc.begin() + 512, disc.begin() + 16 * 256, got.begin() + 512));
}

TEST_F(TransferTest, AbortDuringASilentWaitEndsTheReceivePromptly)
{
    m_bbc->setDisc(0, discWithFiles(640));
    sim::TransferFaults faults;
    faults.silentReads = 1;
    m_bbc->setTransferFaults(faults);
    // The BBC's silence would last the whole of this wait; the abort ends it well before.
    Module7::timeouts.streamByte = 60000;
    QElapsedTimer sinceAbort;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, m_link.get(), [&] {
        // The map's read and the unanswered read of the first block.
        if (frmRX *rx = window(); rx && commandsStartingWith('A') == 2) {
            poll.stop();
            sinceAbort.start();
            // Cancel is clicked while the first block's read goes unanswered; the timer is stopped
            // first so this happens once.
            rx->cmdCancel->click();
        }
    });
    poll.start(5);
    EXPECT_EQ(receive(0, Module8::kDiscImage, "waiting.adf"), Engine::Outcome::Refused);
    ASSERT_TRUE(sinceAbort.isValid()) << "the receive never reached its first block; the link said: "
                                      << linkSaid();
    // The cancel must end the receive within 10 seconds of the click.
    EXPECT_LT(sinceAbort.elapsed(), 10000);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(m_messages,
              (std::vector<std::pair<QString, QString>>{
                  {"Transfer Aborted : waiting.adf is incomplete, it holds 0 of 640 sectors", "Tavisk"}}));
}

TEST_F(TransferTest, SendAbortCancelsTheRequestTheBbcHolds)
{
    const std::vector<uint8_t> image = discWithFiles(640);
    writeFile("image.adf", image);
    m_bbc->setDisc(0, image);
    bool cancelled = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, m_link.get(), [&] {
        // The label stands while the block's stream goes out, a byte each millisecond or more.
        if (frmRX *rx = window(); !cancelled && rx && rx->lblRX->text() == "Sending Sectors 64 to 127") {
            cancelled = true;
            rx->cmdCancel->click();
        }
    });
    poll.start(5);
    send(0, Module8::kDiscImage, "image.adf");
    poll.stop();
    ASSERT_TRUE(cancelled) << "the send never showed its second block; the link said: " << linkSaid();
    EXPECT_EQ(window(), nullptr);
    // The abort is the last the BBC hears, once it has read the line.
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_bbc->commands().back() == "\x1b\x02"; }, 10000))
        << linkSaid();
    // The abort flag is cleared once the send has ended.
    EXPECT_FALSE(Module1::TXAbort);
    EXPECT_TRUE(m_sounds.isEmpty());
}

struct Refusal {
    std::string name;
    int bufferSize;
    int regionCountByte; // -1 leaves the map as it is
    const char *file;
    const char *message;
};

void PrintTo(const Refusal &c, std::ostream *os)
{
    *os << c.name;
}

class ReceiveRefusal : public TransferTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(ReceiveRefusal, IsReportedBeforeAnythingIsWritten)
{
    const Refusal &c = GetParam();
    std::vector<uint8_t> disc = discWithFiles(640);
    // Writes the byte at 0x1FE, the map's entry count, when the row gives one.
    if (c.regionCountByte >= 0)
        disc[0x1FE] = static_cast<uint8_t>(c.regionCountByte);
    m_bbc->setDisc(0, disc);
    sim::Faults f;
    f.bufferSize = c.bufferSize;
    m_bbc->setFaults(f);
    // A folder takes the name folder.adf, so that row's file cannot be written.
    fs::create_directories(path("folder.adf"));
    EXPECT_EQ(receive(0, Module8::kDiscImage, c.file), Engine::Outcome::Refused);
    ASSERT_EQ(messageTexts(), std::vector<QString>{c.message});
    EXPECT_EQ(window(), nullptr);
    // Nothing past the map's read is asked for, and the file is never made.
    EXPECT_LE(commandsStartingWith('A'), 1u);
    EXPECT_FALSE(fs::is_regular_file(path(c.file)));
}

// Rows: a 100-byte buffer, under one 256-byte sector; 252 in the count byte, read as 84 regions;
// and a file name taken by a folder.
INSTANTIATE_TEST_SUITE_P(Table, ReceiveRefusal,
                         ::testing::Values(Refusal{"BufferHoldingNoSector", 100, -1, "new.adf",
                                                   "Unusable Track Buffer Size 100"},
                                           Refusal{"MapWithTooManyRegions", 4096, 252, "new.adf",
                                                   "The free space map lists 84 free regions, more than 82"},
                                           Refusal{"FileThatCannotBeWritten", 4096, -1, "folder.adf",
                                                   "Cannot write folder.adf (Is a directory)"}),
                         [](const auto &info) { return info.param.name; });

// A damaged map whose last free region runs past the disc's end, as its size field gives it.
std::vector<uint8_t> mapPastTheEnd(std::vector<uint8_t> disc)
{
    std::string refusal;
    const Transfer::Region last =
        Transfer::parseFreeSpaceMap(std::span(disc).first(512), refusal)->regions.back();
    // Sets the disc size one sector short of the last region's end: a region at 600 of length 40
    // ends at 640, so the size becomes 639 and the region runs past it.
    const int64_t total = last.start + last.length - 1;
    // The size is three bytes, low first, at 0xFC to 0xFE; the check byte is recomputed so the map
    // fails on its range alone.
    disc[0xFC] = static_cast<uint8_t>(total);
    disc[0xFD] = static_cast<uint8_t>(total >> 8);
    disc[0xFE] = static_cast<uint8_t>(total >> 16);
    disc[0xFF] = FreeSpace::checkByte(disc.data());
    return disc;
}

TEST_F(TransferTest, MapReachingPastTheDiscIsRefusedWithNothingWritten)
{
    const std::vector<uint8_t> damaged = mapPastTheEnd(discWithFiles(640));
    const QString refusal = QString::fromStdString("The free space map lists a free region at ");
    m_bbc->setDisc(0, damaged);
    EXPECT_EQ(receive(0, Module8::kDataImage, "damaged.adf"), Engine::Outcome::Refused);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages.front().first.startsWith(refusal)) << m_messages.front().first.toStdString();
    // Receive refuses before a file is made or a window opened.
    EXPECT_FALSE(fs::exists(path("damaged.adf")));
    EXPECT_EQ(window(), nullptr);

    m_messages.clear();
    writeFile("damaged.adf", damaged);
    const std::vector<uint8_t> bbc = discWithFiles(640);
    m_bbc->setDisc(1, bbc);
    // The same map sent as a data image is refused too, with no write command and the BBC's disc
    // unchanged.
    send(1, Module8::kDataImage, "damaged.adf");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages.front().first.startsWith(refusal)) << m_messages.front().first.toStdString();
    EXPECT_EQ(commandsStartingWith('a'), 0u);
    EXPECT_EQ(m_bbc->disc(1), bbc);
}

TEST_F(TransferTest, SendRefusesWhatItCannotSend)
{
    const std::vector<uint8_t> image = discWithFiles(1280);
    writeFile("image.img", image);
    writeFile("image.adf", image);
    writeFile("image.dat", image);
    std::vector<uint8_t> small = discWithFiles(640);
    m_bbc->setDisc(1, small);
    // Three refusals in turn: an extension of unknown type, a 1280-sector image for a 640-sector
    // drive, and a file that is not there.
    send(1, Module8::kDiscImage, "image.img");
    send(1, Module8::kDiscImage, "image.adf");
    send(1, Module8::kDiscImage, "missing.adf");
    EXPECT_EQ(messageTexts(),
              (std::vector<QString>{"Unknown image type", "Drive 1 is too small for the image",
                                    "Cannot read missing.adf"}));
    EXPECT_EQ(commandsStartingWith('a'), 0u);
    // A hard disc image is never compared with the drive.
    m_messages.clear();
    send(1, Module8::kDiscImage, "image.dat");
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_bbc->disc(1), image);
}

TEST_F(TransferTest, SilentBbcIsNotResponding)
{
    // With the port closed and the BBC silent, the receive is refused with no file made.
    m_link->closePort();
    Module1::gSerialPortOpen = false;
    expectSilence();
    sim::Faults f;
    f.silent = true;
    m_bbc->setFaults(f);
    EXPECT_EQ(receive(0, Module8::kDiscImage, "never.adf"), Engine::Outcome::Refused);
    EXPECT_EQ(m_messages, (std::vector<std::pair<QString, QString>>{{"Beeb Not Responding", "Tavisk"}}));
    EXPECT_FALSE(fs::exists(path("never.adf")));
}

TEST_F(TransferTest, WindowStartsCentredThenOpensWhereItWasLeft)
{
    // A window built directly, with no stored place, shows its starting labels at its design size.
    frmRX *first = new frmRX();
    EXPECT_EQ(first->lblRX->text(), "Receiving Sectors 0 to 15");
    EXPECT_EQ(first->lblTot->text(), "Read 0 of 0 Sectors");
    EXPECT_EQ(first->size(), QSize(300, 227));
    const QPoint centred = first->pos();
    first->move(centred + QPoint(30, 40));
    // OK stores the window's place under RXLeft and RXTop.
    first->cmdOK_Action();
    EXPECT_EQ(XMLPreferences::GetPrefInteger("RXLeft", -1), centred.x() + 30);
    XMLPreferences::InitPrefFile(XMLPreferences::kPrefFileName); // read back from the file
    EXPECT_EQ(XMLPreferences::GetPrefInteger("RXTop", -1), centred.y() + 40);
    // Building a window clears TXAbort, and it opens where the first was left.
    Module1::TXAbort = true;
    frmRX *second = new frmRX();
    EXPECT_FALSE(Module1::TXAbort);
    EXPECT_EQ(second->pos(), centred + QPoint(30, 40));
    second->close();
}

// A received image whose writes fail part-way: a disc that fills up, or a file-size limit.
struct WriteFailure {
    std::string name;
    bool fullDisc;      // the file is /dev/full, which takes no byte
    const char *reason; // what the message says after the file's name
};

void PrintTo(const WriteFailure &c, std::ostream *os)
{
    *os << c.name;
}

class ReceiveIntoAFailingFile : public TransferTest, public ::testing::WithParamInterface<WriteFailure>
{
};

TEST_P(ReceiveIntoAFailingFile, EndsWithTheFileAndTheReasonNeverWithSuccess)
{
    const WriteFailure &c = GetParam();
    // Every sector is used, so a data image writes the whole disc.
    m_bbc->setDisc(0, fullDisc(640));
    std::optional<TestSupport::FileSizeLimit> limit;
    if (c.fullDisc) {
        if (!fs::exists("/dev/full"))
            GTEST_SKIP() << "no /dev/full on this host";
        fs::create_symlink("/dev/full", path("disc.adf"));
    } else {
        // 64 KiB is 256 sectors, so the 640-sector image fails part-way, after the map and at
        // least one block read.
        limit.emplace(64 * 1024);
    }
    const Engine::Outcome outcome = receive(0, Module8::kDataImage, "disc.adf");
    // The limit ends before the checks, so nothing below meets it.
    limit.reset();
    EXPECT_EQ(outcome, Engine::Outcome::Refused);
    EXPECT_EQ(m_messages, (std::vector<std::pair<QString, QString>>{
                              {QString("Cannot write disc.adf (%1)").arg(c.reason), "Tavisk"}}));
    EXPECT_TRUE(m_sounds.isEmpty());
    EXPECT_EQ(window(), nullptr);
    // The failure came mid-way, not before the transfer began.
    EXPECT_GE(commandsStartingWith('A'), 2u);
}

// Each row gives the reason text the system reports for its failure.
INSTANTIATE_TEST_SUITE_P(Table, ReceiveIntoAFailingFile,
                         ::testing::Values(WriteFailure{"FullDisc", true, "No space left on device"},
                                           WriteFailure{"FileSizeLimit", false, "File too large"}),
                         [](const auto &info) { return info.param.name; });

} // namespace
