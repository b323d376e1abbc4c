#pragma once
// Module8 and Module9: receiving a disc from the BBC into an image file, and sending an image file
// to a disc of the BBC, every sector (a disc image) or the used ones (a data image).

#include "engine/outcome.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>

namespace Module8
{
inline constexpr int32_t kDiscImage = 0;
inline constexpr int32_t kDataImage = 1;

// Receives drive's disc into a file chosen in the save dialog (stored into file once chosen).
// Done only when every sector arrived and the counts agree; Refused after a refusal, a cancelled
// dialog, an abort, or an end that gave sectors up.
Engine::Outcome RX_DISC(int32_t drive, int32_t mode, std::filesystem::path &file);
} // namespace Module8

namespace Module9
{
// Sends an image file chosen in the open dialog to drive's disc.
void TX_DISC(int32_t drive, int32_t mode);
} // namespace Module9

namespace Transfers
{

// The transfers' ties to the rest of the program; tests replace them.
struct Hooks {
    // The check marks of Check Before Transfer and Play Wave File On Successful XFER.
    std::function<bool()> checkBeforeTransfer;
    std::function<bool()> playWave;
};
extern Hooks hooks;

} // namespace Transfers
