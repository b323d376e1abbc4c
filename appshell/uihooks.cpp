#include "appshell/uihooks.h"

#include "appshell/app.h"
#include "appshell/mainmenu.h"
#include "appshell/mainwindowlink.h"
#include "engine/image.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QWidget>

namespace AppShell
{

std::function<bool(const QString &text, const QString &title)> question;

namespace
{
MainWindowLink *mainWindow()
{
    App *app = App::instance();
    return app ? app->mainWindow() : nullptr;
}

// Message boxes belong to the window the user is looking at; before any is active, the main window.
QWidget *boxParent()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    MainWindowLink *link = mainWindow();
    return link ? link->window() : nullptr;
}
} // namespace

void wireEngineHooks()
{
    Module1::ui.message = [](const std::string &text) {
        QMessageBox::information(boxParent(), QStringLiteral("Tavisk"), QString::fromStdString(text));
    };
    Module1::ui.statusLine = [](const std::string &text) {
        if (MainWindowLink *link = mainWindow())
            link->setStatusText(QString::fromStdString(text));
    };
    Module1::ui.windowTitle = [](const std::string &title) {
        if (MainWindowLink *link = mainWindow())
            link->window()->setWindowTitle(QString::fromStdString(title));
    };
    Module1::ui.busyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    };
    Module1::ui.padDiscImages = [] {
        frmMainMenu *bar = frmMainMenu::existing();
        QAction *pad =
            bar ? bar->Child(QStringLiteral("OptionsMenu"), QStringLiteral("OptionsPadDiscImages")) : nullptr;
        return pad && pad->isChecked();
    };
    Module1::ui.doEvents = [] { QCoreApplication::processEvents(); };
    question = [](const QString &text, const QString &title) {
        return QMessageBox::question(boxParent(), title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes) == QMessageBox::Yes;
    };
}

void unwireEngineHooks()
{
    Module1::ui = {};
    question = nullptr;
}

bool askYesNo(const QString &text, const QString &title)
{
    return question ? question(text, title) : false;
}

} // namespace AppShell
