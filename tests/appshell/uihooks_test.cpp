// The window a message box belongs to: the active one, the one a closed dialog was over, or the
// main window; never the main window in place of a window the user is working in.

#include "appshell/app.h"
#include "appshell/dialoglook.h"
#include "appshell/uihooks.h"
#include "engine/image.h"
#include "fakemainwindow.h"
#include "tests/common/modalstep.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

class MessageParent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App::create()->setMainWindow(&m_main);
        AppShell::wireEngineHooks();
        view = std::make_unique<QWidget>();
        view->setWindowTitle("View");
    }
    void TearDown() override
    {
        AppShell::unwireEngineHooks();
        App::instance()->setMainWindow(nullptr);
        view.reset();
        m_main.window()->hide();
    }
    // Shows window and makes it the active one, through the window system as a click would.
    static void activate(QWidget *window)
    {
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), window);
    }
    // A modal-style dialog over view was active and has gone, as Find or a file dialog goes.
    void dialogOverTheViewCloses()
    {
        auto *dialog = new QDialog(view.get());
        activate(dialog);
        delete dialog;
        QCoreApplication::processEvents();
    }
    // The window system has not yet given the activation to another window.
    static void nothingActive() { QApplication::setActiveWindow(nullptr); }
    QWidget *mainWindow() { return m_main.window(); }

    std::unique_ptr<QWidget> view;

private:
    FakeMainWindow m_main;
};

TEST_F(MessageParent, IsTheActiveWindow)
{
    activate(mainWindow());
    activate(view.get());
    EXPECT_EQ(AppShell::messageParent(), view.get());
    activate(mainWindow());
    EXPECT_EQ(AppShell::messageParent(), mainWindow());
}

TEST_F(MessageParent, IsTheWindowAClosedDialogWasOverWhileNoneIsActive)
{
    activate(mainWindow());
    activate(view.get());
    dialogOverTheViewCloses();
    nothingActive();
    EXPECT_EQ(AppShell::messageParent(), view.get());
}

TEST_F(MessageParent, FallsBackToTheMainWindow)
{
    // Nothing was ever active.
    nothingActive();
    EXPECT_EQ(AppShell::messageParent(), mainWindow());

    // The window last active has been hidden, or closed.
    activate(view.get());
    view->hide();
    nothingActive();
    EXPECT_EQ(AppShell::messageParent(), mainWindow());
    auto closed = std::make_unique<QWidget>();
    activate(closed.get());
    closed.reset();
    nothingActive();
    EXPECT_EQ(AppShell::messageParent(), mainWindow());
}

struct IconCase {
    std::string name;
    QString text;
    QString title;
    QMessageBox::Icon icon;
};

class MessageIcon : public MessageParent, public ::testing::WithParamInterface<IconCase>
{
};

TEST_P(MessageIcon, ShowsAFailureWithTheWarningIcon)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    int width = 0;
    TestSupport::onNextModal<QMessageBox>([&](QMessageBox *box) {
        icon = box->icon();
        title = box->windowTitle();
        width = box->width();
        box->accept();
    });
    if (GetParam().title == "Tavisk")
        Module1::showMessage(GetParam().text.toStdString());
    else
        AppShell::showMessage(GetParam().text, GetParam().title);
    EXPECT_EQ(icon, GetParam().icon);
    EXPECT_EQ(title, GetParam().title);
    EXPECT_GE(width, DialogLook::titleWidth(GetParam().title, DialogLook::TitleButtons::Close));
}

TEST_F(MessageParent, QuestionBoxHasRoomForItsWholeTitle)
{
    int width = 0;
    TestSupport::onNextModal<QMessageBox>([&](QMessageBox *box) {
        width = box->width();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(AppShell::askYesNo("Do you want to save changes to NewDisc.adl?", "Changes will be lost"));
    EXPECT_GE(width, DialogLook::titleWidth("Changes will be lost", DialogLook::TitleButtons::Close));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageIcon,
    ::testing::Values(
        IconCase{"EngineRefusal", "Directory Full", "Tavisk", QMessageBox::Warning},
        IconCase{"FileFailure", "Cannot Open Disc Image : x.adf", "Tavisk", QMessageBox::Warning},
        IconCase{"SerialFailureWithItsTitle", "Problem sending * Command", "* Command Error",
                 QMessageBox::Warning},
        IconCase{"SerialFailureWithoutTitle", "Error Opening Serial Port", "", QMessageBox::Warning},
        IconCase{"SearchWithoutHit", "Text Not Found", "Tavisk", QMessageBox::Information},
        IconCase{"PreviewNotice", "Unrecognised Command ZZ", "Tavisk", QMessageBox::Information}),
    [](const auto &info) { return info.param.name; });

} // namespace
