// Console output of Google Benchmark, followed by one line per pair of benchmarks "<name>/<ours>" and
// "<name>/<reference>": the ratio of their CPU times per iteration against a goal.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchratio {

struct Pair {
    std::string name;      // the part before the slash
    std::string ours;      // e.g. "codec"
    std::string reference; // e.g. "openssl"
    double goal;           // ours / reference at most
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                times_[r.benchmark_name()] = r.GetAdjustedCPUTime(); // CPU time: steadier on a busy machine
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Pair& p : pairs_) {
            const auto a = times_.find(p.name + "/" + p.ours);
            const auto b = times_.find(p.name + "/" + p.reference);
            if (a == times_.end() || b == times_.end() || b->second <= 0) {
                continue;
            }
            const double ratio = a->second / b->second;
            std::printf("ratio %-40s %s/%s = %.3fx (goal <= %.2fx) %s\n", p.name.c_str(), p.ours.c_str(),
                        p.reference.c_str(), ratio, p.goal, ratio <= p.goal ? "ok" : "OVER");
        }
        std::fflush(stdout);
    }

private:
    std::vector<Pair> pairs_;
    std::map<std::string, double> times_;
};

// Runs the registered benchmarks with the ratio lines after them.
inline int runWithRatios(int argc, char** argv, std::vector<Pair> pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace benchratio
