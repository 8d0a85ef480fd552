// Start-up, one process per sample. In every round bench_app launches, each
// afresh in a temporary directory and on its own platform (offscreen unless
// it was started with another): the floor (an empty QWidget shown), the
// program over the full catalogue, the baseline program over it when one is
// given (--baseline-probe), the program over the empty catalogue and over a
// window's worth of records (the first 20 of the full one). Taking turns, all
// meet the same changes of load on the machine. The lines give medians.

#include "bench_app_shared.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

#ifndef MIRELDA_PROBE_PATH
// Without a path set at build time the path is empty, so builtOrBeside looks for the probe beside
// the running bench_app instead.
#define MIRELDA_PROBE_PATH ""
#endif
#ifndef MIRELDA_FLOOR_PATH
#define MIRELDA_FLOOR_PATH ""
#endif

namespace BenchApp {

// A function-local static, so the options that main takes out of the command line before the
// library starts are the same ones the start-up runs read later.
StartUpOptions& startUpOptions()
{
    static StartUpOptions options;
    return options;
}

namespace {

using Sample = std::map<std::string, double>;

// Returns the path fixed at build time when it names an existing file; otherwise it returns the
// named file in bench_app's own directory. For example, an empty path gives "<bench_app's
// dir>/mirelda_probe".
QString builtOrBeside(const char* built, const char* name)
{
    const QString path = QString::fromUtf8(built);
    if (!path.isEmpty() && QFile::exists(path))
        return path;
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1String(name);
}

// Writes the catalogue as Anime.ini into a fresh temporary directory, which becomes the child's
// working directory. The child runs on this process's own platform. It returns the first "PROBE "
// line as numbers by name, or nothing when the directory or file cannot be made, the child runs
// past 30 s, or no such line comes.
std::optional<Sample> runProbe(const QString& program, const QByteArray& catalogue)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !writeFile(dir.filePath(QStringLiteral("Anime.ini")), catalogue))
        return std::nullopt;
    QProcess probe;
    probe.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    // Taken just before start, so the reported times include creating the process. It is passed on
    // as MIRELDA_PROBE_T0 with three decimals.
    const double t0 = clockMs(CLOCK_MONOTONIC);
    env.insert(QStringLiteral("MIRELDA_PROBE_T0"), QString::number(t0, 'f', 3));
    probe.setProcessEnvironment(env);
    probe.start(program, {});
    if (!probe.waitForFinished(30000)) {
        // Killed and then waited for, so no child outlives a failed sample.
        probe.kill();
        probe.waitForFinished();
        return std::nullopt;
    }
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("PROBE "))
            continue;
        Sample s;
        // Splits the text after the six-character prefix at spaces. For example, "PROBE app=12.5
        // shown=340" gives {app: 12.5, shown: 340}. A pair with no '=' or with '=' first is
        // skipped.
        for (const QByteArray& pair : line.mid(6).split(' ')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq > 0)
                s[pair.left(eq).toStdString()] = pair.mid(eq + 1).toDouble();
        }
        return s;
    }
    return std::nullopt;
}

enum class Kind { Floor, Full, Baseline, Empty, Window };
// The order in which each round launches the kinds, so every kind meets the machine's load at
// about the same time.
constexpr Kind Kinds[] = {Kind::Floor, Kind::Full, Kind::Baseline, Kind::Empty, Kind::Window};

// The suffix of the benchmark's name and of every results() key for that kind.
const char* tag(Kind k)
{
    switch (k) {
    case Kind::Floor:
        return "floor";
    case Kind::Full:
        return "full";
    case Kind::Baseline:
        return "baseline";
    case Kind::Empty:
        return "empty";
    case Kind::Window:
        return "window";
    }
    return "";
}

// A window's worth of records: the main list shows 16 rows at a time. Against
// it, what the full catalogue costs is what grows with the records; against
// the empty one, also what showing any record at all costs.
constexpr int WindowRecords = 20;

// The generated catalogue, or the file given with --startup-catalogue.
QByteArray startUpFullBytes()
{
    // An empty result, whether from an unreadable file or an empty one, makes startRuns give up
    // before any launch.
    const QString path = startUpOptions().catalogue;
    if (path.isEmpty())
        return fullBytes();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return {};
    }
    return file.readAll();
}

// Samples per kind, one for each counted round; ok is set only after every launch of every round
// has reported.
struct StartRuns
{
    std::map<Kind, std::vector<Sample>> samples;
    bool ok = false;
};

