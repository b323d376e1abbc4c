#pragma once
// The main of a benchmark that needs Qt: one QApplication on the offscreen platform for the whole
// run, preferences kept in a temporary folder, and everything the benchmarks built ended before the
// application is, so the program exits cleanly and leaves no file behind.

#include <functional>

namespace QtBench
{
// Runs the benchmarks the command line asks for; tearDown then ends what they built (windows,
// temporary files) while the application still stands. Returns main's exit code.
int run(int argc, char **argv, const std::function<void()> &tearDown);
} // namespace QtBench
