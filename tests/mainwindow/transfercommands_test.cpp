#include "windowtest.h"

#include "engine/blank.h"
#include "seriallink/frmcli.h"
#include "seriallink/frmrx.h"
#include "seriallink/frmsenders.h"
#include "seriallink/link.h"
#include "seriallink/modhard.h"
#include "seriallink/seriallink.h"
#include "seriallink/transfers.h"
#include "tests/seriallink/simbbc.h"
#include "tests/support/imagebuilder.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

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
        // The simulated BBC writes every reply whole, so a short silence ends one; the waits for a
        // reply keep their length, as a busy machine may hold the simulated BBC up for a good while.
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

    // The transfer window while it shows progress past its first block and the BBC holds back its
    // answer to the next (holdSecondBlock), so that the transfer is certainly still under way.
    frmRX *movingTransfer() const
    {
        if (!m_bbc->holding())
            return nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *rx = qobject_cast<frmRX *>(w);
                rx && rx->isVisible() && !rx->lblTot->text().startsWith("Read 0 "))
                return rx;
        return nullptr;
    }
    // The BBC holds back its answer to the transfer's second block until release(): the map's read
    // and the first block start at sector 0, the second after it.
    void holdSecondBlock() { m_bbc->holdReadFrom(1); }
    // Receives into the first chosen file, running during once the transfer is moving; during ends it
    // (with the transfer window's Cancel, say). False, with a failure that says what the link and the
    // windows reported, when the receive ended without getting there.
    bool receiveWhileMoving(const std::function<void(frmRX &)> &during)
    {
        holdSecondBlock();
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, m_window, [this, &ran, &during] {
            frmRX *rx = ran ? nullptr : movingTransfer();
            if (!rx)
                return;
            ran = true;
            during(*rx);
            m_bbc->release();
        });
        poll.start(5);
        m_window->ReceiveDiscImageDrive0_Action();
        m_bbc->release();
        if (!ran)
            ADD_FAILURE() << "The receive ended without moving. " << report();
        return ran;
    }
    // What the link, the engine, the simulated BBC and the windows reported, for the note of a failure.
    std::string report() const
    {
        QStringList said{"Link messages: [" + linkMessages.join("; ") + "]."};
        QStringList engine;
        for (const std::string &m : messages)
            engine << QString::fromStdString(m);
        said << "Engine messages: [" + engine.join("; ") + "].";
        QStringList commands;
        for (const std::string &c : m_bbc->commands())
            commands << QString::fromLatin1(c).replace('\r', '|');
        said << "The BBC understood: [" + commands.join(" ") + "].";
        QStringList windows;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            QString shown = QString::fromLatin1(w->metaObject()->className()) + " \"" + w->windowTitle() + "\"";
            if (auto *rx = qobject_cast<frmRX *>(w))
                shown += " (" + rx->lblRX->text() + ", " + rx->lblTot->text() + ")";
            windows << shown;
        }
        said << "Windows: [" + windows.join(", ") + "].";
        return said.join(" ").toStdString();
    }
    // Runs the program's own event loop, with start run from it, and calls step every few ms until it
    // answers true. Answers the loop's result. A loop still running after 60 s is ended with 1 (after an
    // abort); a step may end it with 2 when what it waits for can no longer come.
    int runProgram(const std::function<void()> &start, const std::function<bool()> &step)
    {
        QTimer::singleShot(0, m_window, start);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, m_window, [&poll, &step] {
            if (step())
                poll.stop();
        });
        poll.start(5);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            Module1::TXAbort = true;
            QCoreApplication::exit(1);
        });
        guard.start(60000);
        const int result = QApplication::exec();
        m_bbc->release();
        // Closing the last window posts a second quit, which would end every later test's event loops.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
        return result;
    }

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

