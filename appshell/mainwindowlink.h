#pragma once
// MainWindowLink: what the application shell asks of the main window, which registers itself at start-up.
//
// The shell is linked below the main window, so it reaches the window only through this interface.

#include <QString>

class QWidget;

class MainWindowLink
{
public:
    virtual ~MainWindowLink() = default;

    // The window itself: title, parent of message boxes.
    virtual QWidget *window() = 0;
    // The one-line status text.
    virtual void setStatusText(const QString &text) = 0;
    // The file list as menu enabling reads it: the selected row (-1 for none), the row count and a cell.
    virtual int selectedFileRow() const = 0;
    virtual int fileListCount() const = 0;
    virtual QString fileListCell(int row, int column) const = 0;
    // A document handed over by the desktop.
    virtual void openDocument(const QString &path) = 0;
};
