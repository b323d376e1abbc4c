#pragma once
// LongOperation: the one gate of the work that lets events run (an export or a drag being prepared, a
// drop's import, the audit, a transfer, a console command, a sender). While one runs, nothing that
// changes or replaces the image or uses the port starts, and a close or quit aborts it first.

#include <functional>

namespace LongOperation
{

// Whether user input acts while the operation runs: only when its window offers Abort or Cancel.
// Otherwise every piece of input that arrives meanwhile is consumed and refused at once, never held
// back to act after the operation; a modal message that the work shows still takes its own input.
enum class Input { Allowed, Excluded };

// Held for the whole of one operation. The first claim gets the gate; a claim while another operation
// runs is refused (claimed() is false) and its command must do nothing. The gate's state is module
// state, so it outlives any window that is closed meanwhile.
class Gate
{
public:
    // abort: what the operation's own Abort or Cancel does; a close or quit during it calls that.
    explicit Gate(Input input, std::function<void()> abort = {});
    ~Gate();
    Gate(const Gate &) = delete;
    Gate &operator=(const Gate &) = delete;

    bool claimed() const { return m_claimed; }

private:
    bool m_claimed = false;
};

// An operation holds the gate.
bool running();
// Lets pending events run; user input among them is refused as the running operation asks.
void letEventsRun();
// Lets events run for ms milliseconds (only what is pending for a negative ms), user input refused as
// the running operation asks; ends early once stop answers true, which is asked every few milliseconds.
void wait(int ms, const std::function<bool()> &stop = {});

// A close or quit asked for while an operation runs: the operation is aborted as its Abort does, and
// close runs from the event loop once the operation has ended. False when no operation runs: the
// caller closes now.
bool deferClose(std::function<void()> close);
// A close is waiting for the running operation to end; every wait then ends at once.
bool closePending();
// Runs work from the event loop once no operation runs (soon, when none runs now). Work left
// behind a pending close is dropped, as the program is ending.
void whenIdle(std::function<void()> work);

// Called whenever an operation starts or ends (the application's menu enabling pass).
extern std::function<void()> changed;

} // namespace LongOperation
