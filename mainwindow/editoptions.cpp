/*
 * Reads an Options menu check item by name at the moment an edit asks for it; with no menu bar, or
 * no item of that name, the option counts as off.
 */
#include "mainwindow/editoptions.h"

#include "appshell/mainmenu.h"

#include <QAction>

namespace
{
bool optionChecked(const char *item)
{
    const frmMainMenu *bar = frmMainMenu::existing();
    const QAction *option =
        bar ? bar->Child(QStringLiteral("OptionsMenu"), QString::fromLatin1(item)) : nullptr;
    return option && option->isChecked();
}
} // namespace

namespace EditOptions
{

bool deleteLocked()
{
    return optionChecked("OptionsDeleteLockedFiles");
}

bool deleteNonEmptyDirectories()
{
    return optionChecked("OptionsDeleteNonEmptyDirectories");
}

} // namespace EditOptions
