/*
 * Refuses, after the shared message, any edit of a block that fails the directory marker test.
 */
#include "engine/editchecks.h"

#include "engine/catalogue.h"
#include "engine/image.h"

namespace Edits
{

bool refuseDamagedDirectory(int64_t dirSector)
{
    if (Catalogue::markerTest(dirSector))
        return false;
    Module1::showMessage(kDamagedDirectoryMessage);
    return true;
}

} // namespace Edits
