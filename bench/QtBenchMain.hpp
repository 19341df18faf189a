#pragma once
// The start of a benchmark program that needs a Qt application: the offscreen
// platform unless one is set, the application object, the benchmarks through
// the keeping reporter, and then the program's own ratios from what it measured.
//
//   int main(int argc, char** argv) {
//       return Bench::runQtBenchmarks<QApplication>(argc, argv, reportRatios);
//   }

#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <functional>

#include "BenchReporter.hpp"

namespace Bench {

template <class Application>
int runQtBenchmarks(int argc, char** argv, const std::function<void(const BenchReporter&)>& report) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (report) report(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
