/*
 * Converts text to one byte per character and back as Latin-1; characters above 0xFF become byte
 * 0xFF, so those never round-trip.
 */
#include "mainwindow/cataloguetext.h"

namespace CatalogueText
{

std::string bytes(const QString &text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text)
        out.push_back(static_cast<char>(c.unicode() <= 0xFF ? c.unicode() : 0xFF));
    return out;
}

QString shown(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace CatalogueText
