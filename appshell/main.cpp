// Tavisk: the program's entry.

#include "appshell/about.h"
#include "appshell/app.h"
#include "appshell/startup.h"
#include "mainwindow/frmmain.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavisk"));
    QApplication::setApplicationVersion(frmAbout::version());

    Startup::Parts parts;
    parts.makeDefaultView = [] { frmMain::instance(); };
    parts.runEventLoop = [] {
        // Files named on the command line are documents handed over by the desktop.
        const QStringList documents = QCoreApplication::arguments().mid(1);
        // The zero timer opens the documents only once the event loop runs, after the default view
        // is made; they are skipped if no App exists.
        QTimer::singleShot(0, qApp, [documents] {
            for (const QString &document : documents)
                if (App *app = App::instance())
                    app->Event_OpenDocument(document);
        });
        return QApplication::exec();
    };
    // frmMain::existing() may be null when no view remains, and deleting null does nothing.
    parts.releaseDefaultView = [] { delete frmMain::existing(); };
    return Startup::_Main(parts);
}
