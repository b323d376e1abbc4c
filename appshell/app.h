#pragma once
// App: the application object: menu enabling and documents opened from the desktop.

#include <QObject>
#include <QString>
#include <QStringList>

class MainWindowLink;
class frmMainMenu;

class App : public QObject
{
    Q_OBJECT
public:
    // The one application object, or nullptr before it was created.
    static App *instance();
    // Creates the application object (once) and registers it with the platform; the object has the
    // main menu bar from then on.
    static App *create();

    // Before a menu opens, and whenever the selection changes: enables the items that have rules.
    void Event_EnableMenuItems();
    // A document handed over by the desktop (a file argument, or QFileOpenEvent on a Mac); one that
    // comes while a long operation runs opens once it has ended.
    void Event_OpenDocument(const QString &item);

    // The program's own file, beside which companion files are looked up.
    static QString ExecutableFile();
    // Every place a file that lies beside the program is looked for, in order: beside the
    // executable, then "tavisk" in each of the system's data folders.
    static QStringList CompanionPlaces(const QString &name);

    // The main window registers itself here when it is created and unregisters when it goes.
    void setMainWindow(MainWindowLink *window) { m_mainWindow = window; }
    MainWindowLink *mainWindow() const { return m_mainWindow; }
    frmMainMenu *menuBar() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit App(QObject *parent);
    ~App() override;

    MainWindowLink *m_mainWindow = nullptr;
    // The last enabling pass ran during an operation: the next one enables the Auto items again.
    bool m_busyShown = false;
};
