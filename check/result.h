/*
 * result.h - what a check finds, whichever search found it: each property's
 * and requirement's verdict with its counterexamples, and the figures of the
 * search, gathered in a CheckReport. The searches (search.h, timed.h) fill
 * it in, the monitors give its PropertyResults, the report (report.h) prints
 * it; this header depends on none of them.
 */
#ifndef DOORLOCK_CHECK_RESULT_H
#define DOORLOCK_CHECK_RESULT_H

#include "property_ids.h"

#include <stdint.h>

#include <string>
#include <vector>

enum Verdict {
    VERDICT_HOLDS,
    VERDICT_VIOLATED,
    VERDICT_KNOWN_LIMIT, /* violated, as expected of the key model (sampled) */
    VERDICT_NOT_CHECKED,
    VERDICT_SKIPPED, /* not selected by --property */
    VERDICT_VACUOUS  /* a requirement holds because its trigger is never met (neverMet says which) */
};

/* One pass of a counterexample: the spacing before it and the keys tapped, in order. */
struct CounterStep {
    uint32_t period;
    std::vector<int> keys; /* scenario key numbers (0-9 digits, 10 left, 11 down, 12 up, 13 right) */
};

/* A run that breaks a property, and the expect that fails where it breaks. */
struct CounterRun {
    int64_t start = -1; /* the count of the first pass; -1: the check's --start */
    std::vector<CounterStep> steps;
    std::string expectName; /* empty: no expect can show it (see note) */
    int expectValue = 0;
};

/* A monitor's verdict on one property. */
struct PropertyResult {
    int verdict = VERDICT_HOLDS;
    uint64_t checked = 0; /* states (or pairs, transitions) where it was checked */
    std::string where;    /* what `checked` counts */
    std::string note;     /* how it broke, in words */
    std::vector<CounterRun> runs;
    std::string neverMet; /* VERDICT_VACUOUS: the prop never met, as written */
};

struct CheckReport {
    PropertyResult properties[PROPERTY_COUNT];
    uint64_t states = 0;
    uint64_t transitions = 0;
    uint64_t pairs = 0;
    uint64_t keystrokeStates = 0;
    uint64_t keystrokeTransitions = 0;
    double seconds = 0;
    double searchSeconds = 0; /* the breadth-first search over the input codes alone */
    uint64_t peakBytes = 0;
    uint64_t storeBytes = 0; /* the stored states, their table, parents and counts */
    std::string error;       /* a fault that stopped the check */

    /* The timed search (--spacing): states are lock states with sets of timer ages. */
    uint64_t timedLockStates = 0; /* distinct lock states among the symbolic states */
    uint64_t timedPasses = 0;     /* real passes run */
    uint64_t concreteStates = 0;  /* states with whole-ms ages the symbolic ones stand for */

    /* One state per class of digit renamings (explore.h), or else the requirement naming a digit that kept every one.
     */
    bool reduced = false;
    std::string digitsNamedBy;
    uint64_t digitClasses = 0; /* the classes of renamings the stored states fall into (0: not counted) */

    /* The run-time check that digit values behave alike (symmetry.h): states sampled, swaps, passes run. */
    uint32_t symmetryStates = 0;
    int symmetrySwaps = 0;
    uint64_t symmetryPasses = 0;

    /* The requirements read from files (CheckOptions::requirements), in the same order. */
    std::vector<PropertyResult> requirements;
    std::vector<std::vector<std::string>> requirementFiles; /* their counterexamples, as the report wrote them */
};

#endif