const StartRuns& startRuns()
{
    // Built on the first call from any BM_StartUp, so all rounds run then, once; the other
    // start-up benchmarks read the same samples.
    static const StartRuns runs = [] {
        StartRuns r;
        const QString program = builtOrBeside(MIRELDA_PROBE_PATH, "mirelda_probe");
        const QString floor = builtOrBeside(MIRELDA_FLOOR_PATH, "mirelda_floor");
        const QString baseline = startUpOptions().baselineProbe;
        const QByteArray empty = BenchData::emptyCatalogueBytes();
        const QByteArray window = BenchData::fullCatalogueBytes(WindowRecords);
        const QByteArray full = startUpFullBytes();
        if (full.isEmpty())
            return r;
        auto launch = [&](Kind k) {
            switch (k) {
            case Kind::Floor:
                return runProbe(floor, empty);
            case Kind::Full:
                return runProbe(program, full);
            case Kind::Baseline:
                return runProbe(baseline, full);
            case Kind::Empty:
                return runProbe(program, empty);
            case Kind::Window:
                return runProbe(program, window);
            }
            return std::optional<Sample>();
        };
        // Round 0 only warms the disk cache and the font cache.
        for (int round = 0; round <= startUpOptions().rounds; ++round) {
            for (Kind k : Kinds) {
                // With no --baseline-probe, Baseline gets no entry in samples, and BM_StartUp
                // reports it as not run.
                if (k == Kind::Baseline && baseline.isEmpty())
                    continue;
                const auto s = launch(k);
                // One failed launch ends all runs with ok false, so no benchmark uses the partial
                // samples.
                if (!s)
                    return r;
                // Round 0 launches everything but keeps nothing. With rounds = 15 there are 16
                // rounds and 15 samples per kind.
                if (round > 0)
                    r.samples[k].push_back(*s);
            }
        }
        r.ok = true;
        return r;
    }();
    return runs;
}

bool has(const Sample& s, const std::string& key)
{
    // The probe reports -1 for a step it never reached, so negative values count as absent.
    return s.count(key) && s.at(key) >= 0;
}

// Gives the median of `key`, or of `key` minus `from` within each sample, skipping samples that
// lack either. For example, shown 340 and tick 210 give 130. When no sample qualifies, median
// gives -1.
double sampleMedian(Kind k, const std::string& key, const std::string& from = std::string())
{
    std::vector<double> v;
    for (const Sample& s : startRuns().samples.at(k))
        if (has(s, key) && (from.empty() || has(s, from)))
            v.push_back(s.at(key) - (from.empty() ? 0.0 : s.at(from)));
    return median(v);
}

// The median of each round's ratio: within a round the load is alike.
template <typename F> double roundMedian(Kind k, F ratio)
{
    std::vector<double> v;
    const auto& floors = startRuns().samples.at(Kind::Floor);
    const auto& mine = startRuns().samples.at(k);
    // The i-th sample of every kind comes from the same round, because a failed launch stops all
    // rounds. Negative ratios mean a figure was missing and are dropped.
    for (size_t i = 0; i < mine.size() && i < floors.size(); ++i)
        if (const double x = ratio(mine[i], floors[i]); x >= 0)
            v.push_back(x);
    return median(v);
}

// For example, the splash on screen at 230 ms against the floor's window at 200 ms gives 1.15.
double splashRatio(const Sample& s, const Sample& floor)
{
    if (!has(s, "splash_on_screen") || !has(floor, "window"))
        return -1;
    return s.at("splash_on_screen") / floor.at("window");
}

// The main window is allowed 100 ms beyond the floor. For example, shown at 345 ms with the floor
// at 200 ms gives 345 / 300 = 1.15.
double mainRatio(const Sample& s, const Sample& floor)
{
    if (!has(s, "shown") || !has(floor, "window"))
        return -1;
    return s.at("shown") / (floor.at("window") + 100.0);
}

