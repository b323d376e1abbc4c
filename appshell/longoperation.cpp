#include "appshell/longoperation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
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
Input s_input = Input::Allowed;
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
    s_input = input;
    s_abort = std::move(abort);
    m_claimed = true;
    if (changed)
        changed();
}

Gate::~Gate()
{
    if (!m_claimed)
        return;
    s_running = false;
    s_input = Input::Allowed;
    s_abort = nullptr;
    if (changed)
        changed();
    if (s_close || !s_idleWork.empty())
        scheduleIdleWork();
}

bool running()
{
    return s_running;
}

QEventLoop::ProcessEventsFlags eventFlags()
{
    return s_running && s_input == Input::Excluded ? QEventLoop::ExcludeUserInputEvents
                                                   : QEventLoop::AllEvents;
}

void letEventsRun()
{
    if (!QCoreApplication::instance() || !s_lastRepaint.isValid() || s_lastRepaint.hasExpired(kRepaintMs)) {
        s_lastRepaint.start();
        QCoreApplication::processEvents(eventFlags());
        return;
    }
    const HeldRepaints held;
    QCoreApplication::processEvents(eventFlags());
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
    loop.exec(eventFlags());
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
