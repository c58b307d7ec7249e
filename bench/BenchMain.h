#pragma once

// The part every benchmark's main shares once it has made its application object: Google
// Benchmark reads its own options, refuses others and runs what the command line selects.

#include <benchmark/benchmark.h>

// False when the command line holds an option Google Benchmark does not know (it has said so).
inline bool RunBenchmarks(int &argc, char **argv)
{
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return true;
}
