#pragma once
// Module1 (serial link share): the receive ring, the port's state, the abort flag and the trace file.
// The ring's indices and the trace flags are the engine's (engine/image.h), since Module1::Init resets them.

#include "engine/image.h"

#include <QFile>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>

class frmTrace;

namespace Module1
{

inline constexpr int32_t kRXBuffSize = 32768;

// The receive ring: one received byte value per entry.
extern std::array<int32_t, kRXBuffSize> RXBuff;
// The current wait's time has run out.
extern bool RXTimeout;
// Index of the serial port in the machine's list of ports.
extern int32_t gSerialPort;
// The link holds the serial port open (its own record; the port is never asked).
extern bool gSerialPortOpen;
// The user asked to abort the running serial operation.
extern bool TXAbort;
// The trace window created last; null once it has closed.
extern QPointer<frmTrace> frmTr;
// The open trace file (while gTraceFileOpen).
extern std::unique_ptr<QFile> gTraceFile;

} // namespace Module1
