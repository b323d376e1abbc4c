// Letting events run between the steps of long work: repaints are paced, but every other event still
// runs at each pump, and a repaint held back is never lost.

#include "appshell/longoperation.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

template <class Window> class CountedPaints : public Window
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent * /*event*/) override { ++paints; }
};

// Pumps close together, as a loop over small steps makes them: whichever of them may repaint, each
// one runs what arrived before it.
TEST(LetEventsRun, EveryPumpRunsWhatArrived)
{
    int calls = 0;
    for (int i = 1; i <= 20; ++i) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&calls] { ++calls; }, Qt::QueuedConnection);
        LongOperation::letEventsRun();
        EXPECT_EQ(calls, i);
    }
}

TEST(LetEventsRun, ACancelClickRunsAtTheNextPump)
{
    QPushButton cancel("Cancel");
    cancel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cancel));
    bool cancelled = false;
    QObject::connect(&cancel, &QPushButton::clicked, &cancel, [&cancelled] { cancelled = true; });
    for (int i = 0; i < 10; ++i)
        LongOperation::letEventsRun();
    QMetaObject::invokeMethod(&cancel, &QPushButton::click, Qt::QueuedConnection);
    LongOperation::letEventsRun();
    EXPECT_TRUE(cancelled);
}

TEST(LetEventsRun, AHeldRepaintComesWhenEventsRunNext)
{
    CountedPaints<QWidget> window;
    window.resize(60, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 20; ++i) {
        const int before = window.paints;
        window.update();
        LongOperation::letEventsRun();
        LongOperation::letEventsRun();
        // The work has ended: the event loop runs, and the window shows its last state.
        QCoreApplication::processEvents();
        EXPECT_GT(window.paints, before) << "update " << i;
    }
}

// A pump that holds repaints back runs a handler that shows a modal dialog: the dialog's own event
// loop repaints it after a change, as it always does.
TEST(LetEventsRun, ADialogShownMeanwhileRepaints)
{
    bool repainted = false;
    const auto showDialog = [&repainted] {
        CountedPaints<QDialog> dialog;
        int shown = -1;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &dialog, [&dialog, &shown] {
            if (shown < 0 && dialog.paints > 0) {
                shown = dialog.paints;
                dialog.update();
            } else if (shown >= 0 && dialog.paints > shown) {
                dialog.accept();
            }
        });
        look.start(5);
        // Only a dialog that never repaints gets this far.
        QTimer::singleShot(10000, &dialog, &QDialog::reject);
        repainted = dialog.exec() == QDialog::Accepted;
    };
    LongOperation::letEventsRun();
    QMetaObject::invokeMethod(QCoreApplication::instance(), showDialog, Qt::QueuedConnection);
    LongOperation::letEventsRun();
    EXPECT_TRUE(repainted);
}

} // namespace
