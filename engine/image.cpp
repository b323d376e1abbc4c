#include "engine/image.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Module1
{

ImageBlock DiscImg;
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

namespace
{
constexpr size_t kHugePage = size_t{2} << 20;

// Floppy blocks (160K to 640K) come and go in quick succession (the audit loads a thousand). Left
// to itself, glibc maps each one afresh from the kernel and unmaps it when freed, so every load
// faults in every page again; kept on the heap, a freed block's memory serves the next one.
void keepSmallBlocksOnTheHeap()
{
#if defined(__GLIBC__)
    static const bool tuned = [] {
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHugePage));
        mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kHugePage));
        return true;
    }();
    (void)tuned;
#endif
}
} // namespace

void *allocateBlock(size_t bytes)
{
    if (bytes < kHugePage) {
        keepSmallBlocksOnTheHeap();
        return ::operator new(bytes);
    }
    void *block = ::operator new (bytes, std::align_val_t{kHugePage});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only a hint: where huge pages are off or unavailable the block works as it is.
    ::madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
}

void releaseBlock(void *block, size_t bytes) noexcept
{
    if (bytes < kHugePage)
        ::operator delete(block);
    else
        ::operator delete (block, std::align_val_t{kHugePage});
}

void replaceImage(ImageBlock &&block)
{
    // Never hold two images at once: release the old block before taking the new one.
    DiscImg.clear();
    DiscImg.shrink_to_fit();
    DiscImg = std::move(block);
}

void Init()
{
    replaceImage(ImageBlock(655360));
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
