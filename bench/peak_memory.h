#pragma once

#include <sys/resource.h>

// The most memory the process has held so far, in MiB: each bench figure run
// in a process of its own reads its peak.
inline double PeakRssMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}
