#include "windowtest.h"

#include "engine/blank.h"
#include "seriallink/link.h"
#include "seriallink/modhard.h"
#include "seriallink/seriallink.h"
#include "seriallink/transfers.h"
#include "tests/seriallink/simbbc.h"
#include "tests/support/imagebuilder.h"

#include <QApplication>
#include <QSerialPort>

#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace
{

// The main window's transfer commands against the simulated BBC, with the menu's real check marks.
class TransferCommands : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        m_saved = Module7::timeouts;
        Module7::timeouts.firstReplyByte = 1500;
        Module7::timeouts.replyByte = 40;
        Module7::timeouts.drain = 250;
        ASSERT_TRUE(m_dir.isValid());
        m_window = open();
        m_bbc = std::make_unique<sim::SimBbc>();
        SerialLink &link = SerialLink::current();
        const QString path = QString::fromStdString(m_bbc->slavePath());
        link.hooks.portList = [this, path] { return m_noPort ? QStringList() : QStringList{path}; };
        link.hooks.message = [this](const QString &text, const QString &title) {
            linkMessages << text + " | " + title;
        };
        sim::SimBbc *bbc = m_bbc.get();
        QObject::connect(link.Serial1, &QSerialPort::bytesWritten, &link,
                         [bbc](qint64 n) { bbc->noteWritten(n, bbc->portSpeed()); });
        link.configurePort();
        m_savedPlayer = ModHard::player;
        ModHard::player = [this](const QString &name) { sounds << name; };
        item("OptionsAutoLoad")->setChecked(true);
        item("QuorrelCheckBeforeTransfer")->setChecked(false);
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != m_window)
                w->close();
        SerialLink::current().closePort();
        Module1::gSerialPortOpen = false;
        ModHard::player = m_savedPlayer;
        Module7::timeouts = m_saved;
        MainWindowTest::TearDown();
        m_bbc.reset();
    }
    // A disc with two files on the BBC's drive 0.
    std::vector<uint8_t> bbcDisc(int64_t sectors = 1280)
    {
        EXPECT_TRUE(TestSupport::buildImage("$.ONE 0 0 900\n$.TWO 0 0 2000\n", sectors));
        std::vector<uint8_t> disc(Module1::DiscImg);
        m_bbc->setDisc(0, disc);
        // The window goes back to an image of its own.
        Module3::NewDisc(80, 1, 16);
        Module1::gsRoot = "Other";
        return disc;
    }
    fs::path path(const char *name) const { return fs::path(m_dir.filePath(name).toStdString()); }

    QStringList linkMessages;
    QStringList sounds;
    bool m_noPort = false;
    frmMain *m_window = nullptr;
    std::unique_ptr<sim::SimBbc> m_bbc;
    QTemporaryDir m_dir;
    Module7::Timeouts m_saved;
    std::function<void(const QString &)> m_savedPlayer;
};

TEST_F(TransferCommands, AutoLoadOpensTheReceivedImage)
{
    const std::vector<uint8_t> disc = bbcDisc(2560);
    chosenFiles.push_back(path("got.adl"));
    m_window->ReceiveDiscImageDrive0_Action();
    EXPECT_TRUE(linkMessages.isEmpty()) << linkMessages.join("; ").toStdString();
    EXPECT_EQ(Module1::gsRoot, "got.adl");
    EXPECT_EQ(Module1::DiscImg, disc);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(TransferCommands, AutoLoadAsksToSaveChangesAndRespectsACancelledSave)
{
    bbcDisc();
    Module1::gDirty = true;
    const std::vector<uint8_t> before(Module1::DiscImg);
    chosenFiles.push_back(path("got.adf"));
    answer = true; // Yes, save: the save dialog is then cancelled
    m_window->ReceiveDiscImageDrive0_Action();
    EXPECT_EQ(questions, QStringList{"Save your changes now ? | Changes will be lost"});
    EXPECT_EQ(Module1::gsRoot, "Other");
    EXPECT_EQ(Module1::DiscImg, before);
    EXPECT_TRUE(Module1::gDirty);
}

TEST_F(TransferCommands, SavingChangesNeverOverwritesTheFileJustReceived)
{
    const std::vector<uint8_t> disc = bbcDisc();
    Module1::gsFile = path("mine.adf");
    Module1::gDirty = true;
    answer = true;
    chosenFiles.push_back(path("mine.adf"));
    chosenFiles.push_back(path("changes.adf"));
    m_window->ReceiveDiscImageDrive0_Action();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(fs::exists(path("changes.adf")));
    EXPECT_EQ(Module1::gsRoot, "mine.adf");
    EXPECT_EQ(Module1::DiscImg, disc);
}

TEST_F(TransferCommands, WithoutASerialPortNothingIsSent)
{
    m_noPort = true;
    m_window->ReceiveDataImageDrive1_Action();
    m_window->SendDiscImageDrive5_Action();
    EXPECT_EQ(linkMessages,
              (QStringList{"No Serial Ports Found On System | ", "No Serial Ports Found On System | "}));
    EXPECT_TRUE(m_bbc->received().empty());
}

TEST_F(TransferCommands, ATransferThatGaveUpSectorsIsNotLoaded)
{
    bbcDisc();
    sim::TransferFaults faults;
    faults.badSectors = {1000};
    m_bbc->setTransferFaults(faults);
    chosenFiles.push_back(path("bad.adf"));
    item("OptionsPlayWave")->setChecked(true);
    m_window->ReceiveDiscImageDrive0_Action();
    EXPECT_EQ(linkMessages, QStringList{"1 bad sector not received: 0003E8 (1000) | Tavisk"});
    EXPECT_EQ(Module1::gsRoot, "Other");
    EXPECT_TRUE(sounds.isEmpty());
}

} // namespace
