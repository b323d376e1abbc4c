#pragma once
// The disc image engine's public names in one place.

#include "engine/allocation.h"
#include "engine/blank.h"
#include "engine/catalogue.h"
#include "engine/compact.h"
#include "engine/delete.h"
#include "engine/export.h"
#include "engine/freespace.h"
#include "engine/hostnames.h"
#include "engine/image.h"
#include "engine/import.h"
#include "engine/layouts.h"
#include "engine/newdirectory.h"
#include "engine/properties.h"
#include "engine/rename.h"
#include "engine/sidecar.h"
#include "engine/walk.h"
