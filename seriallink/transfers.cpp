// Module8 and Module9: the disc and data image transfers, and what they share.
#include "seriallink/transfers.h"

#include "appshell/hostdialogs.h"
#include "appshell/longoperation.h"
#include "appshell/mainmenu.h"
#include "engine/layouts.h"
#include "seriallink/frmrx.h"
#include "seriallink/link.h"
#include "seriallink/linkstate.h"
#include "seriallink/modhard.h"
#include "seriallink/protocol/transferfile.h"
#include "seriallink/protocol/transferplan.h"
#include "seriallink/seriallink.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <optional>

namespace fs = std::filesystem;

namespace
{

// Answers false when the main menu bar has not been built yet or the item is not found, so each
// hook reads as unchecked until the menu exists.
bool menuCheck(const char *menu, const char *item)
{
    const frmMainMenu *bar = frmMainMenu::existing();
    const QAction *action = bar ? bar->Child(menu, item) : nullptr;
    return action && action->isChecked();
}

} // namespace

namespace Transfers
{

// Each hook reads the live check mark every time it is called; the transfers call it once at their
// start, so a mark changed mid-transfer applies only to the next one.
Hooks hooks{
    [] { return menuCheck("QuorrelMenu", "QuorrelCheckBeforeTransfer"); },
    [] { return menuCheck("OptionsMenu", "OptionsPlayWave"); },
};

} // namespace Transfers

