#pragma once
// Driving a modal dialog that a command under test shows with exec().

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace TestSupport
{

// Runs step on the modal dialog that the command about to run shows. Whatever the step does, a
// dialog it leaves open is closed afterwards, so a failed step fails the test at once instead of
// leaving the command waiting in its modal loop.
template <typename Dialog = QWidget> void onNextModal(std::function<void(Dialog *)> step)
{
    QTimer::singleShot(0, qApp, [step] {
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<Dialog *>(modal.data());
        EXPECT_NE(dialog, nullptr) << "the expected modal dialog is not open";
        if (dialog)
            step(dialog);
        if (modal && modal->isVisible()) {
            ADD_FAILURE() << "the step left the dialog open";
            modal->close();
        }
    });
}

} // namespace TestSupport
