// Console output of Google Benchmark, followed by one line per pair of benchmarks "<name>/<ours>" and
// "<name>/<reference>": the ratio of their CPU times per iteration against a goal. With repetitions the
// ratio is of the medians, with the ratio of the fastest runs beside it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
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
            // CPU time: steadier on a busy machine.
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred) {
                times_[r.benchmark_name()].push_back(r.GetAdjustedCPUTime());
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Pair& p : pairs_) {
            const auto a = times_.find(p.name + "/" + p.ours);
            const auto b = times_.find(p.name + "/" + p.reference);
            if (a == times_.end() || b == times_.end()) {
                continue;
            }
            const double ratio = median(a->second) / median(b->second);
            std::printf("ratio %-40s %s/%s = %.3fx (goal <= %.2fx) %s", p.name.c_str(), p.ours.c_str(),
                        p.reference.c_str(), ratio, p.goal, ratio <= p.goal ? "ok" : "OVER");
            if (a->second.size() > 1 || b->second.size() > 1) {
                const double fastest = *std::min_element(a->second.begin(), a->second.end()) /
                                       *std::min_element(b->second.begin(), b->second.end());
                std::printf("  [medians of %zu/%zu runs; fastest runs %.3fx]", a->second.size(),
                            b->second.size(), fastest);
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::vector<Pair> pairs_;
    std::map<std::string, std::vector<double>> times_;
};

// Runs the registered benchmarks with the ratio lines after them. `defaults` are flags put before the
// command line's, so the command line overrides them.
inline int runWithRatios(int argc, char** argv, std::vector<Pair> pairs,
                         std::vector<std::string> defaults = {}) {
    std::vector<char*> args{argv[0]};
    for (std::string& d : defaults) {
        args.push_back(d.data());
    }
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    RatioReporter reporter(std::move(pairs));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace benchratio