namespace
{

using Transfer::Block;
using Transfer::BlockLoop;
using Transfer::Outcome;

// The carriage return ends each traced text as its own line; nothing is formatted while the trace
// window is off.
void trace(const std::string &text)
{
    if (Module1::gTraceWindow)
        Module7::ShowData(text + "\r");
}

// Goes through the current link's message box, so a test that replaces the link's message hook
// also sees these texts.
void message(const std::string &text, const char *title = "Tavisk")
{
    SerialLink::current().showMessage(QString::fromStdString(text), title);
}

// Whether an answer arrived is dropped here; checkBlock and writeBlock call Get_Response
// themselves where a time-out must be told apart from an answer.
std::string reply()
{
    std::string text;
    Module7::Get_Response(text, 65535);
    return text;
}

// Connects when the port is closed, asks for the buffer size, and answers sectors per block.
std::optional<int> startSession()
{
    // The short-circuit runs ConnectBeeb only when the port is closed; an open port is taken as
    // already connected, and its reply is not checked again.
    if (!Module1::gSerialPortOpen && !Module7::isReadyReply(Module7::ConnectBeeb())) {
        message("Beeb Not Responding");
        return std::nullopt;
    }
    Module7::Send_Cmd(Module7::bufferSizeCmd());
    const std::string size = reply();
    const std::optional<int> sectors = Module7::sectorsPerBlock(size);
    if (!sectors) {
        // A buffer that holds no whole sector would never move a block.
        const std::optional<int64_t> bytes = Module7::leadingNumber(size);
        // A reply with a leading number that yields no sector count is reported with that number;
        // a reply with no number gets the read-error text.
        message(bytes ? "Unusable Track Buffer Size " + std::to_string(*bytes)
                      : std::string("Error Reading Track Buffer Size"));
        return std::nullopt;
    }
    trace("Transfer buffer is " + std::to_string(*sectors) + " sectors");
    return sectors;
}

// Sends the star command and waits for one reply; anything but a ready reply shows failure and
// answers false.
bool starCommand(const std::string &command, const std::string &failure)
{
    Module7::Send_Cmd(Module7::starCmd(command));
    if (Module7::isReadyReply(reply()))
        return true;
    message(failure);
    return false;
}

// The && stops at the first failure, so MOUNT is never sent after ADFS was refused and only one
// message is shown; drive 1 sends "MOUNT1".
bool selectDrive(int32_t drive)
{
    return starCommand("FADFS", "Error changing to ADFS") &&
           starCommand("MOUNT" + std::to_string(drive), "Error setting drive " + std::to_string(drive));
}

// The parser's refusal text is shown as it is; on success the map's lines go to the trace.
std::optional<Transfer::DiscMap> readMap(std::span<const uint8_t> bytes)
{
    std::string refusal;
    std::optional<Transfer::DiscMap> map = Transfer::parseFreeSpaceMap(bytes, refusal);
    if (!map) {
        message(refusal);
        return std::nullopt;
    }
    // Read only after the parse has accepted the bytes; integer division, so a byte of 10 gives 3.
    const size_t inMap = bytes[0x1FE] / 3;
    for (const std::string &line : Transfer::mapTraceLines(*map, inMap))
        trace(line);
    return map;
}

// What one attempt at a block came to.
struct Step {
    // Done carries an outcome for loop.record; Abort and FileFailed make runBlocks return before
    // anything is recorded.
    enum class Kind { Done, Abort, FileFailed } kind = Kind::Done;
    Outcome outcome = Outcome::Moved;
    bool progress = true;  // the progress is shown after it
    bool abortCmd = false; // an abort must cancel a request the BBC still holds
};

// A plain result: nothing is left pending at the BBC, so no abort command goes with it.
Step outcome(Outcome o, bool progress = true)
{
    return {Step::Kind::Done, o, progress, false};
}
// The Retry outcome only fills the field; runBlocks returns before it could be recorded.
Step aborted(bool abortCmd)
{
    return {Step::Kind::Abort, Outcome::Retry, false, abortCmd};
}
// The file stopped working mid-way: the user is told, and the transfer stops.
Step fileFailed(const std::string &text)
{
    // Shown at once, before runBlocks closes the file and the window.
    message(text);
    return {Step::Kind::FileFailed, Outcome::Retry, false, false};
}

// Asks the BBC for the CRC of a block and compares it with the CRC of the bytes held here.
// Answers Skipped on a real match, none when the block is to be moved, or an abort or a retry.
std::optional<Step> checkBlock(int32_t drive, const Block &block, const std::vector<uint8_t> &held,
                               const char *matchTrace)
{
    // The CRC is taken before the request, over exactly the bytes that would be skipped on a
    // match.
    const int32_t crc = Module7::crcOf(held);
    Module7::Send_Cmd(Module7::sectorCrcCmd(drive, block.first, block.count));
    std::string answer;
    const bool got = Module7::Get_Response(answer, 65535);
    // Checked before the reply, so an abort during the wait wins; the BBC still holds the CRC
    // request, hence abortCmd.
    if (Module1::TXAbort)
        return aborted(true);
    // No reply: leftover input is swallowed and the block retried without showing progress, since
    // nothing moved.
    if (!got) {
        Module7::Swallow_Rubbish();
        return outcome(Outcome::Retry, false);
    }
    // An Esc error means the BBC gave no CRC, so the block is moved instead of being counted as
    // bad.
    if (Module7::startsWithEscError(answer))
        return std::nullopt;
    // An answer without digits is no CRC at all, so never a match.
    const std::optional<int64_t> theirs = Module7::leadingNumber(answer);
    trace("Received CRC of " + (theirs ? std::to_string(*theirs) : std::string()));
    trace("My CRC = " + std::to_string(crc));
    // A missing number or any difference sends the block on to be moved; only equal values skip
    // it.
    if (!theirs || *theirs != crc)
        return std::nullopt;
    trace(matchTrace);
    return outcome(Outcome::Skipped);
}

// The texts of one direction.
struct Direction {
    const char *blockText;     // "Receiving Sectors "
    const char *totalText;     // "Read "
    const char *extentText;    // "Reading "
    const char *badSectorText; // "Error reading sector "
    const char *summaryVerb;   // "read"
};

// runBlocks and openWindow tell the direction by comparing addresses with kSend, so only these two
// objects may be passed; a copy would be taken for a receive.
const Direction kReceive{"Receiving Sectors ", "Read ", "Reading ", "Error reading sector ", "received"};
const Direction kSend{"Sending Sectors ", "Written ", "Writing ", "Error writing sector ", "written"};

// The QPointer is null once the window has been deleted, and then no counters are shown.
void showCounters(frmRX *window, const BlockLoop &loop)
{
    if (!window)
        return;
    window->txtRetry->setText(QString::number(loop.retries()));
    window->txtCRC->setText(QString::number(loop.badCrcs()));
    window->txtBadSector->setText(QString::number(loop.badSectors()));
}

// With 40 sectors done of 200 used, a receive gives "Read 40 of 200".
std::string totalText(const Direction &dir, const BlockLoop &loop)
{
    return dir.totalText + std::to_string(loop.done()) + " of " + std::to_string(loop.used());
}

// Clean: every block moved; WithErrors: the loop ended but gave sectors up; Stopped: the file
// failed; Aborted: the user's abort or a close.
enum class End { Clean, WithErrors, Stopped, Aborted };

// The block loop with its window: each attempt, its counters and progress, the abort and the end.
End runBlocks(const Direction &dir, BlockLoop &loop, Transfer::TransferFile &file, QPointer<frmRX> window,
              const std::function<Step(const Block &)> &move)
{
    // Shared by every early end: leftover input is swallowed, then the file and window are closed;
    // aborted picks Aborted over Stopped.
    const auto stop = [&](bool abortCmd, bool aborted) {
        if (abortCmd) {
            // Send_Cmd sends nothing while the flag is set.
            Module1::TXAbort = false;
            Module7::Send_Cmd(Module7::abortCmd());
        }
        Module7::Swallow_Rubbish();
        file.close();
        if (window)
            window->close();
        return aborted ? End::Aborted : End::Stopped;
    };
    // Each block comes from loop.next until it answers none; a retried block comes back through
    // it.
    while (const std::optional<Block> block = loop.next()) {
        // Traced once, at the first block of each extent.
        if (block->startsExtent)
            trace(dir.extentText + std::to_string(block->extentLength) + " sectors starting at sector " +
                  std::to_string(block->first));
        // A close also stops here: the transfer window may have been opened, and the flag cleared, after it.
        if (Module1::TXAbort || LongOperation::closePending())
            return stop(&dir == &kSend, true);
        const std::string blockText = dir.blockText + std::to_string(block->first) + " to " +
                                      std::to_string(block->first + block->count - 1);
        if (window)
            window->lblRX->setText(QString::fromStdString(blockText));
        trace(blockText);
        // The direction's own attempt; it shows its own messages and sets the Step's flags.
        const Step step = move(*block);
        if (step.kind == Step::Kind::Abort)
            return stop(step.abortCmd || &dir == &kSend, true);
        if (step.kind == Step::Kind::FileFailed)
            return stop(false, false);
        // Recording updates the retry, CRC and bad-sector counts and the done total that the
        // window shows next.
        loop.record(step.outcome);
        showCounters(window, loop);
        // Set when this attempt gave a sector up; traced in hex and decimal.
        if (const std::optional<int64_t> bad = loop.lastGivenUp())
            trace(dir.badSectorText + Transfer::hex6(*bad) + ", " + std::to_string(*bad));
        // A step flagged without progress, or an abort raised during it, shows nothing; the next
        // pass then stops on the flag.
        if (!step.progress || Module1::TXAbort)
            continue;
        // The percent may be absent, and then the bar keeps its value.
        if (const std::optional<int> percent = loop.progressPercent(); percent && window)
            window->pb->setValue(*percent);
        if (window)
            window->lblTot->setText(QString::fromStdString(totalText(dir, loop)));
        trace(totalText(dir, loop));
    }
    // A received image is whole only once the disc has taken its last bytes.
    if (!file.finish()) {
        // Ends as Stopped with no summary; the window is closed, since OK is never shown.
        message(file.error());
        if (window)
            window->close();
        return End::Stopped;
    }
    // An empty summary shows neither a trace line nor a message.
    const std::string summary = Transfer::endSummary(loop, dir.summaryVerb);
    if (!summary.empty()) {
        trace(summary);
        message(summary);
    }
    // The window stays open with OK in place of Cancel, for the user to dismiss.
    if (window) {
        window->setTransferRunning(false);
        window->cmdCancel->hide();
        window->cmdOK->show();
    }
    // A transfer that gave sectors up never plays the wave.
    if (!loop.clean())
        return End::WithErrors;
    // Played only after a clean end and while the Play Wave mark is set.
    if (Transfers::hooks.playWave && Transfers::hooks.playWave())
        ModHard::PlayWAV("xfer.wav");
    return End::Clean;
}

// Shown modelessly so the loop keeps running; the QPointer clears if the user closes it. Only a
// send sets the title; a receive keeps the window's own.
QPointer<frmRX> openWindow(const Direction &dir, const BlockLoop &loop)
{
    QPointer<frmRX> window = new frmRX();
    window->show();
    if (&dir == &kSend)
        window->setWindowTitle("Send Disc Image");
    window->setTransferRunning(true);
    window->cmdOK->hide();
    showCounters(window, loop);
    window->lblTot->setText(QString::fromStdString(totalText(dir, loop)));
    return window;
}

} // namespace

