// Every window of the program as the window system is asked to frame it: the buttons beside its title,
// whether it can be resized and, when it cannot, room for its whole title.

#include "appshell/about.h"
#include "appshell/dialoglook.h"
#include "mainwindow/frmaddr.h"
#include "mainwindow/frmattr.h"
#include "mainwindow/frmboot.h"
#include "mainwindow/frmprogress.h"
#include "mainwindow/frmtitle.h"
#include "seriallink/frmcli.h"
#include "seriallink/frmrx.h"
#include "seriallink/frmsenders.h"
#include "seriallink/frmserial.h"
#include "seriallink/frmtrace.h"
#include "tests/mainwindow/windowtest.h"
#include "viewers/frmfind.h"
#include "viewers/frmview.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace
{

using DialogLook::TitleButtons;

struct WindowCase {
    std::string name;
    friend void PrintTo(const WindowCase &row, std::ostream *out) { *out << row.name; }
    // Creates the window, or returns the single instance of those windows that have one. TearDown
    // deletes whichever it returns.
    std::function<QWidget *()> make;
    std::string title;
    // The title-bar buttons the window was designed with; designed turns them into the words that
    // titleBar must match.
    TitleButtons buttons;
    std::optional<QSize> fixedSize; // the design size of a window that cannot be resized
};

// The title bar the flags ask for, in words. Without the customise hint the window system adds the
// buttons it chooses.
std::string titleBar(Qt::WindowFlags flags)
{
    // Without the customise hint the phrase returned never equals any designed value, so such a
    // window fails the button test.
    if (!(flags & Qt::CustomizeWindowHint))
        return "the window system's own";
    std::string words;
    // Example: Customize | Title | Close gives "title close". The fixed order of the pairs gives
    // the same word order that designed uses.
    for (const auto &[hint, word] :
         {std::pair{Qt::WindowTitleHint, "title"}, std::pair{Qt::WindowCloseButtonHint, " close"},
          std::pair{Qt::WindowMinimizeButtonHint, " minimise"},
          std::pair{Qt::WindowMaximizeButtonHint, " maximise"}})
        if (flags & hint)
            words += word;
    return words;
}

std::string designed(TitleButtons buttons)
{
    switch (buttons) {
    case TitleButtons::None:
        return "title";
    case TitleButtons::Close:
        return "title close";
    case TitleButtons::CloseAndMinimise:
        return "title close minimise";
    }
    // Reached only for a value outside the three listed enumerators, and gives an empty string.
    return {};
}

class WindowLook : public MainWindowTest, public ::testing::WithParamInterface<WindowCase>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window = GetParam().make();
        // A null window stops the test before its checks use it.
        ASSERT_TRUE(window);
    }
    void TearDown() override
    {
        // The guarded pointer is null if the window was already destroyed, and deleting null does
        // nothing.
        delete window.data();
        MainWindowTest::TearDown();
    }

    QPointer<QWidget> window;
};

TEST_P(WindowLook, OffersTheTitleBarButtonsOfItsDesign)
{
    EXPECT_EQ(window->windowTitle().toStdString(), GetParam().title);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(titleBar(window->windowFlags()), designed(GetParam().buttons));
}

TEST_P(WindowLook, IsFixedAtItsDesignSizeWithRoomForItsTitleOrElseResizable)
{
    if (!GetParam().fixedSize) {
        // Unequal minimum and maximum sizes leave the window resizable.
        EXPECT_NE(window->minimumSize(), window->maximumSize());
        return;
    }
    const QSize design = *GetParam().fixedSize;
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // The width is the design width or the width the title needs, whichever is larger. For
    // example, Find stays at 300 unless DialogLook::titleWidth of "Find" with both buttons is
    // wider.
    EXPECT_EQ(window->width(),
              std::max(design.width(),
                       DialogLook::titleWidth(QString::fromStdString(GetParam().title), GetParam().buttons)));
    // Only the width grows for the title; the height stays at the design height.
    EXPECT_EQ(window->height(), design.height());
}

// Shorthands that keep the table rows short; the one window with no buttons spells out
// TitleButtons::None.
constexpr auto Close = TitleButtons::Close;
constexpr auto CloseAndMinimise = TitleButtons::CloseAndMinimise;

// Each row's name becomes its test's name, and PrintTo prints that name when a test fails.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowLook,
    ::testing::Values(
        WindowCase{"Main", [] { return frmMain::instance(); }, "Tavisk - NewDisc.adl", CloseAndMinimise, {}},
        WindowCase{"View", [] { return new frmView; }, "View File", CloseAndMinimise, {}},
        WindowCase{"Find", [] { return new frmFind; }, "Find", CloseAndMinimise, QSize(300, 100)},
        WindowCase{"About", [] { return frmAbout::instance(); }, "About Tavisk", CloseAndMinimise,
                   QSize(366, 252)},
        WindowCase{"Addresses", [] { return new frmAddr; }, "Set File Addresses", CloseAndMinimise,
                   QSize(254, 150)},
        WindowCase{"Attributes", [] { return new frmAttr; }, "Set File Attributes", CloseAndMinimise,
                   QSize(220, 156)},
        WindowCase{"Boot", [] { return new frmBoot; }, "Set Boot Attributes", CloseAndMinimise,
                   QSize(220, 200)},
        WindowCase{"DirectoryTitle", [] { return new frmTitle; }, "Set Directory Title", Close,
                   QSize(300, 100)},
        WindowCase{"ExallProgress", [] { return new frmProgress(nullptr); }, "*EXALL Progress",
                   TitleButtons::None, QSize(331, 121)},
        WindowCase{"Transfer", [] { return new frmRX; }, "Receive Disc Image", CloseAndMinimise,
                   QSize(300, 227)},
        WindowCase{"Console", [] { return frmCLI::instance(); }, "* Commands", CloseAndMinimise, {}},
        WindowCase{"Trace", [] { return new frmTrace; }, "Trace", CloseAndMinimise, {}},
        WindowCase{"SerialPort", [] { return frmSerial::instance(); }, "Select Serial Port", CloseAndMinimise,
                   QSize(300, 100)},
        WindowCase{"SendBasic", [] { return frmFirst::instance(); }, "Send Basic Program", CloseAndMinimise,
                   QSize(335, 329)},
        WindowCase{"SendFormat", [] { return frmFormat::instance(); }, "Send Format Program",
                   CloseAndMinimise, QSize(335, 329)}),
    [](const auto &info) { return info.param.name; });

} // namespace
