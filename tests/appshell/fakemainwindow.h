#pragma once
// A stand-in for the main window as the application shell sees it: a file list of attribute letters.

#include "appshell/mainwindowlink.h"

#include <QStringList>
#include <QWidget>

class FakeMainWindow : public MainWindowLink
{
public:
    QWidget *window() override { return &m_window; }
    void setStatusText(const QString &text) override { status = text; }
    int selectedFileRow() const override { return selected; }
    int fileListCount() const override { return static_cast<int>(attributes.size()); }
    QString fileListCell(int row, int column) const override
    {
        return column == 1 && row >= 0 && row < attributes.size() ? attributes.at(row) : QString();
    }
    void openDocument(const QString &path) override { opened << path; }

    QStringList attributes; // column 1 of each row
    int selected = -1;
    QString status;
    QStringList opened;

private:
    QWidget m_window;
};