namespace Module8
{

Engine::Outcome RX_DISC(int32_t drive, int32_t mode, fs::path &file)
{
    // One serial operation at a time: a transfer never interleaves with a console command or a sender.
    const SerialOperation operation;
    // Refused while any other serial operation holds the gate.
    if (!operation.claimed())
        return Engine::Outcome::Refused;
    // Read once, so the choice holds for the whole transfer.
    const bool checkBefore = Transfers::hooks.checkBeforeTransfer && Transfers::hooks.checkBeforeTransfer();
    // Cleared before the first command, since Send_Cmd sends nothing while it is set.
    Module1::TXAbort = false;
    const std::optional<int> sectorsPerBlock = startSession();
    if (!sectorsPerBlock || !selectDrive(drive))
        return Engine::Outcome::Refused;

    // The map is read as one two-sector request before any file is chosen, so a failure here
    // touches no file.
    trace("Receiving Sectors 0 to 1 of 2");
    std::vector<uint8_t> mapBytes(Transfer::kMapBytes);
    if (Module7::ReceiveSectors(mapBytes, drive, 0, 2) != Module7::kBlockDone) {
        message("Error reading free space map");
        return Engine::Outcome::Refused;
    }
    const std::optional<Transfer::DiscMap> map = readMap(mapBytes);
    if (!map)
        return Engine::Outcome::Refused;

    const std::optional<fs::path> chosen = HostDialogs::choose(
        {HostDialogs::Kind::SaveFile, QStringLiteral("Any (*)"), QStringLiteral("NewDisc")});
    // A cancelled dialog refuses with file left as it was.
    if (!chosen)
        return Engine::Outcome::Refused;
    // Stored before any later refusal, so the caller holds the chosen path on every later outcome.
    file = *chosen;
    // Any mode other than kDiscImage is treated as a data image.
    const bool dataImage = mode != kDiscImage;
    const bool interleaved = ImageFile::isInterleaved(file);
    if (const std::optional<std::string> refusal = Transfer::layoutRefusal(interleaved, map->total)) {
        message(*refusal);
        return Engine::Outcome::Refused;
    }
    // A disc image is the whole file: stale bytes of an older, longer file go.
    std::optional<int64_t> length;
    // A data image passes no length to openForUpdate.
    if (!dataImage)
        length = Transfer::layoutLength(interleaved, map->total);
    Transfer::TransferFile out;
    std::string error;
    if (!out.openForUpdate(file, length, error)) {
        message(error);
        return Engine::Outcome::Refused;
    }

    // The extents and the count to move depend on dataImage; blocks are cut to sectorsPerBlock.
    BlockLoop loop(Transfer::extentsOf(*map, dataImage), Transfer::sectorsToMove(*map, dataImage),
                   *sectorsPerBlock);
    const QPointer<frmRX> window = openWindow(kReceive, loop);
    std::vector<uint8_t> buffer;
    // A file that did not exist before holds nothing to compare, so checking is skipped for it.
    const bool check = checkBefore && out.existed();
    const auto move = [&](const Block &block) -> Step {
        if (check) {
            if (!out.readBlock(block.first, block.count, map->total, buffer))
                return fileFailed("Cannot read " + file.filename().string());
            if (const std::optional<Step> checked =
                    checkBlock(drive, block, buffer, "CRC Match - don't read"))
                return *checked;
        }
        // Zero-filled to the block's size each time: a 4-sector block gets 4 × kSectorBytes bytes.
        buffer.assign(static_cast<size_t>(block.count) * Module7::kSectorBytes, 0);
        const int32_t r = Module7::ReceiveSectors(buffer, drive, static_cast<int32_t>(block.first),
                                                  static_cast<int32_t>(block.count));
        // aborted(false): on a receive, the abort command is sent only for a pending CRC request.
        if (Module1::TXAbort)
            return aborted(false);
        // Written at the block's own sector position; a write failure stops the transfer.
        if (r == Module7::kBlockDone)
            return out.writeBlock(block.first, block.count, buffer) ? outcome(Outcome::Moved)
                                                                    : fileFailed(out.error());
        // Every other result first swallows leftover input, then a time-out retries, an Esc error
        // is a bad sector, and anything else a bad CRC.
        Module7::Swallow_Rubbish();
        if (r == Module7::kBlockTimeout)
            return outcome(Outcome::Retry);
        return outcome(r == Module7::kBlockEscError ? Outcome::BadSector : Outcome::BadCrc);
    };
    const End end = runBlocks(kReceive, loop, out, window, move);
    // What was received stays (it may be all a failing disc gives), but never passes for whole.
    if (end == End::Aborted)
        message("Transfer Aborted : " + file.filename().string() + " is incomplete, it holds " +
                std::to_string(loop.done()) + " of " + std::to_string(loop.used()) + " sectors");
    // Only a clean end is Done; with-errors, stopped and aborted ends are all Refused.
    return end == End::Clean ? Engine::Outcome::Done : Engine::Outcome::Refused;
}

} // namespace Module8

