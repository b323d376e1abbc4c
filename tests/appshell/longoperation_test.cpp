// Letting events run between the steps of long work: repaints are paced, but every other event still
// runs at each pump, and a repaint held back is never lost. The user's input during work without Cancel
// is taken and refused then, never delivered after it.

#include "appshell/longoperation.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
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

// The pointer's moves and entries as they reach a window.
class Pointed : public QWidget
{
public:
    Pointed() { setMouseTracking(true); }
    int moves = 0;
    int entries = 0;

protected:
    void mouseMoveEvent(QMouseEvent * /*event*/) override { ++moves; }
    void enterEvent(QEnterEvent * /*event*/) override { ++entries; }
};

// The window system queues the pointer's entry and move as it does for every real input. The waits of an
// operation without Cancel take both from its queue (the entry, which acts on nothing, arrives), the move
// acts on nothing, and nothing of it is delivered once the operation has ended.
TEST(RefusedInput, InputQueuedDuringAnOperationWithoutCancelIsTakenThenAndNeverActsAfter)
{
    Pointed window;
    window.setGeometry(100, 100, 200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCursor::setPos(window.mapToGlobal(QPoint(300, 200)));
    QCoreApplication::processEvents();
    const int entries = window.entries;
    {
        const LongOperation::Gate operation(LongOperation::Input::Excluded);
        ASSERT_TRUE(operation.claimed());
        QCursor::setPos(window.mapToGlobal(window.rect().center()));
        LongOperation::wait(10000, [&] { return window.entries > entries; });
        ASSERT_GT(window.entries, entries) << "the pointer's entry never arrived while the operation ran";
        EXPECT_EQ(window.moves, 0);
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(window.moves, 0) << "a move made during the operation acted after it";
    // Once the operation has ended, the same input acts.
    QCursor::setPos(window.mapToGlobal(window.rect().center() + QPoint(5, 5)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.moves > 0; }, 10000))
        << "a move made after the operation never arrived";
}

struct InputCase {
    const char *name;
    LongOperation::Input input;
    bool acts;
};

class InputDuringAnOperation : public ::testing::TestWithParam<InputCase>
{
};

// A click and a shortcut, delivered through the window as the platform delivers them, while an operation
// lets events run: with Cancel they act at once (the Cancel button works); without, they never act.
TEST_P(InputDuringAnOperation, ActsOnlyWhenTheOperationOffersCancel)
{
    QWidget window;
    window.resize(200, 100);
    QPushButton button(QStringLiteral("Cancel"), &window);
    button.setGeometry(10, 10, 100, 30);
    QAction shortcut(&window);
    shortcut.setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    window.addAction(&shortcut);
    int clicks = 0;
    int shortcuts = 0;
    QObject::connect(&button, &QPushButton::clicked, &window, [&clicks] { ++clicks; });
    QObject::connect(&shortcut, &QAction::triggered, &window, [&shortcuts] { ++shortcuts; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    {
        const LongOperation::Gate operation(GetParam().input);
        bool delivered = false;
        QTimer::singleShot(0, &window, [&] {
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button.geometry().center());
            QTest::keyClick(window.windowHandle(), Qt::Key_K, Qt::ControlModifier);
            delivered = true;
        });
        LongOperation::wait(10000, [&delivered] { return delivered; });
        ASSERT_TRUE(delivered);
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const int acted = GetParam().acts ? 1 : 0;
    EXPECT_EQ(clicks, acted);
    EXPECT_EQ(shortcuts, acted);
}

INSTANTIATE_TEST_SUITE_P(Operations, InputDuringAnOperation,
                         ::testing::Values(InputCase{"WithCancel", LongOperation::Input::Allowed, true},
                                           InputCase{"WithoutCancel", LongOperation::Input::Excluded, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A message that work without Cancel shows is answered as usual.
TEST(RefusedInput, AMessageShownDuringTheOperationTakesItsClick)
{
    const LongOperation::Gate operation(LongOperation::Input::Excluded);
    QDialog message;
    QPushButton ok(QStringLiteral("OK"), &message);
    ok.setGeometry(10, 10, 80, 30);
    QObject::connect(&ok, &QPushButton::clicked, &message, &QDialog::accept);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &message, [&] {
        if (message.isVisible() && message.windowHandle() && message.windowHandle()->isExposed()) {
            look.stop();
            QTest::mouseClick(message.windowHandle(), Qt::LeftButton, {}, ok.geometry().center());
        }
    });
    look.start(5);
    // Only a message that refuses its click gets this far.
    QTimer::singleShot(10000, &message, &QDialog::reject);
    EXPECT_EQ(message.exec(), QDialog::Accepted);
}

} // namespace
