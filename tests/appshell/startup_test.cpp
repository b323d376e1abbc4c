// Start-up of the application shell: the file types, the application object, the order of the steps,
// and documents handed over by the desktop.

#include "appshell/app.h"
#include "appshell/filetypes.h"
#include "appshell/mainmenu.h"
#include "appshell/startup.h"
#include "appshell/uihooks.h"
#include "engine/image.h"
#include "fakemainwindow.h"

#include <QApplication>
#include <QFileOpenEvent>
#include <gtest/gtest.h>

#include <csignal>

namespace
{

// Registration gives exactly two entries, in order: the disc-image type with its three extensions
// and the catch-all with none. The two static pointers name those same entries, and release must
// leave the list empty again.
TEST(FileTypes, RegistersDiscImagesThenAnyWithTheirCodes)
{
    FileTypes1::_Initialize();
    const std::vector<FileTypes1::FileType> &types = FileTypes1::registered();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_EQ(types[0].name, "Disc Images");
    EXPECT_EQ(types[0].extensions, ".adl;.adf;.dat");
    EXPECT_EQ(types[0].macType, "special/any");
    EXPECT_EQ(types[0].macCreator, "????");
    EXPECT_EQ(types[1].name, "Any");
    EXPECT_EQ(types[1].extensions, "");
    EXPECT_EQ(types[1].macType, "????");
    EXPECT_EQ(types[1].macCreator, "????");
    EXPECT_EQ(FileTypes1::pDiscImages->name, "Disc Images");
    EXPECT_EQ(FileTypes1::pAny->name, "Any");
    FileTypes1::release();
    EXPECT_TRUE(FileTypes1::registered().empty());
}

// _Main is driven through three injected callbacks. The steps vector records the order they run
// in, and each callback checks the shared state it should find. _Main must return the loop's 3
// unchanged, and afterwards the message hook is unwired and the file types are released.
TEST(Startup, RunsItsStepsInOrderAndReleasesAfterTheLoop)
{
    std::vector<std::string> steps;
    FakeMainWindow window;
    Startup::Parts parts;
    parts.makeDefaultView = [&] {
        // By now the services are wired, the types registered and the application object has its bar.
        EXPECT_TRUE(static_cast<bool>(Module1::ui.message));
        EXPECT_TRUE(static_cast<bool>(Module1::ui.statusLine));
        EXPECT_TRUE(static_cast<bool>(AppShell::question));
        EXPECT_EQ(FileTypes1::registered().size(), 2u);
        ASSERT_NE(App::instance(), nullptr);
        EXPECT_NE(frmMainMenu::existing(), nullptr);
        // The fake window becomes the main window only here, so the status text written in the
        // loop has a target; the release step clears it before window leaves scope.
        App::instance()->setMainWindow(&window);
        steps.push_back("main window");
    };
    parts.runEventLoop = [&] {
        steps.push_back("event loop");
        // The wired status line reaches the registered main window.
        Module1::MsgBar("653568 Bytes Free, 1792 Bytes Used", false);
        EXPECT_EQ(window.status, "653568 Bytes Free, 1792 Bytes Used");
        return 3;
    };
    parts.releaseDefaultView = [&] {
        steps.push_back("release");
        App::instance()->setMainWindow(nullptr);
    };
    EXPECT_EQ(Startup::_Main(parts), 3);
    EXPECT_EQ(steps, (std::vector<std::string>{"main window", "event loop", "release"}));
    EXPECT_FALSE(static_cast<bool>(Module1::ui.message));
    EXPECT_TRUE(FileTypes1::registered().empty());
    // The main-menu object outlives _Main, so each test here that starts the shell deletes it
    // itself.
    delete frmMainMenu::existing();
}

#ifdef SIGXFSZ
// Setting the default handler first makes the check meaningful. The second std::signal call
// returns the handler in force, which must be the SIG_IGN that _Main installed, and puts the
// default back.
TEST(Startup, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram)
{
    std::signal(SIGXFSZ, SIG_DFL);
    Startup::Parts parts;
    parts.runEventLoop = [] { return 0; };
    Startup::_Main(parts);
    EXPECT_EQ(std::signal(SIGXFSZ, SIG_DFL), SIG_IGN);
    delete frmMainMenu::existing();
}
#endif

// A second create returns the object made by the first instead of building another, and instance
// reports that same pointer.
TEST(Startup, ApplicationObjectIsCreatedOnce)
{
    App *first = App::create();
    EXPECT_EQ(App::create(), first);
    EXPECT_EQ(App::instance(), first);
    delete frmMainMenu::existing();
}

// One path arrives as a file-open event sent to the application, and one through the direct call.
// The window receives both in arrival order, with case, spaces and relative form kept.
TEST(OpenDocument, ADocumentFromTheDesktopReachesTheMainWindowUnchanged)
{
    FakeMainWindow window;
    App *app = App::create();
    app->setMainWindow(&window);
    QFileOpenEvent event(QStringLiteral("/discs/Games Disc.ADF"));
    QCoreApplication::sendEvent(qApp, &event);
    app->Event_OpenDocument(QStringLiteral("relative/name.txt"));
    EXPECT_EQ(window.opened, (QStringList{"/discs/Games Disc.ADF", "relative/name.txt"}));
    app->setMainWindow(nullptr);
    delete frmMainMenu::existing();
}

} // namespace
