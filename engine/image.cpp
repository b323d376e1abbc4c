#include "engine/image.h"

namespace Module1
{

std::vector<uint8_t> DiscImg;
bool gDirty = false;
std::string gsRoot;
std::optional<std::filesystem::path> gsFile;

int32_t FreeSpaceMap[kFreeSpaceSlots] = {};
int32_t FreeSpaceLen[kFreeSpaceSlots] = {};
int32_t FreeSpaceNum = 0;

int32_t RXHead = 0;
int32_t RXTail = 0;
int32_t RXLen = 0;
bool gTraceWindow = false;
bool gTraceFileOpen = false;

UiHooks ui;

void replaceImage(std::vector<uint8_t> &&block)
{
    // Never hold two images at once: release the old block before taking the new one.
    DiscImg.clear();
    DiscImg.shrink_to_fit();
    DiscImg = std::move(block);
}

void Init()
{
    replaceImage(std::vector<uint8_t>(655360));
    RXHead = 0;
    RXTail = 0;
    RXLen = 0;
    gTraceFileOpen = false;
    gTraceWindow = false;
    gsFile.reset();
}

void MsgBar(const std::string &text, bool /*flag*/)
{
    if (ui.statusLine)
        ui.statusLine(text);
    if (ui.windowTitle)
        ui.windowTitle(titleText(true));
}

std::string titleText(bool markUnsaved)
{
    return "Tavisk - " + gsRoot + (markUnsaved && gDirty ? "*" : "");
}

bool inImage(int64_t offset, int64_t length)
{
    return offset >= 0 && length >= 0 && offset <= static_cast<int64_t>(DiscImg.size()) &&
           length <= static_cast<int64_t>(DiscImg.size()) - offset;
}

int32_t GetByte(int64_t offset, int32_t mask)
{
    if (!inImage(offset, 1))
        return 0;
    return DiscImg[static_cast<size_t>(offset)] & mask;
}

uint32_t readLE(int64_t offset, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint32_t>(GetByte(offset + i, 0xFF));
    return value;
}

void putByte(int64_t offset, uint8_t value)
{
    if (inImage(offset, 1))
        DiscImg[static_cast<size_t>(offset)] = value;
}

void writeLE(int64_t offset, int bytes, uint32_t value)
{
    for (int i = 0; i < bytes; ++i)
        putByte(offset + i, static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

void showMessage(const std::string &text)
{
    if (ui.message)
        ui.message(text);
}

void setBusy(bool busy)
{
    if (ui.busyCursor)
        ui.busyCursor(busy);
}

void doEvents()
{
    if (ui.doEvents)
        ui.doEvents();
}

} // namespace Module1
