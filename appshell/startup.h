#pragma once
// Startup: the order in which the program starts, hands over to the event loop, and ends.

#include <functional>

namespace Startup
{

// The steps that the application shell cannot take itself, because they belong to layers above it.
struct Parts {
    std::function<void()> makeDefaultView;    // creates the main window (which runs its open event)
    std::function<int()> runEventLoop;        // runs until the application quits; its exit status
    std::function<void()> releaseDefaultView; // destroys the main window after the loop
};

// The program after the run-time is up: services wired, file types, the application object with
// its menu bar, the main window, the event loop, and the release of everything afterwards.
int _Main(const Parts &parts);

void _InitFileTypes();
void _NewAppInstance();
// The application object binds no menu handler: every command belongs to the main window.
void _ApplicationAddMenuHandlers();

} // namespace Startup