namespace Module9
{

namespace
{

// The size is free plus used sectors from the *FREE reply: 100 free and 540 used give 640.
std::optional<int64_t> driveSize()
{
    Module7::Send_Cmd(Module7::starCmd("FREE"));
    const std::optional<Transfer::FreeCounts> counts = Transfer::parseFreeReply(reply());
    if (!counts) {
        message("Error getting free space", "GetDisc Error");
        return std::nullopt;
    }
    return counts->free + counts->used;
}

// Writes one block: WriteSectorsCmd, ReadyBanner, the stream, and the BBC's CRC of what it got.
Step writeBlock(int32_t drive, const Block &block, const std::vector<uint8_t> &data)
{
    Module7::Send_Cmd(Module7::writeSectorsCmd(drive, block.first, block.count));
    std::string answer;
    Module7::Get_Response(answer, 65535);
    // An abort during the wait leaves the write request open on the BBC, hence aborted(true).
    if (Module1::TXAbort)
        return aborted(true);
    // Without the ready reply the request is cancelled and leftover input swallowed before the
    // block is retried without progress.
    if (!Module7::isReadyReply(answer)) {
        trace("Received no reply for disc " + std::to_string(drive) + ", sector " +
              std::to_string(block.first) + " from BBC");
        Module1::TXAbort = false;
        Module7::Send_Cmd(Module7::abortCmd());
        Module7::Swallow_Rubbish();
        return outcome(Outcome::Retry, false);
    }
    // Send_Sectors fills this with the CRC of what it sent, for comparison with the BBC's.
    int32_t crc = 0;
    Module7::Send_Sectors(data, crc, static_cast<int32_t>(block.count));
    if (Module1::TXAbort)
        return aborted(true);
    trace("Waiting for CRC");
    const bool got = Module7::Get_Response(answer, 65535);
    if (Module1::TXAbort)
        return aborted(true);
    if (!got) {
        // The BBC may still be reading the stream: cancel it, or it takes the next command as data.
        Module7::Send_Cmd(Module7::abortCmd());
        Module7::Swallow_Rubbish();
        return outcome(Outcome::Retry);
    }
    // An Esc error counts as a bad sector; no CRC is compared.
    if (Module7::startsWithEscError(answer))
        return outcome(Outcome::BadSector);
    const std::optional<int64_t> theirs = Module7::leadingNumber(answer);
    trace("Received CRC of " + (theirs ? std::to_string(*theirs) : std::string()));
    trace("My CRC = " + std::to_string(crc));
    // No number, or a different one, counts as a bad CRC.
    if (!theirs || *theirs != crc) {
        trace("Mismatch in CRC");
        return outcome(Outcome::BadCrc);
    }
    return outcome(Outcome::Moved);
}

} // namespace

// Connects, then asks for the image, checks its type, mounts the drive and sizes it, reads the
// image's map, and checks its layout and fit before any block is sent.
void TX_DISC(int32_t drive, int32_t mode)
{
    const SerialOperation operation;
    if (!operation.claimed())
        return;
    const bool checkFirst = Transfers::hooks.checkBeforeTransfer && Transfers::hooks.checkBeforeTransfer();
    Module1::TXAbort = false;
    const std::optional<int> sectorsPerBlock = startSession();
    if (!sectorsPerBlock)
        return;
    const std::optional<fs::path> chosen =
        HostDialogs::choose({HostDialogs::Kind::OpenFile, HostDialogs::discImagesFilter(), QString()});
    // A cancelled dialog ends silently.
    if (!chosen)
        return;
    const fs::path file = *chosen;
    const std::optional<ImageFile::Format> format = ImageFile::formatOf(file);
    if (!format) {
        message("Unknown image type");
        return;
    }
    if (!selectDrive(drive))
        return;
    // Asked after selectDrive, so *FREE reports the drive just mounted.
    const std::optional<int64_t> bbcSectors = driveSize();
    if (!bbcSectors)
        return;

    Transfer::TransferFile in;
    std::string error;
    if (!in.openForReading(file, error)) {
        message(error);
        return;
    }
    std::vector<uint8_t> mapBytes;
    // The first two sectors are read as the map, with 2 as the total so the read covers only them.
    if (!in.readBlock(0, 2, 2, mapBytes)) {
        message("Cannot read " + file.filename().string());
        return;
    }
    const std::optional<Transfer::DiscMap> map = readMap(mapBytes);
    if (!map)
        return;
    if (const std::optional<std::string> refusal = Transfer::layoutRefusal(in.interleaved(), map->total)) {
        message(*refusal);
        return;
    }
    // Only floppy formats are checked for fit: an image of 1280 sectors on a drive of 640 is
    // refused.
    if (format->floppy && *bbcSectors < map->total) {
        message("Drive " + std::to_string(drive) + " is too small for the image");
        return;
    }

    const bool dataImage = mode != Module8::kDiscImage;
    BlockLoop loop(Transfer::extentsOf(*map, dataImage), Transfer::sectorsToMove(*map, dataImage),
                   *sectorsPerBlock);
    const QPointer<frmRX> window = openWindow(kSend, loop);
    trace(totalText(kSend, loop));
    std::vector<uint8_t> buffer;
    runBlocks(kSend, loop, in, window, [&](const Block &block) -> Step {
        // Each block is read from the image before any command, so a read failure stops with
        // nothing sent for that block.
        if (!in.readBlock(block.first, block.count, map->total, buffer))
            return fileFailed("Cannot read " + file.filename().string());
        if (checkFirst) {
            if (const std::optional<Step> checked =
                    checkBlock(drive, block, buffer, "CRC Match - don't write"))
                return *checked;
        }
        return writeBlock(drive, block, buffer);
    });
}

} // namespace Module9
