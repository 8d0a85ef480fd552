#pragma once

// Clocks and memory figures of the start-up probes (the program's and the
// floor's), which bench_app launches afresh for every sample. Each probe
// prints one line, "PROBE name=value ...", with its times in milliseconds
// since the parent launched it.

#include <QByteArray>
#include <QFile>
#include <QList>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace ProbeClock {

inline double clockMs(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline double nowMs()
{
    return clockMs(CLOCK_MONOTONIC);
}

// The parent's monotonic clock when it launched us; without it, the kernel's
// start time of this process (10 ms grain, on the boot clock).
inline double launchMs()
{
    if (const char* t0 = std::getenv("MIRELDA_PROBE_T0"))
        return std::strtod(t0, nullptr);
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return nowMs();
    const QByteArray line = stat.readAll();
    // Field 22; the fields after the command name start at field 3.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return nowMs();
    const double startBoot = fields[19].toDouble() * 1e3 / double(sysconf(_SC_CLK_TCK));
    return nowMs() - (clockMs(CLOCK_BOOTTIME) - startBoot);
}

// Resident memory now, whole and in its anonymous and file-backed parts.
struct Resident
{
    long all = -1;
    long anon = -1;
    long file = -1;
};

inline Resident resident()
{
    Resident r;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    const auto kb = [](const QByteArray& line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
    };
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            r.all = kb(line);
        else if (line.startsWith("RssAnon:"))
            r.anon = kb(line);
        else if (line.startsWith("RssFile:"))
            r.file = kb(line);
    }
    return r;
}

struct Usage
{
    long peakKb = 0;
    Resident rss;
    double cpuMs = 0;
};

inline Usage usage()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    Usage u;
    u.peakKb = ru.ru_maxrss;
    u.rss = resident();
    u.cpuMs = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
              double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    return u;
}

// The figures of one launch in the order they are printed.
class Report
{
public:
    void add(const std::string& name, double value) { m_values.emplace_back(name, value); }
    // Prints the line and ends the process at once, as the program would not.
    [[noreturn]] void printAndExit() const
    {
        std::string line = "PROBE";
        char number[64];
        for (const auto& [name, value] : m_values) {
            std::snprintf(number, sizeof number, "%.3f", value);
            line += ' ' + name + '=' + number;
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        std::_Exit(0);
    }

private:
    std::vector<std::pair<std::string, double>> m_values;
};

} // namespace ProbeClock
