/*
 * Converts between QString and one-byte text, clamping any character above 0xFF to 0xFF. It reads
 * a cell's hexadecimal number by trimming the cell and passing its bytes to Catalogue::parseHex,
 * allowing 1 to 8 digits.
 */
#include "appshell/latin1text.h"

#include "engine/catalogue.h"

namespace Latin1Text
{

std::string bytes(const QString &text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text)
        out.push_back(static_cast<char>(c.unicode() <= 0xFF ? c.unicode() : 0xFF));
    return out;
}

QString shown(std::string_view bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::optional<uint32_t> hexCell(const QString &cell)
{
    return Catalogue::parseHex(bytes(cell.trimmed()), 1, 8);
}

} // namespace Latin1Text