TEST_F(TransferCommands, QuitDuringAReceiveEndsTheProgramSoonAndReportsThePartialFile)
{
    const std::vector<uint8_t> disc = bbcDisc();
    holdSecondBlock();
    Module1::gDirty = true;
    chosenFiles.push_back(path("part.adf"));
    QElapsedTimer sinceQuit;
    const int result = runProgram(
        [this, &sinceQuit] {
            m_window->ReceiveDiscImageDrive0_Action();
            if (!sinceQuit.isValid())
                QCoreApplication::exit(2); // it ended without moving
        },
        [this, &sinceQuit] {
            if (!movingTransfer())
                return false;
            sinceQuit.start();
            item("FileQuit")->trigger();
            m_bbc->release();
            return true;
        });
    ASSERT_TRUE(sinceQuit.isValid()) << "The receive ended without moving. " << report();
    // Prompt, not hung (a hang would last until the guard's minute).
    EXPECT_LT(sinceQuit.elapsed(), 10000);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(questions, QStringList{"Save your changes now ? | Changes will be lost"});
    ASSERT_EQ(linkMessages.size(), 1) << report();
    const QRegularExpressionMatch held =
        QRegularExpression(
            "^Transfer Aborted : part\\.adf is incomplete, it holds (\\d+) of 1280 sectors \\| Tavisk$")
            .match(linkMessages[0]);
    ASSERT_TRUE(held.hasMatch()) << linkMessages[0].toStdString();
    const int64_t sectors = held.captured(1).toLongLong();
    EXPECT_GT(sectors, 0);
    EXPECT_LT(sectors, 1280);
    // What came is kept; the image in memory is not replaced by it.
    std::ifstream in(path("part.adf"), std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(file.size(), disc.size());
    EXPECT_TRUE(std::equal(disc.begin(), disc.begin() + sectors * 256, file.begin()));
    EXPECT_EQ(Module1::gsRoot, "Other");
    // The companion program on the BBC is told to stop, as at every close with the port open.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return !m_bbc->received().empty() && m_bbc->received().back().byte == 'Q'; }, 10000))
        << report();
}

TEST_F(TransferCommands, QuitFromTheConsoleDuringACommandEndsTheProgramSoon)
{
    // Output that the BBC holds back after its first line, until the quit.
    sim::StarReply longCat;
    longCat.output = std::string(40, 'x') + "\r";
    for (int i = 0; i < 7; ++i)
        longCat.output += longCat.output;
    longCat.pauseAfter = 41;
    longCat.holdAtPause = true;
    m_bbc->setStarReply("CAT", longCat);
    QElapsedTimer sinceQuit;
    bool typed = false;
    const int result = runProgram([this] { m_window->QuorrelCli_Action(); },
                                  [this, &typed, &sinceQuit] {
                                      frmCLI *cli = nullptr;
                                      for (QWidget *w : QApplication::topLevelWidgets())
                                          if (auto *c = qobject_cast<frmCLI *>(w); c && c->isVisible())
                                              cli = c;
                                      if (!cli)
                                          return false;
                                      if (!typed) {
                                          typed = true;
                                          cli->txtCmd->setText("CAT");
                                          QTimer::singleShot(0, cli, [cli] { cli->txtCmd_KeyDown("\r"); });
                                          return false;
                                      }
                                      if (!linkMessages.isEmpty()) {
                                          QCoreApplication::exit(2); // the command failed
                                          return true;
                                      }
                                      if (!m_bbc->holding() || cli->shownText().isEmpty())
                                          return false;
                                      sinceQuit.start();
                                      cli->findChild<QAction *>("FileQuit")->trigger();
                                      m_bbc->release();
                                      return true;
                                  });
    ASSERT_TRUE(sinceQuit.isValid()) << "The console never showed the command's output. " << report();
    // Prompt, not hung (a hang would last until the guard's minute).
    EXPECT_LT(sinceQuit.elapsed(), 10000);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_TRUE(linkMessages.isEmpty()) << linkMessages.join("; ").toStdString();
}

TEST_F(TransferCommands, TheConsoleAndSenderItemsAreDisabledAndRefusedDuringATransfer)
{
    bbcDisc();
    chosenFiles.push_back(path("got.adf"));
    const char *const serialItems[] = {"QuorrelCli", "QuorrelSendBasicProgram", "QuorrelSendFormatProgram",
                                       "SerialPortSerialPort", "ReceiveDiscImageDrive1"};
    QStringList enabledDuring;
    int windowsOpened = -1;
    ASSERT_TRUE(receiveWhileMoving([&](frmRX &rx) {
        for (const char *name : serialItems) {
            if (item(name)->isEnabled())
                enabledDuring << name;
            item(name)->trigger();
        }
        windowsOpened = static_cast<int>(openWindows<frmCLI>().size() + openWindows<frmFirst>().size() +
                                         openWindows<frmFormat>().size());
        rx.cmdCancel->click();
    }));
    EXPECT_TRUE(enabledDuring.isEmpty()) << enabledDuring.join(", ").toStdString();
    EXPECT_EQ(windowsOpened, 0);
    EXPECT_EQ(dialogs.size(), 1u); // the receive's own file; the second receive asked for nothing
    for (const char *name : serialItems)
        EXPECT_TRUE(item(name)->isEnabled()) << name;
}

TEST_F(TransferCommands, ADocumentHandedOverDuringATransferOpensAfterItEnds)
{
    const std::vector<uint8_t> disc = bbcDisc();
    item("OptionsAutoLoad")->setChecked(false);
    {
        std::ofstream out(path("handed.adf"), std::ios::binary);
        out.write(reinterpret_cast<const char *>(disc.data()), static_cast<std::streamsize>(disc.size()));
    }
    Module3::NewDisc(80, 1, 16);
    Module1::gsRoot = "Other";
    chosenFiles.push_back(path("got.adf"));
    std::string rootDuring;
    ASSERT_TRUE(receiveWhileMoving([&](frmRX &rx) {
        App::instance()->Event_OpenDocument(QString::fromStdString(path("handed.adf").string()));
        rootDuring = Module1::gsRoot;
        rx.cmdCancel->click();
    }));
    EXPECT_EQ(rootDuring, "Other");
    EXPECT_EQ(Module1::gsRoot, "Other"); // not yet: it opens from the event loop
    EXPECT_TRUE(QTest::qWaitFor([] { return Module1::gsRoot == "handed.adf"; }, 10000))
        << "the handed-over document never opened: the image is " << Module1::gsRoot << ". " << report();
    EXPECT_EQ(Module1::DiscImg, disc);
}

// A host file dragged over the tree and the list and dropped on them while a receive runs: each view
// refuses it as it enters, as it moves and when it is dropped, so the desktop shows it refused, and
// nothing is imported. Once the transfer has ended the same drop is taken.
TEST_F(TransferCommands, ADropDuringATransferIsRefusedAndImportsNothing)
{
    bbcDisc();
    m_window->RebuildTree();
    std::ofstream(path("NEW")) << "new";
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(QString::fromStdString(path("NEW").string()))});
    // The events of a drop on the middle of view that the view takes.
    const auto dropOn = [&drop](QTreeWidget *view) {
        QWidget *viewport = view->viewport();
        const QPoint at = viewport->rect().center();
        QStringList taken;
        QDragEnterEvent enter(at, Qt::CopyAction, &drop, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        if (enter.isAccepted())
            taken << "enter";
        QDragMoveEvent move(at, Qt::CopyAction, &drop, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        if (move.isAccepted())
            taken << "move";
        QDropEvent dropped(at, Qt::CopyAction, &drop, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        if (dropped.isAccepted())
            taken << "drop";
        return taken;
    };
    chosenFiles.push_back(path("got.adf"));
    QStringList takenDuring;
    ASSERT_TRUE(receiveWhileMoving([&](frmRX &rx) {
        takenDuring << dropOn(m_window->tvwDB) << dropOn(m_window->lvwDB);
        rx.cmdCancel->click();
    }));
    EXPECT_TRUE(takenDuring.isEmpty()) << takenDuring.join(", ").toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(TestSupport::findEntry("$.NEW"));

    EXPECT_EQ(dropOn(m_window->lvwDB), (QStringList{"enter", "move", "drop"}));
    EXPECT_TRUE(TestSupport::findEntry("$.NEW"));
}

} // namespace
