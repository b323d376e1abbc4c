#pragma once
// The disc image engine's public names in one place.

#include "engine/blank.h"
#include "engine/catalogue.h"
#include "engine/freespace.h"
#include "engine/image.h"
#include "engine/layouts.h"
