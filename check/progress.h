/*
 * progress.h - the progress line on standard error while a search runs (on
 * a terminal only), the clock and the peak memory of the report.
 */
#ifndef DOORLOCK_CHECK_PROGRESS_H
#define DOORLOCK_CHECK_PROGRESS_H

#include <stdint.h>

double secondsNow();

/* The process's peak resident memory so far. */
uint64_t peakBytes();

struct Progress {
    bool on = false;
    double startSeconds = 0;
    double lastShown = 0;
    uint64_t passes = 0; /* passes run by the search under way */
};

Progress progressStart(bool on);

/* Shows the counts, at most four times a second. */
void progressShow(Progress &progress, uint64_t states, uint64_t queue);

/* Clears the line. */
void progressEnd(const Progress &progress);

#endif
