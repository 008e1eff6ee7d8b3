/*
 * timing.h - the timing facts of a scenario and of a recorded session, for
 * every program that writes, reads or runs scenarios.
 *
 * Header only, constant data.
 */
#ifndef DOORLOCK_TABLES_TIMING_H
#define DOORLOCK_TABLES_TIMING_H

#include <stdint.h>

/*
 * The period a scenario starts with, in ms between pass starts: the system's
 * own pause, so a scenario without a period line runs at the pace of the
 * real program, and a recorded session needs no period line while its passes
 * come at that pace.
 */
const uint32_t DEFAULT_PERIOD_MS = 200;

/* The longest period (and the longest wait) a scenario may give: the count's whole range. */
const uint32_t PERIOD_MAX_MS = 4294967295u;

/* The most passes one `pass N` line runs; a recorder splits longer runs. */
const uint32_t PASS_RUN_MAX = 1000000000u;

#endif
