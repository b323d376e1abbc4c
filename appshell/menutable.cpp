/*
 * Turns the TAVISK_MAIN_MENU and TAVISK_USABLE_DURING_OPERATION macro lists into data and answers
 * questions about them. rows() builds the table of Row values once, and find() reads it to look up
 * an entry by name. enabled() turns an item's rule into a yes or no from the file list's selection
 * and the trace state. usableDuringOperation() checks a name against the list of items kept usable
 * during a long operation. Names are compared with strcmp, so any name passed in must not be null.
 */
#include "appshell/menutable.h"

#include <cstring>

namespace MainMenu
{

const std::vector<Row> &rows()
{
// Each row macro turns its name and parent into strings; a menu gets "" as its parent and a
// separator gets "-" as its text.
#define TAVISK_ROW_MENU(name, text) Row{"", #name, text, "", Kind::Menu, Enable::Auto},
#define TAVISK_ROW_SUBMENU(parent, name, text) Row{#parent, #name, text, "", Kind::Submenu, Enable::Auto},
#define TAVISK_ROW_SEPARATOR(parent, name) Row{#parent, #name, "-", "", Kind::Separator, Enable::Auto},
#define TAVISK_ROW_COMMAND(parent, name, text, shortcut, rule)                                               \
    Row{#parent, #name, text, shortcut, Kind::Command, Enable::rule},
#define TAVISK_ROW_CHECK(parent, name, text, shortcut, rule)                                                 \
    Row{#parent, #name, text, shortcut, Kind::Check, Enable::rule},
#define TAVISK_ROW_QUIT(parent, name, text, shortcut, rule)                                                  \
    Row{#parent, #name, text, shortcut, Kind::Quit, Enable::rule},
    // A function-local static, built on the first call only, so row pointers returned by find stay
    // valid until the program ends.
    static const std::vector<Row> table{TAVISK_MAIN_MENU(TAVISK_ROW_MENU, TAVISK_ROW_SUBMENU,
                                                         TAVISK_ROW_SEPARATOR, TAVISK_ROW_COMMAND,
                                                         TAVISK_ROW_CHECK, TAVISK_ROW_QUIT)};
#undef TAVISK_ROW_MENU
#undef TAVISK_ROW_SUBMENU
#undef TAVISK_ROW_SEPARATOR
#undef TAVISK_ROW_COMMAND
#undef TAVISK_ROW_CHECK
#undef TAVISK_ROW_QUIT
    return table;
}

const Row *find(const char *name)
{
    // A linear search in build order that returns the first row whose name matches.
    for (const Row &row : rows())
        if (std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

bool enabled(Enable rule, bool rowSelected, bool rowIsDirectory, bool traceWindow, bool traceFileOpen)
{
    switch (rule) {
    case Enable::Auto:
        return true;
    case Enable::FileRow:
        // For example, a selected file row (true, false) enables FileRow items and disables
        // DirectoryRow items; with no selection, both are disabled.
        return rowSelected && !rowIsDirectory;
    case Enable::DirectoryRow:
        return rowSelected && rowIsDirectory;
    case Enable::NoTraceWindow:
        return !traceWindow;
    case Enable::NoTraceFile:
        return !traceFileOpen;
    }
    return true;
}

bool usableDuringOperation(const char *name)
{
#define TAVISK_USABLE_NAME(name) #name,
    // The listed names are turned into strings; a name that is not in the list, including one
    // absent from the menu table, gives false.
    static const char *const usable[] = {TAVISK_USABLE_DURING_OPERATION(TAVISK_USABLE_NAME)};
#undef TAVISK_USABLE_NAME
    for (const char *item : usable)
        if (std::strcmp(item, name) == 0)
            return true;
    return false;
}

} // namespace MainMenu
