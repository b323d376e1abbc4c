// The whole start-up as the program runs it: services, file types, application object, main window,
// the event loop, and the release afterwards.

#include "appshell/filetypes.h"
#include "appshell/startup.h"
#include "windowtest.h"

#include <QLabel>

namespace
{

using WholeStartup = MainWindowTest;

// Startup::_Main calls the three parts in this order: main window, event loop, release. When the
// main window is made, the application object already exists and two file types are registered.
// The loop finds the window shown with its menu, title and free-space text, then closes it. After
// release, no window exists and the application's main window is null.
TEST_F(WholeStartup, OpensTheMainWindowBeforeTheLoopAndReleasesItAfter)
{
    std::vector<std::string> seen;
    Startup::Parts parts;
    parts.makeDefaultView = [&] {
        EXPECT_NE(App::instance(), nullptr);
        EXPECT_EQ(FileTypes1::registered().size(), 2u);
        seen.push_back("main window");
        frmMain::instance();
    };
    parts.runEventLoop = [&] {
        seen.push_back("event loop");
        frmMain *w = frmMain::existing();
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->menuBar(), frmMainMenu::existing());
        EXPECT_EQ(App::instance()->mainWindow(), w);
        EXPECT_EQ(w->windowTitle(), "Tavisk - NewDisc.adl");
        EXPECT_EQ(w->MsgText->text(), "653568 Bytes Free, 1792 Bytes Used");
        w->close();
        return 0;
    };
    parts.releaseDefaultView = [&] {
        seen.push_back("release");
        delete frmMain::existing();
    };
    EXPECT_EQ(Startup::_Main(parts), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"main window", "event loop", "release"}));
    EXPECT_EQ(frmMain::existing(), nullptr);
    EXPECT_EQ(App::instance()->mainWindow(), nullptr);
}

} // namespace
