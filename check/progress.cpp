/*
 * progress.cpp - progress, clock and memory; see progress.h.
 */
#include "progress.h"

#include <stdio.h>
#include <sys/resource.h>
#include <time.h>

double secondsNow()
{
    // CLOCK_MONOTONIC does not move when the wall clock is set, so the difference between two
    // calls is elapsed time.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

uint64_t peakBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is counted in kilobytes, as Linux reports it, hence the factor 1024.
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024u;
}

Progress progressStart(bool on)
{
    Progress progress;
    progress.on = on;
    progress.startSeconds = secondsNow();
    // Setting lastShown to the start holds back the first line for a quarter second.
    progress.lastShown = progress.startSeconds;
    return progress;
}

void progressShow(Progress &progress, uint64_t states, uint64_t queue)
{
    if (!progress.on) {
        return;
    }
    const double now = secondsNow();
    if (now - progress.lastShown < 0.25) {
        return;
    }
    progress.lastShown = now;
    // The rate is averaged over the whole run so far, from the passes count the caller keeps up to
    // date, and is 0 before any time has passed.
    const double elapsed = now - progress.startSeconds;
    fprintf(stderr, "\rdoorlock-check: %llu states, %llu queued, %.0f passes/s   ",
            static_cast<unsigned long long>(states), static_cast<unsigned long long>(queue),
            elapsed > 0 ? static_cast<double>(progress.passes) / elapsed : 0.0);
}

void progressEnd(const Progress &progress)
{
    if (progress.on) {
        // Sixty spaces overwrite the line, and the second \r returns to its start.
        fprintf(stderr, "\r%60s\r", "");
    }
}
