#include "appshell/app.h"

#include "appshell/mainmenu.h"
#include "appshell/mainwindowlink.h"
#include "appshell/menutable.h"
#include "engine/image.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QPointer>
#include <QStandardPaths>

namespace
{
QPointer<App> s_app;
}

App::App(QObject *parent) : QObject(parent)
{
    setObjectName("App");
}

App::~App() = default;

App *App::instance()
{
    return s_app;
}

App *App::create()
{
    if (!s_app) {
        s_app = new App(qApp);
        // The desktop's open-document requests arrive as application events.
        qApp->installEventFilter(s_app);
    }
    // The application object always has its bar: a bar without a parent is the Mac's global one, and
    // a bar released with the main window that owned it is built again here.
    frmMainMenu::instance();
    return s_app;
}

frmMainMenu *App::menuBar() const
{
    return frmMainMenu::instance();
}

void App::Event_EnableMenuItems()
{
    frmMainMenu *bar = frmMainMenu::existing();
    if (!bar)
        return;
    bool rowSelected = false;
    bool rowIsDirectory = false;
    if (m_mainWindow) {
        const int row = m_mainWindow->selectedFileRow();
        if (row >= 0 && m_mainWindow->fileListCount() > 0) {
            rowSelected = true;
            rowIsDirectory =
                m_mainWindow->fileListCell(row, 1).contains(QLatin1Char('D'), Qt::CaseInsensitive);
        }
    }
    for (const MainMenu::Row &row : MainMenu::rows()) {
        if (row.rule == MainMenu::Enable::Auto)
            continue;
        if (QAction *item = bar->item(QString::fromLatin1(row.name)))
            item->setEnabled(MainMenu::enabled(row.rule, rowSelected, rowIsDirectory, Module1::gTraceWindow,
                                               Module1::gTraceFileOpen));
    }
}

void App::Event_OpenDocument(const QString &item)
{
    if (m_mainWindow)
        m_mainWindow->openDocument(item);
}

void App::DoEvents()
{
    QCoreApplication::processEvents();
}

QString App::ExecutableFile()
{
    return QCoreApplication::applicationFilePath();
}

QStringList App::CompanionPlaces(const QString &name)
{
    QStringList places{QDir(QFileInfo(ExecutableFile()).absolutePath()).absoluteFilePath(name)};
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        places << QDir(folder).absoluteFilePath(QStringLiteral("tavisk/") + name);
    places.removeDuplicates();
    return places;
}

bool App::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::FileOpen) {
        Event_OpenDocument(static_cast<QFileOpenEvent *>(event)->file());
        return true;
    }
    return QObject::eventFilter(watched, event);
}
