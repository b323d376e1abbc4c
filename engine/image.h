#pragma once
// Module1: the one open disc image, the image state, and the engine's ties to the user interface.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Module1
{

// Memory for an image block. A block of 2 MB or more is aligned to 2 MB and offered to the
// kernel for huge pages before its first touch, so a 64 MB disc maps in tens of faults, not
// tens of thousands.
void *allocateBlock(size_t bytes);
void releaseBlock(void *block, size_t bytes) noexcept;

// Handed to the allocator's construct in place of a value: the byte is left for its writer.
// Only ImageBlock::uninitialised passes it.
struct UnwrittenByte {
};

// The image block's allocator. Bytes added without a value are zero, as in any vector (resize(n),
// emplace_back()); only the one block that uninitialised() makes leaves its bytes as they come.
template <class T> struct BlockAllocator {
    using value_type = T;
    using is_always_equal = std::true_type;
    BlockAllocator() = default;
    template <class U> BlockAllocator(const BlockAllocator<U> &) noexcept {}
    T *allocate(size_t n) { return static_cast<T *>(allocateBlock(n * sizeof(T))); }
    void deallocate(T *p, size_t n) noexcept { releaseBlock(p, n * sizeof(T)); }
    template <class U> void construct(U *, UnwrittenByte) noexcept {}
    template <class U, class... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const BlockAllocator<U> &) const noexcept { return true; }
};

// A byte block that holds an image: a vector of bytes whose storage is written once. Sizes given
// without a value are zero-filled, as for any vector; only uninitialised() leaves the bytes for the
// caller to write. It converts to and from a plain byte vector only when asked to, since each
// conversion copies the whole image, and compares with one.
class ImageBlock : public std::vector<uint8_t, BlockAllocator<uint8_t>>
{
public:
    using Base = std::vector<uint8_t, BlockAllocator<uint8_t>>;
    ImageBlock() = default;
    explicit ImageBlock(size_t n) : Base(n, uint8_t{0}) {}
    ImageBlock(size_t n, uint8_t value) : Base(n, value) {}
    template <std::input_iterator It> ImageBlock(It first, It last) : Base(first, last) {}
    explicit ImageBlock(const std::vector<uint8_t> &bytes) : Base(bytes.begin(), bytes.end()) {}
    // A block of n bytes that nothing has written yet: the caller writes every one of them.
    static ImageBlock uninitialised(size_t n)
    {
        return ImageBlock(Unwritten{0}, Unwritten{static_cast<std::ptrdiff_t>(n)});
    }
    explicit operator std::vector<uint8_t>() const { return {begin(), end()}; }
    friend bool operator==(const ImageBlock &a, const std::vector<uint8_t> &b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Counts out n unwritten bytes, so that the vector sizes the block once and constructs nothing.
    struct Unwritten {
        using iterator_category = std::random_access_iterator_tag;
        using value_type = UnwrittenByte;
        using difference_type = std::ptrdiff_t;
        using pointer = const UnwrittenByte *;
        using reference = UnwrittenByte;
        std::ptrdiff_t at = 0;
        UnwrittenByte operator*() const { return {}; }
        Unwritten &operator++()
        {
            ++at;
            return *this;
        }
        Unwritten operator++(int) { return {at++}; }
        difference_type operator-(const Unwritten &other) const { return at - other.at; }
        bool operator==(const Unwritten &other) const { return at == other.at; }
    };
    ImageBlock(Unwritten first, Unwritten last) : Base(first, last) {}
};

// The whole image: sector n at bytes n * 256 .. n * 256 + 255.
extern ImageBlock DiscImg;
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

// Our own helpers around the hooks and the bounds-checked image access.
void showMessage(const std::string &text);
void setBusy(bool busy);
void doEvents();

// The bounds-checked access to the image. Every walk of the catalogue reads and writes through
// these, so they are inline.
inline bool inImage(int64_t offset, int64_t length)
{
    return offset >= 0 && length >= 0 && offset <= static_cast<int64_t>(DiscImg.size()) &&
           length <= static_cast<int64_t>(DiscImg.size()) - offset;
}

// The image byte at offset ANDed with mask; 0 for an offset outside the image.
inline int32_t GetByte(int64_t offset, int32_t mask)
{
    if (!inImage(offset, 1))
        return 0;
    return DiscImg[static_cast<size_t>(offset)] & mask;
}

// Little-endian field of 1 to 4 bytes; 0 for each byte that lies outside the image.
inline uint32_t readLE(int64_t offset, int bytes)
{
    if (inImage(offset, bytes)) {
        // The whole field inside the image: one check for all its bytes.
        uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | DiscImg[static_cast<size_t>(offset + i)];
        return value;
    }
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint32_t>(GetByte(offset + i, 0xFF));
    return value;
}

inline void putByte(int64_t offset, uint8_t value)
{
    if (inImage(offset, 1))
        DiscImg[static_cast<size_t>(offset)] = value;
}

// Writes a little-endian field; nothing is written outside the image.
inline void writeLE(int64_t offset, int bytes, uint32_t value)
{
    for (int i = 0; i < bytes; ++i)
        putByte(offset + i, static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

// Replaces the image by a new block of the given size, releasing the old one first.
void replaceImage(ImageBlock &&block);

inline constexpr int64_t kSectorSize = 256;
// The largest disc the geometry table knows (64 MB hard disc), in sectors.
inline constexpr int64_t kMaxDiscSectors = 270336;

} // namespace Module1
