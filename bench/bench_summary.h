// The main of a benchmark program with a summary line: the benchmarks run with the console
// reporter, each finished run (with iterations and without error) is handed to `note` to keep its
// figures, the median of repetitions last, and `summary` prints the line afterwards.
#pragma once
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

using BenchRun = benchmark::BenchmarkReporter::Run;

inline int BenchMainWithSummary(int argc, char** argv, const std::function<void(const BenchRun&)>& note,
                                const std::function<void()>& summary) {
    class Reporter : public benchmark::ConsoleReporter {
    public:
        explicit Reporter(const std::function<void(const BenchRun&)>& fn) : m_note(fn) {}
        // With repetitions the median row stands for the benchmark (noted under the benchmark's
        // own name); the mean, the deviation and the other rows are not times of a run.
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& run : runs) {
                if (run.iterations <= 0 || run.error_occurred) continue;
                if (run.run_type == Run::RT_Iteration) {
                    m_note(run);
                } else if (run.aggregate_name == "median") {
                    Run median = run;
                    median.run_type = Run::RT_Iteration;
                    m_note(median);
                }
            }
            ConsoleReporter::ReportRuns(runs);
        }

    private:
        const std::function<void(const BenchRun&)>& m_note;
    };
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter(note);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    summary();
    return 0;
}
