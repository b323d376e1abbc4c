#pragma once
// A main window opened as at start-up, with its preferences in a temporary folder and the user's
// answers and the engine's messages recorded. File dialogs are answered from chosenFiles, in order
// (an empty queue cancels), and recorded in dialogs.

#include "appshell/app.h"
#include "appshell/hostdialogs.h"
#include "appshell/mainmenu.h"
#include "appshell/preferences.h"
#include "appshell/uihooks.h"
#include "engine/image.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/state.h"
#include "seriallink/linkstate.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefFolder.isValid());
        XMLPreferences::setPrefFolder(m_prefFolder.path());
        App::create();
        AppShell::wireEngineHooks();
        Module1::ui.message = [this](const std::string &text) { messages.push_back(text); };
        AppShell::question = [this](const QString &text, const QString &title) {
            questions << text + " | " + title;
            return answer;
        };
        HostDialogs::chooser = [this](const HostDialogs::Request &request) {
            dialogs.push_back(request);
            std::optional<std::filesystem::path> file;
            if (!chosenFiles.empty()) {
                file = chosenFiles.front();
                chosenFiles.pop_front();
            }
            return file;
        };
        Module1::gDirty = false;
        Module1::gSerialPortOpen = false;
    }
    void TearDown() override
    {
        delete frmMain::existing();
        HostDialogs::chooser = nullptr;
        AppShell::unwireEngineHooks();
        XMLPreferences::setPrefFolder(QString());
    }

    frmMain *open()
    {
        frmMain *window = frmMain::instance();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }
    // Stores preferences in the file before the window opens.
    void storePreferences(const std::function<void()> &set)
    {
        XMLPreferences::InitPrefFile(XMLPreferences::kPrefFileName);
        set();
        XMLPreferences::WritePrefFile();
    }
    // Reads the preference file back from disc.
    void reloadPreferences() { XMLPreferences::InitPrefFile(XMLPreferences::kPrefFileName); }
    QString prefPath() const { return m_prefFolder.filePath(XMLPreferences::kPrefFileName); }
    static QAction *item(const char *name)
    {
        return frmMainMenu::existing()->item(QString::fromLatin1(name));
    }
    // The top-level windows of that class now open (view windows, say), in no particular order.
    template <typename Window> static std::vector<QPointer<Window>> openWindows()
    {
        std::vector<QPointer<Window>> found;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<Window *>(window))
                found.emplace_back(w);
        return found;
    }

    std::vector<std::string> messages;
    QStringList questions;
    bool answer = false;
    std::vector<HostDialogs::Request> dialogs;
    std::deque<std::optional<std::filesystem::path>> chosenFiles;

private:
    QTemporaryDir m_prefFolder;
};
