#pragma once
// The host dialogs live in the application shell, where every window reaches them.

#include "appshell/hostdialogs.h"
