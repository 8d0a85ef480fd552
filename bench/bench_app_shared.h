#pragma once

// What the two halves of bench_app share: the full catalogue, medians and the
// figures kept for the summary after the table.

#include "bench_data.h"
#include "probe_clock.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace BenchApp {

constexpr double FrameMs = 1000.0 / 60.0;

using ProbeClock::clockMs;

inline double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Medians by figure name, for the summary.
inline std::map<std::string, double>& results()
{
    static std::map<std::string, double> r;
    return r;
}

inline const QByteArray& fullBytes()
{
    static const QByteArray bytes = BenchData::fullCatalogueBytes();
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Start-up: the rounds of launches, the baseline program to set beside this
// one, and the summary of their figures.
struct StartUpOptions
{
    int rounds = 15;
    QString baselineProbe;
    // A catalogue file for the full runs instead of the generated one.
    QString catalogue;
};
StartUpOptions& startUpOptions();
void printStartUpSummary();

} // namespace BenchApp
