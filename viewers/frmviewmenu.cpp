/*
 * Builds a view window's menu bar from one static table of rows. The constructor asks for the File
 * menu and then the Edit menu, and each request scans the whole table: it creates the menu at its
 * Menu row, then adds the items and separators that name that menu, with their shortcuts and, for
 * Quit, the quit role. Other code later finds items by object name through item. quitProgram sends
 * Quit through the main window when there is one.
 */
#include "viewers/frmviewmenu.h"

#include "appshell/app.h"
#include "appshell/mainwindowlink.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <cstring>

// The table is built on the first call and shared by every bar. A menu's items must come after its
// Menu row, because buildMenu passes over rows that come before the menu exists.
const std::vector<frmViewMenu::Row> &frmViewMenu::rows()
{
    // Shortcuts are Qt's portable texts: "Ctrl" is the Command key on a Mac.
    static const std::vector<Row> kRows = {
        {"", "FileMenu", "&File", "", Kind::Menu},
        {"FileMenu", "FileSaveFile", "Save File...", "Ctrl+Shift+S", Kind::Command},
        {"FileMenu", "FilePageSetup", "Page Setup...", "Ctrl+Shift+P", Kind::Command},
        {"FileMenu", "FilePrint", "Print", "Ctrl+P", Kind::Command},
        {"FileMenu", "FileQuit", "Quit", "Ctrl+Q", Kind::Quit},
        {"", "EditMenu", "&Edit", "", Kind::Menu},
        {"EditMenu", "EditFind", "Find...", "Ctrl+F", Kind::Command},
        {"EditMenu", "EditFindNext", "Find Next", "Ctrl+G", Kind::Command},
        {"EditMenu", "UntitledSeparator", "-", "", Kind::Separator},
        {"EditMenu", "EditCut", "Cu&t", "Ctrl+X", Kind::Command},
        {"EditMenu", "EditCopy", "&Copy", "Ctrl+C", Kind::Command},
        {"EditMenu", "EditPaste", "&Paste", "Ctrl+V", Kind::Command},
        {"EditMenu", "EditClear", "Clear", "", Kind::Command},
        {"EditMenu", "UntitledSeparator0", "-", "", Kind::Separator},
        {"EditMenu", "EditSelectAll", "Select &All", "Ctrl+A", Kind::Command},
    };
    return kRows;
}

frmViewMenu::frmViewMenu(QWidget *parent) : QMenuBar(parent)
{
    setObjectName("frmViewMenu");
    Untitled0();
    Untitled1();
}

void frmViewMenu::Untitled0()
{
    buildMenu("FileMenu");
}

void frmViewMenu::Untitled1()
{
    buildMenu("EditMenu");
}

void frmViewMenu::buildMenu(const char *menuName)
{
    QMenu *menu = nullptr;
    for (const Row &row : rows()) {
        if (row.kind == Kind::Menu && std::strcmp(row.name, menuName) == 0) {
            menu = addMenu(QString::fromLatin1(row.text));
            menu->setObjectName(QString::fromLatin1(row.name));
            menu->menuAction()->setObjectName(QString::fromLatin1(row.name));
            continue;
        }
        // While the File menu is being built, the Edit rows are skipped here. While the Edit menu
        // is being built, the five File rows are skipped too, because no menu exists yet when they
        // are reached.
        if (!menu || std::strcmp(row.menu, menuName) != 0)
            continue;
        // A separator row's text "-" is never used. The row's name is still set on the separator,
        // so item can find it.
        QAction *action = row.kind == Kind::Separator ? menu->addSeparator()
                                                      : menu->addAction(QString::fromLatin1(row.text));
        action->setObjectName(QString::fromLatin1(row.name));
        // Separators get no shortcut. A command whose shortcut is "" gets an empty key sequence,
        // which means it has no shortcut.
        if (row.kind != Kind::Separator)
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        // QuitRole lets Qt move the item into the application menu on macOS.
        if (row.kind == Kind::Quit)
            action->setMenuRole(QAction::QuitRole);
    }
}

QAction *frmViewMenu::item(const QString &name) const
{
    // The first matching action in findChildren order is returned. The table's names are all
    // distinct, so at most one action can match.
    for (QMenu *menu : findChildren<QMenu *>())
        for (QAction *action : menu->actions())
            if (action->objectName() == name)
                return action;
    return nullptr;
}

void frmViewMenu::quitProgram()
{
    App *app = App::instance();
    // Without an App or a main window, the event loop is ended directly instead.
    if (MainWindowLink *main = app ? app->mainWindow() : nullptr)
        main->window()->close();
    else
        QCoreApplication::quit();
}
