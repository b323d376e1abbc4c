#include "appshell/longoperation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace LongOperation
{

std::function<void()> changed;

namespace
{

// How often a wait looks at its stop condition: well inside "a fraction of a second".
constexpr int kPollMs = 20;
// How often the windows are repainted while work lets events run between its steps: a repaint costs
// far more than a step, and the eye sees no difference above some twenty a second.
constexpr int kRepaintMs = 50;

bool s_running = false;
std::function<void()> s_abort;
std::function<void()> s_close;
std::deque<std::function<void()>> s_idleWork;
bool s_idleScheduled = false;

QElapsedTimer s_lastRepaint;

void runIdleWork();

// While it lives, the windows' repaint requests are held back, and when it goes they are posted again,
// so that every other event still runs now and the repaint comes with the next pump that may repaint.
// An event loop that an event starts meanwhile (a modal dialog) repaints as usual.
class HeldRepaints : public QObject
{
public:
    HeldRepaints() : m_loopLevel(QThread::currentThread()->loopLevel())
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~HeldRepaints() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QObject> &window : m_held) {
            if (window)
                QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
        }
    }
    HeldRepaints(const HeldRepaints &) = delete;
    HeldRepaints &operator=(const HeldRepaints &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::UpdateRequest || !watched->isWidgetType() ||
            QThread::currentThread()->loopLevel() != m_loopLevel)
            return false;
        if (std::find(m_held.begin(), m_held.end(), watched) == m_held.end())
            m_held.emplace_back(watched);
        return true;
    }

private:
    const int m_loopLevel;
    std::vector<QPointer<QObject>> m_held;
};

// The events by which the user acts: keys and the shortcuts they carry, mouse buttons and moves (a
// press on a menu title, a click on a row, a drag across rows), the wheel, context menus, drags from
// elsewhere, touch, tablets and input methods. A close is not among them: the window defers it.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
        return true;
    default:
        return false;
    }
}

// While it lives, user input is consumed as it arrives and goes no further, so that it neither acts now
// nor waits in the window system's queue to act later (which is what an event loop told to exclude user
// input does with it). Input to a modal window, a message the work shows, goes on: that window blocks
// every other one itself.
class RefusedInput : public QObject
{
public:
    RefusedInput() { QCoreApplication::instance()->installEventFilter(this); }
    ~RefusedInput() override { QCoreApplication::instance()->removeEventFilter(this); }
    RefusedInput(const RefusedInput &) = delete;
    RefusedInput &operator=(const RefusedInput &) = delete;

protected:
    bool eventFilter(QObject * /*watched*/, QEvent *event) override
    {
        return isUserInput(event->type()) && !QGuiApplication::modalWindow();
    }
};

std::unique_ptr<RefusedInput> s_refusedInput;

void scheduleIdleWork()
{
    if (s_idleScheduled || !QCoreApplication::instance())
        return;
    s_idleScheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), runIdleWork);
}

void runIdleWork()
{
    s_idleScheduled = false;
    // An operation started from the event loop before this ran: wait for its end too.
    if (s_running)
        return;
    if (s_close) {
        s_idleWork.clear();
        std::exchange(s_close, nullptr)();
        return;
    }
    while (!s_idleWork.empty() && !s_running) {
        const std::function<void()> work = std::move(s_idleWork.front());
        s_idleWork.pop_front();
        work();
    }
}

} // namespace

Gate::Gate(Input input, std::function<void()> abort)
{
    if (s_running)
        return;
    s_running = true;
    s_abort = std::move(abort);
    m_claimed = true;
    if (input == Input::Excluded && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        s_refusedInput = std::make_unique<RefusedInput>();
    if (changed)
        changed();
}

Gate::~Gate()
{
    if (!m_claimed)
        return;
    s_running = false;
    s_abort = nullptr;
    s_refusedInput.reset();
    if (changed)
        changed();
    if (s_close || !s_idleWork.empty())
        scheduleIdleWork();
}

bool running()
{
    return s_running;
}

void letEventsRun()
{
    if (!QCoreApplication::instance() || !s_lastRepaint.isValid() || s_lastRepaint.hasExpired(kRepaintMs)) {
        s_lastRepaint.start();
        QCoreApplication::processEvents();
        return;
    }
    const HeldRepaints held;
    QCoreApplication::processEvents();
}

void wait(int ms, const std::function<bool()> &stop)
{
    if (ms < 0) {
        letEventsRun();
        return;
    }
    if (stop && stop())
        return;
    QEventLoop loop;
    QTimer done;
    done.setSingleShot(true);
    done.setTimerType(Qt::PreciseTimer);
    QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    if (stop) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, &stop] {
            if (stop())
                loop.quit();
        });
        poll.start(kPollMs);
    }
    done.start(ms);
    loop.exec();
}

bool deferClose(std::function<void()> close)
{
    if (!s_running)
        return false;
    const bool first = !s_close;
    s_close = std::move(close);
    if (first && s_abort)
        s_abort();
    return true;
}

bool closePending()
{
    return static_cast<bool>(s_close);
}

void whenIdle(std::function<void()> work)
{
    s_idleWork.push_back(std::move(work));
    if (!s_running)
        scheduleIdleWork();
}

} // namespace LongOperation
