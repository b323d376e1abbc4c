/*
 * Sets Qt up before the benchmark library reads the command line, then runs the benchmarks inside
 * a block, so the application and the temporary preferences folder are destroyed before Shutdown.
 */
#include "bench/qtbench.h"

#include "appshell/preferences.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace QtBench
{

int run(int argc, char **argv, const std::function<void()> &tearDown)
{
    // A platform set from outside is kept; only an unset or empty variable falls back to
    // offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        QApplication application(argc, argv);
        QTemporaryDir preferences;
        XMLPreferences::setPrefFolder(preferences.path());
        XMLPreferences::InitPrefFile(XMLPreferences::kPrefFileName);
        benchmark::RunSpecifiedBenchmarks();
        if (tearDown)
            tearDown();
        XMLPreferences::setPrefFolder(QString());
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace QtBench
