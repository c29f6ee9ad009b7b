// The cost of one settings flush: serialise the document, build the password, encipher, hand to the host.
// The game flushes after every move, so this is paid once per turn. Goal: <= 50 us, with a host keeping the
// text in memory and with the desktop host storing it on the data directory's disk (there also <= 200 us at
// worst of 1,000: the game thread only hands the text to the host's writer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Codec.h"
#include "DesktopHost.h"
#include "MemoryHost.h"
#include "ServicesLog.h"
#include "VantorUserDefault_android.h"

namespace {

// Every key the game keeps, with a saved game in progress.
void fillRealistic(VantorUserDefault_android& store) {
    store.setIntegerForKey("versionNumber", 1);
    store.setIntegerForKey("gold", 1250);
    store.setIntegerForKey("shuffleLeft", 30);
    store.setIntegerForKey("twoLeft", 10);
    store.setIntegerForKey("bombLeft", 10);
    store.setBoolForKey("soundOn", true);
    store.setBoolForKey("musicOn", true);
    store.setBoolForKey("newbee", false);
    store.setIntegerForKey("gameCount", 12);
    store.setBoolForKey("alreadyComment", false);
    for (const char* flag : {"alreadyHaveRobot", "first100", "firstBuyDazhao", "firstDazhao", "firstBall",
                             "firstAlienMerge", "firstLarge"}) {
        store.setBoolForKey(flag, true);
    }
    store.setIntegerForKey("bigGot", 3);
    store.setIntegerForKey("bigOnes", 5);
    store.setBoolForKey("g1_ingame", true);
    std::string board;
    for (int i = 0; i < 36; ++i) {
        board += std::to_string(i % 23) + ",";
    }
    board += ";" + board;
    store.setStringForKey("g1_board", board);
    for (const char* key : {"g1_score", "g1_hiscore", "g1_stepLeft", "g1_stepSpend", "g1_lastRobot",
                            "g1_dazhaoLeft", "g1_dazhaoPercent"}) {
        store.setIntegerForKey(key, 12345);
    }
    store.setBoolForKey("g1_dazhaoying", false);
}

void BM_SettingsFlush(benchmark::State& state) {
    services::setLogSink([](std::string_view) {});
    auto host = std::make_shared<support::MemoryHost>("3f2a9c1e5b7d4a608e1f2c3b4a5d6e7f");
    VantorUserDefault_android store(host);
    fillRealistic(store);
    int move = 0;
    for (auto _ : state) {
        // A turn's worth of changes, then the flush.
        store.setIntegerForKey("g1_stepLeft", ++move);
        store.flush();
        benchmark::DoNotOptimize(host->stored);
    }
    state.counters["document_bytes"] = static_cast<double>(store.documentText().size());
    services::setLogSink({});
}
BENCHMARK(BM_SettingsFlush)->Unit(benchmark::kMicrosecond);

// A scratch data directory beside the real one, so on its disk.
class ScratchDataDir {
public:
    ScratchDataDir() {
        const std::filesystem::path parent = desktop::DesktopHost::defaultDataDir().parent_path();
        desktop::ensureDataDirectory(parent);
        std::string pattern = (parent / "slidemerge-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~ScratchDataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;
    std::filesystem::path path;
};

struct DiskFlushFigures {
    double medianUs = 0;
    double worstUs = 0;
    int flushes = 0;
};
DiskFlushFigures diskFlush;

// The flush as the game thread sees it with the real desktop host: what it pays before it goes on.
void BM_DesktopHostFlush(benchmark::State& state) {
    services::setLogSink([](std::string_view) {});
    ScratchDataDir dir;
    if (dir.path.empty()) {
        state.SkipWithError("cannot make a scratch data directory");
        return;
    }
    auto host = std::make_shared<desktop::DesktopHost>(dir.path, "en");
    std::vector<double> us;
    {
        VantorUserDefault_android store(host);
        fillRealistic(store);
        store.flush(); // the launch's first flush starts the writer
        host->waitForWrites();
        int move = 0;
        for (auto _ : state) {
            store.setIntegerForKey("g1_stepLeft", ++move);
            const auto start = std::chrono::steady_clock::now();
            store.flush();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
            us.push_back(took.count() * 1e6);
        }
        host->waitForWrites();
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        diskFlush = {us[us.size() / 2], us.back(), static_cast<int>(us.size())};
        state.counters["median_us"] = diskFlush.medianUs;
        state.counters["worst_us"] = diskFlush.worstUs;
    }
    services::setLogSink({});
}
BENCHMARK(BM_DesktopHostFlush)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// For comparison: the same store written on the calling thread (write, fsync, rename, fsync of the
// directory), as the game thread paid it before the writer thread.
void BM_DesktopHostStoreOnCallingThread(benchmark::State& state) {
    services::setLogSink([](std::string_view) {});
    ScratchDataDir dir;
    if (dir.path.empty()) {
        state.SkipWithError("cannot make a scratch data directory");
        return;
    }
    desktop::DesktopHost host(dir.path, "en");
    const std::string text(1400, 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(host.writeSettings(text));
    }
    services::setLogSink({});
}
BENCHMARK(BM_DesktopHostStoreOnCallingThread)->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_Rc4Base64_32KB(benchmark::State& state) {
    const std::string text(32 * 1024, 'x');
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec::rc4_base64_encrypt("5d41402abc4b2a76b9719d911017c592id", text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Rc4Base64_32KB)->Unit(benchmark::kMicrosecond);

void BM_Rc4_32KB(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(32 * 1024, 'x');
    const std::string key = "5d41402abc4b2a76b9719d911017c592id";
    for (auto _ : state) {
        codec::rc4_key k;
        codec::prepare_key({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()}, k);
        codec::rc4(buffer, k);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_Rc4_32KB)->Unit(benchmark::kMicrosecond);

void BM_Base64Decode_32KB(benchmark::State& state) {
    const std::string text = codec::base64_encode(std::string(32 * 1024, 'x'));
    for (auto _ : state) {
        benchmark::DoNotOptimize(codec::base64_decode(text));
    }
}
BENCHMARK(BM_Base64Decode_32KB)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (diskFlush.flushes > 0) {
        std::printf(
            "goal  desktop host flush on the data directory's disk, game thread: median %.1f us (goal <= "
            "50 us) %s; worst of %d %.1f us (goal <= 200 us) %s\n",
            diskFlush.medianUs, diskFlush.medianUs <= 50 ? "ok" : "OVER", diskFlush.flushes,
            diskFlush.worstUs, diskFlush.worstUs <= 200 ? "ok" : "OVER");
    }
    return 0;
}
