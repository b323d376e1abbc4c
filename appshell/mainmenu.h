#pragma once
// frmMainMenu: the one main menu bar, built from the menu table; every entry is found by its name.

#include <QMenuBar>

class QAction;
class QMenu;

class frmMainMenu : public QMenuBar
{
    Q_OBJECT
public:
    // The bar, built on the first call. The main window owns it once it has taken it as its
    // menu bar; after that window is gone the next call builds a new bar.
    static frmMainMenu *instance();
    // The bar if one exists, without building it.
    static frmMainMenu *existing();

    // A menu or submenu by its name (nullptr when there is none).
    QMenu *menu(const QString &name) const;
    // An item or separator by its name; names are unique in the whole bar.
    QAction *item(const QString &name) const;
    // Lookup along the path the program uses: menu, then item; or menu, submenu, item.
    QAction *Child(const QString &menuName, const QString &itemName) const;
    QAction *Child(const QString &menuName, const QString &submenuName, const QString &itemName) const;

private:
    frmMainMenu();
    void buildFromTable();
};
