#include "appshell/startup.h"

#include "appshell/app.h"
#include "appshell/filetypes.h"
#include "appshell/uihooks.h"

#include <csignal>

namespace Startup
{

void _InitFileTypes()
{
    FileTypes1::_Initialize();
}

void _NewAppInstance()
{
    App::create();
}

void _ApplicationAddMenuHandlers() {}

int _Main(const Parts &parts)
{
#ifdef SIGXFSZ
    // A write past the user's file-size limit fails with its reason, as any failed write does, and is
    // reported; by default the system would end the program there, with the user's changes unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    AppShell::wireEngineHooks();
    _InitFileTypes();
    _NewAppInstance();
    _ApplicationAddMenuHandlers();
    if (parts.makeDefaultView)
        parts.makeDefaultView();
    const int status = parts.runEventLoop ? parts.runEventLoop() : 0;
    // Nothing is saved here: closing the main window already offered to save and wrote the preferences.
    if (parts.releaseDefaultView)
        parts.releaseDefaultView();
    AppShell::unwireEngineHooks();
    FileTypes1::release();
    return status;
}

} // namespace Startup
