// Module7: the trace sink and the hex dump writer.
#include "appshell/latin1text.h"
#include "engine/ascii.h"
#include "seriallink/frmtrace.h"
#include "seriallink/link.h"
#include "seriallink/linkstate.h"
#include "seriallink/protocol/tracefmt.h"
#include "seriallink/seriallink.h"

#include <QDate>
#include <QLocale>
#include <QTime>

namespace
{

void reportTraceFile(const QFile &file)
{
    SerialLink::current().showMessage(
        "Cannot write trace file " + file.fileName() + " (" + file.errorString() + ")", "Tavisk");
}

} // namespace

namespace Module7
{

void ShowData(const std::string &text)
{
    if (!Module1::gTraceWindow)
        return;
    const QLocale locale;
    const QString stamp = locale.toString(QDate::currentDate(), QLocale::ShortFormat) + " " +
                          locale.toString(QTime::currentTime(), QLocale::LongFormat) + " ";
    // Traced text is the line's bytes; the stamp is plain text of the platform.
    const std::string line = Ascii::withLfAfterCr(stamp.toStdString() + text);
    if (Module1::frmTr)
        Module1::frmTr->trimPane();
    DoEvents(-1);
    // The window may have closed while events ran; its close also closed the file.
    if (!Module1::gTraceWindow)
        return;
    if (Module1::frmTr)
        Module1::frmTr->appendToPane(Latin1Text::shown(line));
    if (Module1::gTraceFileOpen && Module1::gTraceFile) {
        QFile &file = *Module1::gTraceFile;
        const std::string records = traceLogRecords(line);
        // Written through at once, so a crash loses nothing already traced. A flush that takes only
        // part of the bytes fails without a reason; the next one meets the failure and says why.
        if (file.write(records.data(), static_cast<qint64>(records.size())) !=
                static_cast<qint64>(records.size()) ||
            (!file.flush() && !file.flush())) {
            // Said once: tracing to the file stops, the window goes on.
            const std::unique_ptr<QFile> failed = std::move(Module1::gTraceFile);
            Module1::gTraceFileOpen = false;
            reportTraceFile(*failed);
        }
    }
}

void closeTraceFile()
{
    Module1::gTraceFileOpen = false;
    const std::unique_ptr<QFile> file = std::move(Module1::gTraceFile);
    if (!file)
        return;
    file->close();
    if (file->error() != QFileDevice::NoError)
        reportTraceFile(*file);
}

void DumpHex(const std::string &text, bool isTX)
{
    for (const std::string &line : hexDumpLines(text, isTX)) {
        if (Module1::gTraceWindow)
            ShowData(line);
    }
}

} // namespace Module7
