/*
 * Holds the one application object, which takes the desktop's open-document requests, recomputes
 * which menu items are enabled and locates companion files. create makes it once as a child of
 * qApp, filters qApp's events for FileOpen, and hooks LongOperation::changed so each start and end
 * of an operation reruns the enabling pass. The main window registers through setMainWindow.
 * Without it, enabling treats nothing as selected and documents are dropped.
 */
#include "appshell/app.h"

#include "appshell/longoperation.h"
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
// Empties itself if the object is destroyed with qApp, so the hooks below test it before use.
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
        // The items that must not start inside an operation are disabled while it runs.
        LongOperation::changed = [] {
            if (s_app)
                s_app->Event_EnableMenuItems();
        };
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
    // existing() rather than instance(), so an enabling pass never builds a bar that is gone.
    frmMainMenu *bar = frmMainMenu::existing();
    if (!bar)
        return;
    bool rowSelected = false;
    bool rowIsDirectory = false;
    if (m_mainWindow) {
        const int row = m_mainWindow->selectedFileRow();
        // Column 1 marks directories: a cell such as "DR" or "dr" counts as one.
        if (row >= 0 && m_mainWindow->fileListCount() > 0) {
            rowSelected = true;
            rowIsDirectory =
                m_mainWindow->fileListCell(row, 1).contains(QLatin1Char('D'), Qt::CaseInsensitive);
        }
    }
    const bool busy = LongOperation::running();
    for (const MainMenu::Row &row : MainMenu::rows()) {
        if (row.kind != MainMenu::Kind::Command && row.kind != MainMenu::Kind::Check &&
            row.kind != MainMenu::Kind::Quit)
            continue;
        // When idle, Auto rows are skipped unless the previous pass ran during an operation. That
        // pass may have disabled them, so the first idle pass afterwards recomputes them and later
        // idle passes leave them alone.
        if (row.rule == MainMenu::Enable::Auto && !busy && !m_busyShown)
            continue;
        if (QAction *item = bar->item(QString::fromLatin1(row.name)))
            item->setEnabled((!busy || MainMenu::usableDuringOperation(row.name)) &&
                             MainMenu::enabled(row.rule, rowSelected, rowIsDirectory, Module1::gTraceWindow,
                                               Module1::gTraceFileOpen));
    }
    m_busyShown = busy;
}

void App::Event_OpenDocument(const QString &item)
{
    if (LongOperation::running()) {
        // The replay goes through the same function, so a document that arrives when another
        // operation has started defers again.
        LongOperation::whenIdle([item] {
            if (s_app)
                s_app->Event_OpenDocument(item);
        });
        return;
    }
    if (m_mainWindow)
        m_mainWindow->openDocument(item);
}

QString App::ExecutableFile()
{
    return QCoreApplication::applicationFilePath();
}

QStringList App::CompanionPlaces(const QString &name)
{
    // The executable's folder comes first; removeDuplicates keeps the first occurrence, so that
    // order survives when a data folder repeats.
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
        // Consumed, so the event goes no further once the document is handed on.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
