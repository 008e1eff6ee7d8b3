/*
 * timer_sites.h - every limit test of the system: each call
 * timerRunOut(stamp, limit) in its sources, found by the scan of the
 * checker's build (premise_main.cpp, which writes the table). The timed
 * searches split the ages of each timer at every limit it is tested
 * against (timed_pass.h).
 */
#ifndef DOORLOCK_CHECK_TIMER_SITES_H
#define DOORLOCK_CHECK_TIMER_SITES_H

struct TimerSite {
    const char *stamp; /* the stamp's name in the registry */
    int limit;         /* in ms: the test is "the age is at least limit" */
    const char *file;
    int line;
};

/* TIMER_SITE_COUNT sites, then one with a null stamp. */
extern const TimerSite TIMER_SITES[];
extern const int TIMER_SITE_COUNT;

#endif
