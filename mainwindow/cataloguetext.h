#pragma once
// The catalogue's text conversions live in the application shell, where every window reaches them.

#include "appshell/latin1text.h"

namespace CatalogueText = Latin1Text;
