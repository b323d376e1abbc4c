/*
 * Builds the two document-type records, each owned through a global unique_ptr, and keeps a copy
 * of each in a registration list. _Initialize clears the list before building, so calling it again
 * replaces the entries instead of duplicating them. Disc Images take their extensions from the
 * engine's format table, joined with ';', while Any has none.
 */
#include "appshell/filetypes.h"

#include "engine/layouts.h"

#include <QStringList>

namespace FileTypes1
{

std::unique_ptr<FileType> pDiscImages;
std::unique_ptr<FileType> pAny;

namespace
{
std::vector<FileType> s_registered;

void build(std::unique_ptr<FileType> &global, const char *name, const QString &extensions,
           const char *macType, const char *macCreator)
{
    global = std::make_unique<FileType>();
    global->name = QString::fromLatin1(name);
    global->extensions = extensions;
    global->macType = QString::fromLatin1(macType);
    global->macCreator = QString::fromLatin1(macCreator);
    // A copy is stored, so later changes through the global pointer do not reach registered().
    s_registered.push_back(*global);
}
// The image extensions, in the engine's order.
QString imageExtensions()
{
    QStringList extensions;
    for (const ImageFile::Format &format : ImageFile::kFormats)
        extensions << QString::fromLatin1(format.extension);
    return extensions.join(QLatin1Char(';'));
}
} // namespace

void _Initialize()
{
    s_registered.clear();
    build(pDiscImages, "Disc Images", imageExtensions(), "special/any", "????");
    build(pAny, "Any", QString(), "????", "????");
}

const std::vector<FileType> &registered()
{
    return s_registered;
}

void release()
{
    pDiscImages.reset();
    pAny.reset();
    s_registered.clear();
}

} // namespace FileTypes1
