#pragma once
// Text between the lists and dialogs (QString) and the catalogue (one byte a character).

#include <QString>

#include <string>

namespace CatalogueText
{
// The bytes of a row's text or of text the user typed. Rows hold Latin-1, which comes back unchanged;
// a character beyond Latin-1 becomes 0xFF, which every name and title check refuses, rather than a
// "?" that would be accepted.
std::string bytes(const QString &text);
// A catalogue text as the lists show it.
QString shown(const std::string &bytes);
} // namespace CatalogueText
