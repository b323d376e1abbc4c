#pragma once
// Module1: the one open disc image, the image state, and the engine's ties to the user interface.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Module1
{

// The whole image: sector n at bytes n * 256 .. n * 256 + 255.
extern std::vector<uint8_t> DiscImg;
// The image has unsaved changes.
extern bool gDirty;
// The image's name as shown in the title.
extern std::string gsRoot;
// The host file the image was last loaded from or saved to (none for a new image).
extern std::optional<std::filesystem::path> gsFile;

// The free space list: the working copy of the map in sectors 0 and 1.
inline constexpr int kFreeSpaceSlots = 83;
extern int32_t FreeSpaceMap[kFreeSpaceSlots];
extern int32_t FreeSpaceLen[kFreeSpaceSlots];
extern int32_t FreeSpaceNum;

// Serial receive ring indices and count, and the trace flags; reset by Init.
extern int32_t RXHead;
extern int32_t RXTail;
extern int32_t RXLen;
extern bool gTraceWindow;
extern bool gTraceFileOpen;

// The engine's ties to the user interface. The application wires them to Qt
// at start-up; tests wire them to recorders. Unset hooks do nothing.
struct UiHooks {
    std::function<void(const std::string &text)> message;      // modal message box
    std::function<void(const std::string &text)> statusLine;   // the status line's text
    std::function<void(const std::string &title)> windowTitle; // the main window's title
    std::function<void(bool busy)> busyCursor;                 // watch cursor on, arrow again
    std::function<bool()> padDiscImages;                       // the "Pad Disc Images" check mark
    std::function<void()> doEvents;                            // let pending events run
};
extern UiHooks ui;

void Init();
void MsgBar(const std::string &text, bool flag);
// The main window's title: "Tavisk - " and the image name, with "*" while there are unsaved changes
// when markUnsaved asks for it. MsgBar and the main window's rebuilds and saves all show this.
std::string titleText(bool markUnsaved);
// The image byte at offset ANDed with mask; 0 for an offset outside the image.
int32_t GetByte(int64_t offset, int32_t mask);

// Our own helpers around the hooks and the bounds-checked image access.
void showMessage(const std::string &text);
void setBusy(bool busy);
void doEvents();
bool inImage(int64_t offset, int64_t length);
// Little-endian field of 1 to 4 bytes; 0 where it lies outside the image.
uint32_t readLE(int64_t offset, int bytes);
// Writes a little-endian field; nothing is written outside the image.
void writeLE(int64_t offset, int bytes, uint32_t value);
void putByte(int64_t offset, uint8_t value);

// Replaces the image by a new block of the given size, releasing the old one first.
void replaceImage(std::vector<uint8_t> &&block);

inline constexpr int64_t kSectorSize = 256;
// The largest disc the geometry table knows (64 MB hard disc), in sectors.
inline constexpr int64_t kMaxDiscSectors = 270336;

} // namespace Module1
