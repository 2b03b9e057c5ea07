#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace zuvo::bench {

/// Runs the registered benchmarks inside a Qt application, which the asynchronous code they
/// measure needs for its event loop; gives the program's exit code.
inline int runWithQt(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zuvo::bench
