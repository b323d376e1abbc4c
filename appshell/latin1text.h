#pragma once
// Latin1Text: text between the windows (QString) and the image (one byte a character), and the
// hexadecimal numbers that the file list's cells show.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Latin1Text
{
// The bytes of a row's text or of text the user typed. Rows hold Latin-1, which comes back unchanged;
// a character beyond Latin-1 becomes 0xFF, which every name and title check refuses with its
// message, rather than a "?" that would be accepted and stored.
std::string bytes(const QString &text);
// Bytes of the image (a name, a title, a rendered listing) as the windows show them.
QString shown(std::string_view bytes);
// A cell's hexadecimal number (1 to 8 digits, blanks around them ignored); none when it is not one.
std::optional<uint32_t> hexCell(const QString &cell);
} // namespace Latin1Text
