// A message raised in a view window belongs to the view, also right after the Find dialog over it
// has closed and before any window is active again.

#include "appshell/uihooks.h"
#include "viewtest.h"

#include <QMessageBox>
#include <QTimer>

namespace
{

using ViewMessages = ViewTest;

TEST_F(ViewMessages, TextNotFoundIsShownOverTheView)
{
    imageWithFile({'a', 'b', 'c'});
    frmView *view = build(ViewText, row("$.F"));
    AppShell::wireEngineHooks();
    view->activateWindow();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), view);

    // The Find dialog is shown and becomes the active window, as the user sees it; it is gone
    // before the message comes.
    findAnswer = [](frmFind &dialog) {
        dialog.show();
        dialog.activateWindow();
        QCoreApplication::processEvents();
        dialog.txtFind->setText("zzz");
        dialog.cmdOK_Action();
    };
    // Whatever box comes up is noted and answered at once, so nothing waits on it.
    QWidget *parent = nullptr;
    QString shown;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible()) {
                parent = box->parentWidget();
                shown = box->text();
                box->done(QMessageBox::Ok);
                answer.stop();
            }
    });
    answer.start();
    view->EditFind_Action();
    AppShell::unwireEngineHooks();
    EXPECT_EQ(shown, "Text Not Found");
    EXPECT_EQ(parent, view);
}

} // namespace