// Makes one iteration whose manual time is the median time to the end mark, so the table's time
// column shows that median. The counters and the results() entries feed the summary.
void BM_StartUp(benchmark::State& st, Kind which)
{
    const StartRuns& runs = startRuns();
    if (!runs.ok) {
        st.SkipWithError("a start-up probe did not report");
        return;
    }
    if (!runs.samples.count(which)) {
        st.SkipWithError("not run (no --baseline-probe)");
        return;
    }
    const std::string t = tag(which);
    // The floor never reports "shown"; its last mark is "window".
    const std::string end = which == Kind::Floor ? "window" : "shown";
    const double shown = sampleMedian(which, end);
    for (auto _ : st)
        st.SetIterationTime(shown / 1e3);
    st.counters["samples"] = double(runs.samples.at(which).size());
    results()["start_shown_" + t] = shown;
    // The floor gives only its end time, which the goals use as the denominator.
    if (which == Kind::Floor)
        return;
    // The probe reports kB; dividing by 1024 gives MiB.
    const double peak = sampleMedian(which, "peak_all_kb") / 1024;
    const double anon = sampleMedian(which, "anon_all_kb") / 1024;
    const double rss = sampleMedian(which, "rss_all_kb") / 1024;
    st.counters["splash_ms"] = sampleMedian(which, "splash_on_screen");
    st.counters["tick_ms"] = sampleMedian(which, "tick");
    st.counters["tick_to_shown_ms"] = sampleMedian(which, "shown", "tick");
    st.counters["cpu_to_shown_ms"] = sampleMedian(which, "cpu_shown");
    st.counters["cpu_tick_to_shown_ms"] = sampleMedian(which, "cpu_shown", "cpu_tick");
    st.counters["rows"] = sampleMedian(which, "rows");
    st.counters["peak_shown_MiB"] = sampleMedian(which, "peak_shown_kb") / 1024;
    st.counters["peak_MiB"] = peak;
    st.counters["first_acom5_ms"] = sampleMedian(which, "first_all_ms");
    results()["start_splash_" + t] = sampleMedian(which, "splash_on_screen");
    results()["start_tick_to_shown_" + t] = sampleMedian(which, "shown", "tick");
    results()["start_tick_to_shown_cpu_" + t] = sampleMedian(which, "cpu_shown", "cpu_tick");
    results()["peak_MiB_" + t] = peak;
    results()["rss_MiB_" + t] = rss;
    results()["anon_MiB_" + t] = anon;
    // The probe's "first_all_ms" and "cpu_first_all" become, for example, "first_all_full" and
    // "first_all_cpu_full", as printStartUpSummary reads them.
    for (const char* first : {"first_all", "first_editor", "first_stats"}) {
        results()[std::string(first) + '_' + t] = sampleMedian(which, std::string(first) + "_ms");
        results()[std::string(first) + "_cpu_" + t] =
            sampleMedian(which, std::string("cpu_") + first);
    }
    // Kept beside the ratio of medians, since within one round the load is alike for the program
    // and the floor.
    results()["goal1_round_" + t] = roundMedian(which, splashRatio);
    results()["goal2_round_" + t] = roundMedian(which, mainRatio);
}

