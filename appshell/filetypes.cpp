#include "appshell/filetypes.h"

namespace FileTypes1
{

std::unique_ptr<FileType> pDiscImages;
std::unique_ptr<FileType> pAny;

namespace
{
std::vector<FileType> s_registered;

void build(std::unique_ptr<FileType> &global, const char *name, const char *extensions, const char *macType,
           const char *macCreator)
{
    global = std::make_unique<FileType>();
    global->name = QString::fromLatin1(name);
    global->extensions = QString::fromLatin1(extensions);
    global->macType = QString::fromLatin1(macType);
    global->macCreator = QString::fromLatin1(macCreator);
    s_registered.push_back(*global);
}
} // namespace

void _Initialize()
{
    s_registered.clear();
    build(pDiscImages, "Disc Images", ".adl;.adf;.dat", "special/any", "????");
    build(pAny, "Any", "", "????", "????");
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
