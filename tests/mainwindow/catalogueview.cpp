/*
 * Turns the catalogue bytes in Module1::DiscImg into the same text lines the browser widgets show,
 * so a test can compare widget text with what the image holds. A directory sits at a sector number
 * times 256, must have five sectors (1280 bytes) inside the image and carry "Hugo" at bytes 1 to
 * 4, and holds up to 47 entries of 26 bytes from byte 5. The tree side walks directory entries
 * depth first from the root at sector 2. The list side formats each entry's attributes, addresses
 * and sector as upper-case hex.
 */
#include "catalogueview.h"

#include "engine/image.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <set>

namespace CatalogueView
{

namespace
{
// Any offset outside the image reads as 0, so a short or corrupt image ends name and entry loops
// instead of reading past the buffer.
uint32_t byteAt(int64_t offset)
{
    return offset >= 0 && offset < static_cast<int64_t>(Module1::DiscImg.size())
               ? Module1::DiscImg[static_cast<size_t>(offset)]
               : 0;
}

// Little-endian: the loop starts at the highest byte and shifts it up, so bytes 00 19 at offset
// with bytes 2 give 0x19 and then 0x1900.
uint32_t field(int64_t offset, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | byteAt(offset + i);
    return value;
}

QString hex(uint32_t value, int digits)
{
    // The width is a minimum, zero-filled and upper-cased: hex(0x801F, 8) gives "0000801F", and a
    // wider value keeps all its digits.
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

bool isDirectoryBlock(int32_t dir)
{
    // int64_t keeps dir * 256 from overflowing for large sector numbers before the bounds test.
    const int64_t base = int64_t{dir} * 256;
    return base + 1280 <= static_cast<int64_t>(Module1::DiscImg.size()) && byteAt(base + 1) == 'H' &&
           byteAt(base + 2) == 'u' && byteAt(base + 3) == 'g' && byteAt(base + 4) == 'o';
}

// The image offsets of the used entries of a directory, in slot order.
QList<int64_t> entries(int32_t dir)
{
    QList<int64_t> found;
    // A sector that is not a directory block gives an empty list, so callers never descend into
    // it.
    if (!isDirectoryBlock(dir))
        return found;
    // The last slot, 46, starts at 5 + 26 * 46 = 1201 and ends before 1280, inside the block
    // checked above.
    for (int slot = 0; slot < 47; ++slot) {
        const int64_t entry = int64_t{dir} * 256 + 5 + 26 * slot;
        // The first slot whose first byte is zero once its top bit is masked ends the list; later
        // slots are not read.
        if ((byteAt(entry) & 0x7F) == 0)
            break;
        found << entry;
    }
    return found;
}

QString nameAt(int64_t entry)
{
    QString name;
    for (int i = 0; i < 10; ++i) {
        // The top bit of each name byte is masked off because it carries an attribute flag. Only
        // CR (13) ends a name early; a zero byte is kept as a character.
        const uint32_t c = byteAt(entry + i) & 0x7F;
        if (c == 13)
            break;
        name += QChar(c);
    }
    return name;
}

bool isDirectory(int64_t entry)
{
    // The directory flag is the top bit of the entry's fourth byte.
    return (byteAt(entry + 3) & 0x80) != 0;
}

bool hasSubdirectories(int32_t dir)
{
    const QList<int64_t> list = entries(dir);
    return std::any_of(list.begin(), list.end(), isDirectory);
}

// Adds one line per directory entry of dir, in slot order, indented two spaces per depth, as "name
// childSector parentSector" with the child sector read from the entry's three bytes at 0x16. It
// descends only into a child that has subdirectories and that has not been entered before. A
// sector reached twice is listed each time but expanded once, which also stops a loop of
// directories pointing back at each other.
void addSubtree(int32_t dir, int depth, QStringList &lines, std::set<int32_t> &entered)
{
    for (const int64_t entry : entries(dir)) {
        if (!isDirectory(entry))
            continue;
        const auto child = static_cast<int32_t>(field(entry + 0x16, 3));
        lines << QString(2 * depth, QLatin1Char(' ')) +
                     QStringLiteral("%1 %2 %3").arg(nameAt(entry)).arg(child).arg(dir);
        if (hasSubdirectories(child) && entered.insert(child).second)
            addSubtree(child, depth + 1, lines, entered);
    }
}
} // namespace

QStringList treeLines(const QTreeWidget *tree)
{
    QStringList lines;
    // The iterator visits items in pre-order: a parent, then all its descendants, then its next
    // sibling. Its constructor takes a non-const tree, hence the cast.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it) {
        int depth = 0;
        // Depth is the number of ancestors, so a top-level item has depth 0 and no indentation.
        for (const QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            ++depth;
        lines << QString(2 * depth, QLatin1Char(' ')) +
                     QStringLiteral("%1 %2 %3").arg((*it)->text(0), (*it)->text(1), (*it)->text(2));
    }
    return lines;
}

QStringList expectedTreeLines()
{
    QString rootName;
    for (int i = 0; i < 10; ++i) {
        // The root title is read from byte 0x4CC of the block at sector 2. Unlike nameAt, it stops
        // at a zero byte as well as at CR.
        const uint32_t c = byteAt(2 * 256 + 0x4CC + i) & 0x7F;
        if (c == 13 || c == 0)
            break;
        rootName += QChar(c);
    }
    // An empty title shows as "$". The root line gives -1 as its parent.
    QStringList lines{QStringLiteral("%1 2 -1").arg(rootName.isEmpty() ? QStringLiteral("$") : rootName)};
    // The root is marked as entered, so an entry that points back to sector 2 is listed but not
    // expanded again.
    std::set<int32_t> entered{2};
    addSubtree(2, 1, lines, entered);
    return lines;
}

QList<QStringList> listRows(const QTreeWidget *list)
{
    QList<QStringList> rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QStringList cells;
        // Exactly seven columns per row are read; columns an item has no text for come back empty.
        for (int column = 0; column < 7; ++column)
            cells << list->topLevelItem(row)->text(column);
        rows << cells;
    }
    return rows;
}

QList<QStringList> expectedListRows(int32_t dirSector)
{
    QList<QStringList> rows;
    for (const int64_t entry : entries(dirSector)) {
        QString letters;
        // Each attribute letter comes from the top bit of one name byte, and letters are added in
        // the fixed order E, D, L, W, R. D uses the same bit as isDirectory.
        for (const auto &[bit, letter] : {std::pair{4, 'E'}, {3, 'D'}, {2, 'L'}, {1, 'W'}, {0, 'R'}})
            if (byteAt(entry + bit) & 0x80)
                letters += QLatin1Char(letter);
        // The third cell is the byte at 0x19 as two hex digits in brackets.
        QStringList cells{nameAt(entry), letters, "(" + hex(byteAt(entry + 0x19), 2) + ")"};
        // A directory row has its six-digit sector and three empty cells. A file row has the
        // four-byte values at 0x0A, 0x0E and 0x12 as eight digits each, then its three-byte
        // sector.
        if (isDirectory(entry))
            cells << hex(field(entry + 0x16, 3), 6) << QString() << QString() << QString();
        else
            cells << hex(field(entry + 0x0A, 4), 8) << hex(field(entry + 0x0E, 4), 8)
                  << hex(field(entry + 0x12, 4), 8) << hex(field(entry + 0x16, 3), 6);
        rows << cells;
    }
    // Names are ordered without regard to case, and a tie goes to plain code order, so "ABC" comes
    // before "abc". The stable sort keeps exact duplicates in slot order.
    std::stable_sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) {
        const int byCase = a[0].compare(b[0], Qt::CaseInsensitive);
        return byCase != 0 ? byCase < 0 : a[0] < b[0];
    });
    return rows;
}

} // namespace CatalogueView
