// The recovery file at 5000 records: one whole write, and how long the GUI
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

namespace {

using Clock = std::chrono::steady_clock;

// Baseline: what a save pays to turn the table into bytes.
void BM_Serialise(benchmark::State& st)
{
    auto s = fullCatalogue();
    for (auto _ : st)
        benchmark::DoNotOptimize(Catalogue::serialiseCatalogue(*s, QDate(2026, 12, 13)));
}
BENCHMARK(BM_Serialise)->Unit(benchmark::kMillisecond);

// One recovery write from start to end: copy, serialise, QSaveFile.
void BM_RecoveryWrite(benchmark::State& st)
{
    QTemporaryDir dir;
    auto s = fullCatalogue();
    s->DataDir = dir.path();
    RecoveryKeeper keeper(*s);
    keeper.keepChanges();
    for (auto _ : st) {
        s->Changes += 1;
        keeper.finishNow();
        keeper.keepChanges();
    }
}
BENCHMARK(BM_RecoveryWrite)->Unit(benchmark::kMillisecond);

// The part of a write the GUI thread runs (the timer's check: the copy of the
// table and the hand-over to the thread), timed alone; "longest" is the
// worst of all iterations.
void BM_RecoveryGuiThread(benchmark::State& st)
{
    QTemporaryDir dir;
    auto s = fullCatalogue();
    s->DataDir = dir.path();
    RecoveryKeeper keeper(*s);
    keeper.keepChanges();
    double longest = 0;
    int writes = 0;
    for (auto _ : st) {
        s->Changes += 1;
        const auto t0 = Clock::now();
        keeper.check();
        const std::chrono::duration<double> took = Clock::now() - t0;
        st.SetIterationTime(took.count());
        longest = std::max(longest, took.count() * 1000);
        ++writes;
        while (keeper.writes() < writes) {
            QThread::msleep(1);
            keeper.check();
        }
    }
    st.counters["longest_ms"] = longest;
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
