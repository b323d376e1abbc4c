#include "appshell/mainmenu.h"

#include "appshell/app.h"
#include "appshell/menutable.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

namespace
{
QPointer<frmMainMenu> s_bar;
}

frmMainMenu *frmMainMenu::instance()
{
    if (!s_bar)
        s_bar = new frmMainMenu;
    return s_bar;
}

frmMainMenu *frmMainMenu::existing()
{
    return s_bar;
}

frmMainMenu::frmMainMenu() : QMenuBar(nullptr)
{
    setObjectName("frmMainMenu");
    buildFromTable();
}

void frmMainMenu::buildFromTable()
{
    using MainMenu::Kind;
    for (const MainMenu::Row &row : MainMenu::rows()) {
        const QString name = QString::fromLatin1(row.name);
        const QString text = QString::fromUtf8(row.text);
        if (row.kind == Kind::Menu) {
            QMenu *m = addMenu(text);
            m->setObjectName(name);
            // Enabling runs before any menu of the bar opens, submenus included.
            connect(m, &QMenu::aboutToShow, this, [] {
                if (App *app = App::instance())
                    app->Event_EnableMenuItems();
            });
            continue;
        }
        // The parent is found anew by name for every entry, as the table names it.
        QMenu *parent = menu(QString::fromLatin1(row.parent));
        Q_ASSERT(parent);
        switch (row.kind) {
        case Kind::Submenu: {
            QMenu *sub = parent->addMenu(text);
            sub->setObjectName(name);
            break;
        }
        case Kind::Separator:
            parent->addSeparator()->setObjectName(name);
            break;
        default: {
            QAction *a = parent->addAction(text);
            a->setObjectName(name);
            a->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            a->setCheckable(row.kind == Kind::Check);
            // Only Quit and About belong in a Mac application menu; nothing else may be moved by
            // Qt's text heuristics.
            if (row.kind == Kind::Quit)
                a->setMenuRole(QAction::QuitRole);
            else if (name == QLatin1String("HelpAboutTavisk"))
                a->setMenuRole(QAction::AboutRole);
            else
                a->setMenuRole(QAction::NoRole);
            // Rule items start disabled: they are enabled only by an enabling pass.
            a->setEnabled(row.rule == MainMenu::Enable::Auto);
            break;
        }
        }
    }
}

QMenu *frmMainMenu::menu(const QString &name) const
{
    return findChild<QMenu *>(name);
}

QAction *frmMainMenu::item(const QString &name) const
{
    return findChild<QAction *>(name);
}

QAction *frmMainMenu::Child(const QString &menuName, const QString &itemName) const
{
    QMenu *m = menu(menuName);
    return m ? m->findChild<QAction *>(itemName) : nullptr;
}

QAction *frmMainMenu::Child(const QString &menuName, const QString &submenuName,
                            const QString &itemName) const
{
    QMenu *m = menu(menuName);
    QMenu *sub = m ? m->findChild<QMenu *>(submenuName) : nullptr;
    return sub ? sub->findChild<QAction *>(itemName) : nullptr;
}
