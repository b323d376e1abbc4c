#pragma once
// frmViewMenu: a view window's menu bar: File (save, page setup, print, quit) and Edit (find and the
// standard editing commands). Every view window gets its own bar, built from one table.

#include <QMenuBar>

#include <vector>

class QAction;

class frmViewMenu : public QMenuBar
{
    Q_OBJECT
public:
    explicit frmViewMenu(QWidget *parent = nullptr);

    enum class Kind { Menu, Separator, Command, Quit };
    // One entry of the bar, in build order: menus belong to the bar, the rest to the menu named.
    struct Row {
        const char *menu; // "" for a menu
        const char *name;
        const char *text;
        const char *shortcut; // "" for none
        Kind kind;
    };
    static const std::vector<Row> &rows();

    // An item or separator by its name, or nullptr.
    QAction *item(const QString &name) const;

    // What Quit does in every window with this bar: ends the program as the main menu's Quit
    // does, by closing the main window, which offers to save the image first.
    static void quitProgram();

private:
    void Untitled0();
    void Untitled1();
    void buildMenu(const char *menuName);
};