void registerStartUp()
{
    for (Kind k : Kinds) {
        benchmark::RegisterBenchmark((std::string("BM_StartUp/") + tag(k)).c_str(),
                                     [k](benchmark::State& st) { BM_StartUp(st, k); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// Registers the start-up benchmarks during static initialisation, before main calls
// benchmark::Initialize, so filters and listing see them.
const bool g_registered = (registerStartUp(), true);

// The marks of the probe in the order this build reaches them.
const char* const Marks[] = {
    "loaded",           "app",   "translations", "fonts", "splash_built", "splash_paint",
    "splash_on_screen", "form3", "form2",        "form1", "skin",         "tick",
    "main_show",        "paint", "shown"};

// Sorts the marks by their median in the full runs, so the lines follow when they happened; a mark
// never reached has median -1 and comes first. The baseline column gives its own medians for the
// same marks.
void printTimeline(bool baseline)
{
    std::vector<std::pair<double, const char*>> order;
    for (const char* m : Marks)
        order.emplace_back(sampleMedian(Kind::Full, m), m);
    std::sort(order.begin(), order.end());
    std::printf("  timeline of the full catalogue, ms since launch (the floor's: loaded %.1f, "
                "app %.1f, painted %.1f, window %.1f):\n",
                sampleMedian(Kind::Floor, "loaded"), sampleMedian(Kind::Floor, "app"),
                sampleMedian(Kind::Floor, "paint"), sampleMedian(Kind::Floor, "window"));
    std::printf("    %-18s %9s%s\n", "", "this", baseline ? "  baseline" : "");
    for (const auto& [at, m] : order) {
        std::printf("    %-18s %9.1f", m, at);
        if (baseline)
            std::printf("  %8.1f", sampleMedian(Kind::Baseline, m));
        std::printf("\n");
    }
}

} // namespace

// Prints nothing unless both the full and the floor benchmarks ran, for example when a filter left
// them out. Every ratio divides by the floor's median window time.
void printStartUpSummary()
{
    const auto& r = results();
    if (!r.count("start_shown_full") || !r.count("start_shown_floor"))
        return;
    const bool baseline = r.count("start_shown_baseline") != 0;
    const double floor = r.at("start_shown_floor");
    if (!startUpOptions().catalogue.isEmpty())
        std::printf("\nThe full runs start over %s.", qPrintable(startUpOptions().catalogue));
    std::printf("\nStart-up, medians of %d rounds (floor, full%s, empty, %d records):\n",
                startUpOptions().rounds, baseline ? ", baseline" : "", WindowRecords);
    for (const char* t : {"full", "baseline"}) {
        const std::string k = t;
        // Baseline is skipped when it was not run; full always passes here.
        if (!r.count("start_shown_" + k))
            continue;
        // Shows the ratio of the medians and, in parentheses, the median of the per-round ratios.
        std::printf("  %-8s goal 1, splash on screen / floor's window: %6.1f / %6.1f ms = %.2fx"
                    " (rounds' median %.2fx; goal <= 1.15x)\n",
                    t, r.at("start_splash_" + k), floor, r.at("start_splash_" + k) / floor,
                    r.at("goal1_round_" + k));
        std::printf("  %-8s goal 2, main window shown / (floor + 100 ms): %6.1f / %6.1f ms = %.2fx"
                    " (rounds' median %.2fx; goal <= 1.15x)\n",
                    t, r.at("start_shown_" + k), floor + 100,
                    r.at("start_shown_" + k) / (floor + 100), r.at("goal2_round_" + k));
        std::printf("  %-8s splash tick to main window shown: %6.1f ms (CPU %.1f)\n", t,
                    r.at("start_tick_to_shown_" + k), r.at("start_tick_to_shown_cpu_" + k));
        const char* firsts[][2] = {{"first_all", "first view of all records"},
                                   {"first_editor", "first editor opening"},
                                   {"first_stats", "first statistics window"}};
        for (const auto& f : firsts) {
            const double wall = r.at(std::string(f[0]) + '_' + k);
            std::printf("  %-8s %-31s %6.2f ms (CPU %.2f) = %.2fx of a 60 Hz frame\n", t, f[1],
                        wall, r.at(std::string(f[0]) + "_cpu_" + k), wall / FrameMs);
        }
    }
    // For example, full 400 ms over empty 320 ms prints 1.25x.
    if (r.count("start_shown_empty")) {
        std::printf("  start-up to the main window, full/empty:        %7.1f / %7.1f ms = %.2fx\n",
                    r.at("start_shown_full"), r.at("start_shown_empty"),
                    r.at("start_shown_full") / r.at("start_shown_empty"));
        std::printf("  peak resident memory, full/empty:               %7.1f / %7.1f MiB = %.2fx\n",
                    r.at("peak_MiB_full"), r.at("peak_MiB_empty"),
                    r.at("peak_MiB_full") / r.at("peak_MiB_empty"));
    }
    // The 20-record runs separate what grows with the number of records from the cost of showing
    // any record at all.
    if (r.count("start_shown_window")) {
        std::printf("  start-up, full/%d records:                      %7.1f / %7.1f ms = %.2fx\n",
                    WindowRecords, r.at("start_shown_full"), r.at("start_shown_window"),
                    r.at("start_shown_full") / r.at("start_shown_window"));
        std::printf("  peak resident memory, full/%d records:          %7.1f / %7.1f MiB = %.2fx\n",
                    WindowRecords, r.at("peak_MiB_full"), r.at("peak_MiB_window"),
                    r.at("peak_MiB_full") / r.at("peak_MiB_window"));
        std::printf("  of it anonymous, full/%d records:               %7.1f / %7.1f MiB = %.2fx\n",
                    WindowRecords, r.at("anon_MiB_full"), r.at("anon_MiB_window"),
                    r.at("anon_MiB_full") / r.at("anon_MiB_window"));
    }
    printTimeline(baseline);
}

} // namespace BenchApp
