#pragma once
// FileTypes1: the program's registered document types, kept as data with their Mac type and creator codes.
//
// On Linux the desktop learns them from the installed desktop entry and shared-mime-info
// definition (resources/); the records here are what the program itself registers.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace FileTypes1
{

struct FileType {
    QString name;
    QString extensions; // ";"-separated, as registered
    QString macType;
    QString macCreator;
};

// "Disc Images" (the engine's image extensions, ImageFile::kFormats) and "Any" (no extensions), built by
// _Initialize.
extern std::unique_ptr<FileType> pDiscImages;
extern std::unique_ptr<FileType> pAny;

// Builds both types, in that order, and registers each.
void _Initialize();
// Every type registered so far, in registration order.
const std::vector<FileType> &registered();
// Drops both types and the registrations (at the end of the run).
void release();

} // namespace FileTypes1
