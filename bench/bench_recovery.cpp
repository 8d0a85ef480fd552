// The recovery file at 5000 records (the whole-program bench catalogue,
// about 5 MB): one whole write, and how long the GUI
// thread waits for it (the copy of the table; the rest runs on a thread).

#include "bench_data.h"
#include "catalogue_codec.h"
#include "recovery.h"
#include "recovery_file.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of this thread, in ms: on a busy machine the wall time of a short
// call is mostly waiting for a core.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Baseline: what a save pays to turn the table into bytes.
void BM_Serialise(benchmark::State& st)
{
    auto s = BenchData::fullCatalogue();
    for (auto _ : st)
        benchmark::DoNotOptimize(Catalogue::serialiseCatalogue(*s, QDate(2026, 12, 13)));
}
BENCHMARK(BM_Serialise)->Unit(benchmark::kMillisecond);

// One recovery write from start to end: copy, serialise, QSaveFile, the
// folder's sync.
void BM_RecoveryWrite(benchmark::State& st)
{
    QTemporaryDir dir;
    auto s = BenchData::fullCatalogue();
    s->DataDir = dir.path();
    RecoveryKeeper keeper(*s);
    keeper.keepChanges();
    for (auto _ : st) {
        s->Changes += 1;
        keeper.writeNow();
    }
}
BENCHMARK(BM_RecoveryWrite)->Unit(benchmark::kMillisecond);

// The part of a write the GUI thread runs (the timer's check: the copy of the
// table and the hand-over to the thread), timed alone; "longest" is the
// worst of all iterations.
void BM_RecoveryGuiThread(benchmark::State& st)
{
    QTemporaryDir dir;
    auto s = BenchData::fullCatalogue();
    s->DataDir = dir.path();
    RecoveryKeeper keeper(*s);
    keeper.keepChanges();
    double longest = 0;
    double longestCpu = 0;
    int writes = 0;
    for (auto _ : st) {
        s->Changes += 1;
        const double cpu0 = ThreadCpuMs();
        const auto t0 = Clock::now();
        keeper.check();
        const std::chrono::duration<double> took = Clock::now() - t0;
        longestCpu = std::max(longestCpu, ThreadCpuMs() - cpu0);
        st.SetIterationTime(took.count());
        longest = std::max(longest, took.count() * 1000);
        ++writes;
        while (keeper.writes() < writes) {
            QThread::msleep(1);
            keeper.check();
        }
    }
    st.counters["longest_ms"] = longest;
    st.counters["longest_cpu_ms"] = longestCpu;
}
BENCHMARK(BM_RecoveryGuiThread)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
