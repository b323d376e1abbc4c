/*
 * Connects the engine's user-interface hooks in Module1::ui, and this file's own question and
 * message hooks, to Qt: message and question boxes, the main window's status line and title, the
 * busy cursor, a menu check mark and the event pump. wireEngineHooks also starts watching focus
 * changes and keeps a list of recently active windows, which messageParent uses to choose the
 * owner of each box. unwireEngineHooks stops the watch, empties the list and clears every hook.
 * Startup::_Main calls wire before the main window exists and unwire after the window is released.
 */
#include "appshell/uihooks.h"

#include "appshell/app.h"
#include "appshell/dialoglook.h"
#include "appshell/longoperation.h"
#include "appshell/mainmenu.h"
#include "appshell/mainwindowlink.h"
#include "engine/image.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace AppShell
{

// Empty until wireEngineHooks sets it; askYesNo answers No while it is empty.
std::function<bool(const QString &text, const QString &title)> question;
std::function<void(const QString &text, const QString &title)> message;

namespace
{
// A modal box, at least as wide as its title needs so that the window system shows it whole.
QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton byDefault)
{
    // Parented to messageParent(), so the box opens over the window the user is working in.
    QMessageBox box(icon, title, text, buttons, messageParent());
    box.setDefaultButton(byDefault);
    // The spacer goes in a new row below the existing ones and spans every column, with a fixed
    // height of zero, so it sets a minimum width without adding height. A layout that is not a
    // grid gets no spacer.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(DialogLook::titleWidth(title, DialogLook::TitleButtons::Close), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // For standard buttons, exec returns the button that closed the box, so the cast recovers it.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void messageBox(const QString &text, const QString &title)
{
    showBox(reportsFailure(text) ? QMessageBox::Warning : QMessageBox::Information, title, text,
            QMessageBox::Ok, QMessageBox::Ok);
}

MainWindowLink *mainWindow()
{
    // With no application object there is no main window, and each caller then skips its step.
    App *app = App::instance();
    return app ? app->mainWindow() : nullptr;
}

// Windows in the order they were last active, the most recent last.
std::vector<QPointer<QWidget>> &activated()
{
    // Function-local static that lives for the whole run; only wireEngineHooks and
    // unwireEngineHooks empty it.
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}
// The focus-change connection, kept so that a later wire or unwire can disconnect it first.
QMetaObject::Connection activationWatch;

void noteActiveWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (!active)
        return;
    std::vector<QPointer<QWidget>> &windows = activated();
    // Drops windows already destroyed (their QPointer has turned null) and any earlier entry for
    // the active window, so each window appears once, most recent last.
    std::erase_if(windows, [active](const QPointer<QWidget> &window) { return !window || window == active; });
    windows.emplace_back(active);
}
} // namespace

QWidget *messageParent()
{
    QWidget *active = QApplication::activeWindow();
    if (active && active->isVisible())
        return active;
    // A dialog that has just closed (Find, a file dialog) can leave no window active for a moment,
    // until the window system gives the activation back: the window before it still owns the message.
    const std::vector<QPointer<QWidget>> &windows = activated();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        if (*window && (*window)->isVisible())
            return *window;
    MainWindowLink *link = mainWindow();
    return link ? link->window() : nullptr;
}

void wireEngineHooks()
{
    // Disconnecting first means a repeated call leaves one connection, not two; noting the active
    // window at once fills the list before the first focus change.
    QObject::disconnect(activationWatch);
    activated().clear();
    noteActiveWindow();
    activationWatch =
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [] { noteActiveWindow(); });
    // Every engine message carries the program's one fixed title.
    Module1::ui.message = [](const std::string &text) {
        messageBox(QString::fromStdString(text), QStringLiteral("Tavisk"));
    };
    message = messageBox;
    Module1::ui.statusLine = [](const std::string &text) {
        if (MainWindowLink *link = mainWindow())
            link->setStatusText(QString::fromStdString(text));
    };
    Module1::ui.windowTitle = [](const std::string &title) {
        if (MainWindowLink *link = mainWindow())
            link->window()->setWindowTitle(QString::fromStdString(title));
    };
    // Qt keeps override cursors as a stack: each true pushes one and each false pops one; a false
    // with none set does nothing.
    Module1::ui.busyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    };
    // False when the menu bar or the action does not exist.
    Module1::ui.padDiscImages = [] {
        frmMainMenu *bar = frmMainMenu::existing();
        QAction *pad =
            bar ? bar->Child(QStringLiteral("OptionsMenu"), QStringLiteral("OptionsPadDiscImages")) : nullptr;
        return pad && pad->isChecked();
    };
    Module1::ui.doEvents = LongOperation::letEventsRun;
    question = [](const QString &text, const QString &title) {
        return showBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                       QMessageBox::Yes) == QMessageBox::Yes;
    };
}

void unwireEngineHooks()
{
    QObject::disconnect(activationWatch);
    activated().clear();
    // Every Module1::ui hook goes back to empty, so the engine makes no call into Qt after the
    // run.
    Module1::ui = {};
    question = nullptr;
    message = nullptr;
}

void showMessage(const QString &text, const QString &title)
{
    // Unwired, the title is dropped, because the engine's hook takes only the text.
    if (message)
        message(text, title);
    else
        Module1::showMessage(text.toStdString());
}

bool reportsFailure(const QString &text)
{
    // Exact, case-sensitive matches: the one whole text, and any text that begins with the prefix.
    return text != QLatin1String("Text Not Found") &&
           !text.startsWith(QLatin1String("Unrecognised Command "));
}

bool askYesNo(const QString &text, const QString &title)
{
    return question ? question(text, title) : false;
}

} // namespace AppShell
