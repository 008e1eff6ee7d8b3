/*
 * timed.cpp - the timed search; see timed.h and docs/checker.md, "Every
 * spacing at once".
 *
 * Expanding a symbolic state (zones.h) lets every age advance by any
 * spacing of a range, splits the result by the limit test of each running
 * timer (reached or not), and runs the real pass once per key and non-empty
 * part with the ages taken from that part: its lowest point, then its
 * highest. When both runs do the same, as the premise says they must, the
 * part's successor is the part with the timers the pass started set to 0
 * and those it stopped released. A pass that started a timer is also run at
 * the count -1, where a timer is stamped 0 and so starts 1 ms late: its
 * first age -1 is joined to the successor's set when that run did the same.
 * Every monitor (monitors/bounds.h) runs on every part; a violation becomes
 * a run with whole-millisecond spacings and is confirmed on the real loop
 * (timed_trace.h).
 */
#include "timed.h"

#include "../src/Defind.h"
#include "check_backend.h"
#include "keystrokes.h"
#include "monitors/bounds.h"
#include "monitors/pass.h"
#include "monitors/timed_product.h"
#include "monitors/timed_recoverable.h"
#include "progress.h"
#include "timed_pass.h"
#include "timed_trace.h"
#include "trace_sink.h"
#include "zones.h"

#include "../sim/harness.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* A key at a part of the advanced set: one pass, run at the part's lowest ages, highest, and at -1. */
struct Job {
    uint8_t range;
    uint8_t split;
    uint8_t input;
};

/*
 * The runs of jobs from one lock state with one code, and the box of ages
 * they were run over: every clock's smallest and largest age at their
 * points, all of whose runs did the same.
 */
struct KnownRuns {
    PassResult results[PASS_RUNS];
    bool ranMinusOne;
    int32_t low[ZONE_SIZE];
    int32_t high[ZONE_SIZE];
};

struct TimedSearch {
    const CheckOptions *options = nullptr;
    CheckReport *report = nullptr;
    TimedTrace trace;
    TimedPassContext context;
    ZoneStore store;
    Progress progress;

    /* The state under expansion. */
    uint32_t source = 0;
    bool loaded = false;
    PassStart start;
    std::vector<Dbm> parts;
    std::vector<uint8_t> reachedByAll;
    /* per part: every point of the set reaches it by some spacing */ /* per range, SPLITS parts */
    std::vector<Job> jobs;
    size_t job = 0;
    int run = RUN_LOWEST;
    PassResult results[PASS_RUNS];
    bool passRunning = false;
    bool ranMinusOne = false; /* the job's pass also ran at the count -1 */
    uint32_t code = 0;        /* the job's key, outcomes and timers at age 0 at its two points */
    /* The corners of the code's ages, run after a job whose runs were kept first: 1 to 3 the next, 0 none. */
    int corner = 0;
    int32_t cornerPoint[2][ZONE_SIZE];
    PassResult cornerResults[PASS_RUNS];
    /* Per lock state (the store's group): the codes met, and the runs kept for each. */
    std::vector<std::vector<uint32_t>> knownCodes;
    std::vector<std::vector<KnownRuns>> knownRuns;

    TimedEdges edges; /* for recoverable */
    TimedViolation violation[PROPERTY_COUNT];
    uint64_t passes = 0;
    uint64_t premiseBreaks = 0;
};

bool selected(const CheckOptions &options, int property)
{
    return (options.selected & propertyBit(property)) != 0;
}

/* The code of a job whose runs were taken from an earlier one. */
const uint32_t KNOWN = 0xFFFFFFFFu;

[[noreturn]] void fatal(const std::string &message)
{
    fflush(stdout);
    fprintf(stderr, "doorlock-check: error: %s\n", message.c_str());
    exit(2);
}

const Dbm &partOf(const TimedSearch &s, const Job &job)
{
    return s.parts[static_cast<size_t>(job.range) * SPLITS + job.split];
}

/* ---------------------------------------------------------------- the monitors on a part */

/*
 * Records the first violation of each property the pass broke: at ages
 * inside the part where the broken bound holds (exact: the part's runs
 * agree), else at the run's own ages.
 */
void noteBreaks(TimedSearch &s, const Dbm &part, const PassResult &r, const std::vector<TimedBreak> &broken, bool exact)
{
    for (const TimedBreak &b : broken) {
        TimedViolation &v = s.violation[b.property];
        if (v.found) {
            continue;
        }
        const Job &job = s.jobs[s.job];
        v.found = true;
        v.source = s.source;
        v.via = encodeVia(job.input, job.split, job.range, s.run);
        v.expectName = b.expectName;
        v.expectValue = b.expectValue;
        v.note = b.note;
        memcpy(v.point, r.point, sizeof v.point);
        if (exact && b.timer >= 0 && b.side != BOUND_NO_TIMER) {
            Dbm at = part;
            const int32_t limit = RESPONSE_BOUNDS[b.timer].limitMs;
            if (b.side == BOUND_EARLY) {
                dbmConstrainClose(at, b.timer + 1, 0, limit - 1);
            } else {
                dbmConstrainClose(at, 0, b.timer + 1, -limit);
            }
            dbmPoint(at, true, 1, v.point);
        }
    }
}

/* Every monitor on the pass of run r, with the timers' ages anywhere from low to high. */
void monitorRun(TimedSearch &s, const Dbm &part, const PassResult &r, const int32_t *low, const int32_t *high,
                bool exact)
{
    uint64_t checked[PROPERTY_COUNT] = {};
    std::vector<TimedBreak> broken;
    checkTimedPass(s.trace.vars, s.trace.stamps, s.start.before, s.start.ghost, r.taken, r.after, s.start.running, low,
                   high, checked, broken);
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        s.report->properties[p].checked += checked[p];
    }
    noteBreaks(s, part, r, broken, exact);
}

/* Adds the successor of run r; minusOne (when not null) did the same at -1: its first age -1 is joined in. */
void addSuccessor(TimedSearch &s, const Dbm &part, const PassResult &r, const PassResult *minusOne, bool choosable)
{
    const Dbm next = timedSuccessor(s.context, part, r, minusOne);
    const Job &job = s.jobs[s.job];
    bool added = false;
    const uint32_t target = zoneStoreInsert(s.store, r.q, next, s.source,
                                            encodeVia(job.input, job.split, job.range, s.run), r.started, added);
    /* Every successor, and whether keys and spacings can choose it: every point reaches its part, its runs agree. */
    s.edges.source.push_back(s.source);
    s.edges.target.push_back(target);
    s.edges.input.push_back(job.input);
    const bool reached = s.reachedByAll[static_cast<size_t>(job.range) * SPLITS + job.split] != 0;
    s.edges.chosen.push_back(choosable && reached ? 1 : 0);
}

/*
 * Every run of a part is in: check the pass and add what it leads to. Runs
 * that did different things break the premise: each is then followed from
 * its own ages, and counted in the report.
 */
void completeJob(TimedSearch &s)
{
    const Dbm &part = partOf(s, s.jobs[s.job]);
    /*
     * A running timer of age 0 restarted in the pass keeps the same stamp:
     * whether it restarted is read from the highest run, whose age is not 0.
     */
    for (int t = 0; t < TIMERS; t++) {
        const uint8_t bit = static_cast<uint8_t>(1u << t);
        if ((s.start.running & bit) != 0 && s.results[RUN_LOWEST].point[t + 1] == 0) {
            for (int run : {RUN_LOWEST, RUN_MINUS_ONE}) {
                PassResult &r = s.results[run];
                r.started = static_cast<uint8_t>((r.started & ~bit) | (s.results[RUN_HIGHEST].started & bit));
            }
        }
    }
    const PassResult &lowest = s.results[RUN_LOWEST];
    const PassResult &highest = s.results[RUN_HIGHEST];
    const PassResult &minusOne = s.results[RUN_MINUS_ONE];
    const bool ranAtMinusOne = s.ranMinusOne;
    s.report->transitions++;
    int32_t low[TIMERS];
    int32_t high[TIMERS];
    for (int t = 0; t < TIMERS; t++) {
        low[t] = dbmLower(part, t + 1);
        high[t] = dbmUpper(part, t + 1);
    }
    const bool agree = timedSameOutcome(lowest, highest);
    const PassResult &samePoint = memcmp(minusOne.point, lowest.point, sizeof lowest.point) == 0 ? lowest : highest;
    const bool minusAgrees = ranAtMinusOne && timedSameOutcome(samePoint, minusOne);
    if (agree) {
        s.run = RUN_LOWEST;
        monitorRun(s, part, lowest, low, high, true);
        addSuccessor(s, part, lowest, minusAgrees ? &minusOne : nullptr, true);
    } else {
        s.premiseBreaks++;
        for (int run : {RUN_LOWEST, RUN_HIGHEST}) {
            const PassResult &r = s.results[run];
            s.run = run;
            monitorRun(s, part, r, r.point + 1, r.point + 1, false);
            addSuccessor(s, part, r, nullptr, false);
        }
    }
    if (ranAtMinusOne && (!agree || !minusAgrees)) {
        s.run = RUN_MINUS_ONE;
        monitorRun(s, part, minusOne, low, high, agree);
        addSuccessor(s, part, minusOne, nullptr, false);
    }
}

/* The parts of the state's set, and a job per key at each non-empty part. */
void loadSource(TimedSearch &s)
{
    const ZoneNode &node = s.store.nodes[s.source];
    s.start = timedPassStart(s.context, node.q);
    Dbm set;
    zoneStoreSet(s.store, s.source, set);
    timedParts(set, s.start.running, s.options->spacing, s.parts);
    s.reachedByAll.assign(s.parts.size(), 0);
    for (size_t part = 0; part < s.parts.size(); part++) {
        Dbm before = s.parts[part];
        dbmBeforeAdvance(before, SPACING_CLOCK);
        s.reachedByAll[part] = !dbmEmpty(s.parts[part]) && dbmIncluded(set, before) ? 1 : 0;
    }
    s.jobs.clear();
    for (size_t part = 0; part < s.parts.size(); part++) {
        if (dbmEmpty(s.parts[part])) {
            continue;
        }
        for (size_t input = 0; input < s.trace.inputKeys.size(); input++) {
            const int keyOf = s.trace.inputKeys[input];
            if (keyOf >= 0 && keyOf <= 9 && s.start.before.values[s.trace.vars.cover] == CLOSED) {
                continue; /* a digit behind a closed cover is not asked about: the idle pass */
            }
            s.jobs.push_back({static_cast<uint8_t>(part / SPLITS), static_cast<uint8_t>(part % SPLITS),
                              static_cast<uint8_t>(input)});
        }
    }
    s.job = 0;
    s.run = RUN_LOWEST;
    s.loaded = true;
    progressShow(s.progress, s.store.nodes.size(), s.store.nodes.size() - s.source);
}

/* The runs kept for the code from the lock state under expansion, or null. */
KnownRuns *findKnown(TimedSearch &s, uint32_t code)
{
    const uint32_t group = s.store.nodes[s.source].group;
    if (group >= s.knownCodes.size()) {
        s.knownCodes.resize(group + 1);
        s.knownRuns.resize(group + 1);
    }
    const std::vector<uint32_t> &codes = s.knownCodes[group];
    for (size_t k = 0; k < codes.size(); k++) {
        if (codes[k] == code) {
            return &s.knownRuns[group][k];
        }
    }
    return nullptr;
}

/* The running timers at age 0 at a point, a bit each. */
uint32_t zeroAges(const TimedSearch &s, const int32_t *point)
{
    uint32_t zero = 0;
    for (int t = 0; t < TIMERS; t++) {
        zero |= (s.start.running >> t & 1) != 0 && point[t + 1] == 0 ? 1u << t : 0u;
    }
    return zero;
}

/*
 * A job's two points, and its code: the key, the outcomes and which timers
 * are at age 0 at each point, all a pass and the count -1 can see of the
 * ages when the system keeps the premise. The job's runs are skipped only
 * where both its points lie in the box of ages over which earlier jobs of
 * the same lock state and code were run and did the same: true, and
 * s.results and s.ranMinusOne hold those runs (at the job's own points).
 * Elsewhere the runs at the two points are made, and so check, at every
 * new age, that the pass does the same at all ages of its part.
 */
bool startJob(TimedSearch &s)
{
    const Job &job = s.jobs[s.job];
    const Dbm &part = partOf(s, job);
    int32_t *lowest = s.results[RUN_LOWEST].point;
    int32_t *highest = s.results[RUN_HIGHEST].point;
    dbmPoint(part, true, 1, lowest);
    dbmPoint(part, false, 1, highest);
    const uint32_t zeroLowest = zeroAges(s, lowest);
    const uint32_t zeroHighest = zeroAges(s, highest);
    s.code = job.input | static_cast<uint32_t>(job.split) << 4 | zeroLowest << 8 | zeroHighest << 12;
    const KnownRuns *known = findKnown(s, s.code);
    if (known == nullptr) {
        return false;
    }
    for (int i = 1; i < ZONE_SIZE; i++) {
        if (lowest[i] < known->low[i] || highest[i] > known->high[i]) {
            return false;
        }
    }
    int32_t points[2][ZONE_SIZE];
    memcpy(points[0], lowest, sizeof points[0]);
    memcpy(points[1], highest, sizeof points[1]);
    for (int run = 0; run < PASS_RUNS; run++) {
        s.results[run] = known->results[run];
    }
    memcpy(s.results[RUN_LOWEST].point, points[0], sizeof points[0]);
    memcpy(s.results[RUN_HIGHEST].point, points[1], sizeof points[1]);
    memcpy(s.results[RUN_MINUS_ONE].point, zeroLowest == 0 ? points[0] : points[1], sizeof points[0]);
    s.ranMinusOne = known->ranMinusOne;
    s.code = KNOWN;
    return true;
}

/* Keeps the job's runs, or widens the box of the runs kept for its code when they did the same; true when kept first.
 */
bool keepRuns(TimedSearch &s)
{
    const PassResult *runs = s.results;
    KnownRuns *known = findKnown(s, s.code);
    if (known == nullptr) {
        KnownRuns kept;
        for (int run = 0; run < PASS_RUNS; run++) {
            kept.results[run] = runs[run];
        }
        kept.ranMinusOne = s.ranMinusOne;
        for (int i = 0; i < ZONE_SIZE; i++) {
            kept.low[i] = runs[RUN_LOWEST].point[i];
            kept.high[i] = runs[RUN_HIGHEST].point[i];
        }
        const uint32_t group = s.store.nodes[s.source].group;
        s.knownCodes[group].push_back(s.code);
        s.knownRuns[group].push_back(kept);
        return true;
    }
    const bool same = known->ranMinusOne == s.ranMinusOne &&
                      timedSameOutcome(known->results[RUN_LOWEST], runs[RUN_LOWEST]) &&
                      timedSameOutcome(known->results[RUN_HIGHEST], runs[RUN_HIGHEST]) &&
                      (!s.ranMinusOne || timedSameOutcome(known->results[RUN_MINUS_ONE], runs[RUN_MINUS_ONE]));
    if (!same) {
        return false;
    }
    for (int i = 0; i < ZONE_SIZE; i++) {
        known->low[i] = runs[RUN_LOWEST].point[i] < known->low[i] ? runs[RUN_LOWEST].point[i] : known->low[i];
        known->high[i] = runs[RUN_HIGHEST].point[i] > known->high[i] ? runs[RUN_HIGHEST].point[i] : known->high[i];
    }
    return false;
}

/*
 * The corners of every age a job with the code may have: each running
 * timer at its smallest and at its largest age with the code's outcome (or
 * 0 where the code has it at age 0), beyond which no set reaches.
 */
void startCorners(TimedSearch &s)
{
    const uint32_t split = s.code >> 4 & 0xF;
    const uint32_t zeroLowest = s.code >> 8 & 0xF;
    const uint32_t zeroHighest = s.code >> 12 & 0xF;
    const int32_t spacing = s.trace.extrapolation[SPACING_CLOCK];
    for (int i = 0; i < ZONE_SIZE; i++) {
        s.cornerPoint[0][i] = 0;
        s.cornerPoint[1][i] = 0;
    }
    s.cornerPoint[0][SPACING_CLOCK] = s.results[RUN_LOWEST].point[SPACING_CLOCK];
    s.cornerPoint[1][SPACING_CLOCK] = s.results[RUN_HIGHEST].point[SPACING_CLOCK];
    for (int t = 0; t < TIMERS; t++) {
        if ((s.start.running >> t & 1) == 0) {
            continue;
        }
        const int32_t limit = RESPONSE_BOUNDS[t].limitMs;
        const bool reached = (split >> t & 1) != 0;
        s.cornerPoint[0][t + 1] = (zeroLowest >> t & 1) != 0 ? 0 : reached ? limit : 1;
        s.cornerPoint[1][t + 1] = (zeroHighest >> t & 1) != 0 ? 0
                                  : reached                   ? s.trace.extrapolation[t + 1] + 2 + spacing
                                                              : limit - 1;
    }
    s.corner = 1;
}

/* Starts the next corner's pass: true; false when every corner has run (its box then widened when they agree). */
bool runCorner(TimedSearch &s)
{
    KnownRuns *known = findKnown(s, s.code);
    for (; s.corner <= PASS_RUNS; s.corner++) {
        const int run = s.corner - 1;
        if (run == RUN_MINUS_ONE && !known->ranMinusOne) {
            continue;
        }
        PassResult &r = s.cornerResults[run];
        const bool atLowest = run == RUN_LOWEST || (run == RUN_MINUS_ONE && (s.code >> 8 & 0xF) == 0);
        memcpy(r.point, s.cornerPoint[atLowest ? 0 : 1], sizeof r.point);
        r.count = run == RUN_MINUS_ONE ? MINUS_ONE_COUNT : ORDINARY_COUNT;
        timedPassLoad(s.context, s.start, r.point, r.count, s.trace.inputKeys[s.jobs[s.job].input]);
        s.passRunning = true;
        return true;
    }
    const bool same =
        timedSameOutcome(known->results[RUN_LOWEST], s.cornerResults[RUN_LOWEST]) &&
        timedSameOutcome(known->results[RUN_HIGHEST], s.cornerResults[RUN_HIGHEST]) &&
        (!known->ranMinusOne || timedSameOutcome(known->results[RUN_MINUS_ONE], s.cornerResults[RUN_MINUS_ONE]));
    if (same) {
        /* The pass cannot see the spacing, nor the age of a timer that does not run. */
        for (int i = 1; i < ZONE_SIZE; i++) {
            const bool seen = i != SPACING_CLOCK && (s.start.running >> (i - 1) & 1) != 0;
            known->low[i] = seen ? s.cornerPoint[0][i] : -DBM_INFINITY;
            known->high[i] = seen ? s.cornerPoint[1][i] : DBM_INFINITY;
        }
    }
    s.corner = 0;
    return false;
}

/*
 * Where the job's pass runs at the count -1: at its lowest point, else its
 * highest, where no running timer's age is 0 (its stamp would read -1
 * there); null where none is, or where no timer started (the count -1 then
 * changes nothing).
 */
const int32_t *minusOnePoint(const TimedSearch &s)
{
    if (s.results[RUN_LOWEST].started == 0) {
        return nullptr;
    }
    for (int run : {RUN_LOWEST, RUN_HIGHEST}) {
        bool zero = false;
        for (int t = 0; t < TIMERS; t++) {
            zero = zero || ((s.start.running >> t & 1) != 0 && s.results[run].point[t + 1] == 0);
        }
        if (!zero) {
            return s.results[run].point;
        }
    }
    return nullptr;
}

/* Every run of the job is in: keeps them, checks the pass, then the corners of a code met first, or the next job. */
void endJob(TimedSearch &s)
{
    const bool keptFirst = s.code != KNOWN && keepRuns(s);
    const bool agreed = timedSameOutcome(s.results[RUN_LOWEST], s.results[RUN_HIGHEST]);
    completeJob(s);
    if (keptFirst && agreed) {
        startCorners(s);
        return;
    }
    s.job++;
    s.run = RUN_LOWEST;
    s.ranMinusOne = false;
}

/* At every clock read: what the last pass did, then the next pass to run. */
uint32_t timedBoundary(void *search)
{
    TimedSearch &s = *static_cast<TimedSearch *>(search);
    if (s.store.nodes.empty()) {
        /* The first read, after init: the root, every timer idle, every age 0. */
        SharedSnapshot start;
        sharedSnapshotTake(start);
        for (int t = 0; t < TIMERS; t++) {
            if (start.values[s.trace.stamps[t]] != -1) {
                fatal(std::string("the timer ") + RESPONSE_BOUNDS[t].stamp + " runs at start-up");
            }
        }
        PackedState root;
        if (statePack(start, static_cast<uint32_t>(start.values[s.context.tickVariable]), root) >= 0) {
            fatal("a shared variable holds a value its kind does not allow at start-up");
        }
        Dbm zero;
        dbmZero(zero, ZONE_SIZE);
        bool added = false;
        zoneStoreInsert(s.store, root, zero, NO_NODE, 0, 0, added);
    }
    if (s.passRunning) {
        timedPassFinish(s.context, s.start, s.corner > 0 ? s.cornerResults[s.corner - 1] : s.results[s.run]);
        s.passes++;
        s.progress.passes++;
        s.passRunning = false;
        if (s.corner > 0) {
            s.corner++;
        } else {
            s.run++;
        }
    }
    for (;;) {
        if (!s.loaded) {
            while (s.source < s.store.nodes.size() && s.store.nodes[s.source].covered != 0) {
                s.source++;
            }
            if (s.source >= s.store.nodes.size()) {
                harnessEnd(0);
            }
            loadSource(s);
        }
        if (s.corner > 0) {
            if (runCorner(s)) {
                return s.cornerResults[s.corner - 1].count;
            }
            s.job++;
            s.run = RUN_LOWEST;
            s.ranMinusOne = false;
            continue;
        }
        if (s.job >= s.jobs.size()) {
            s.source++;
            s.loaded = false;
            continue;
        }
        if (s.run == RUN_LOWEST && startJob(s)) {
            s.run = PASS_RUNS; /* every run known */
        }
        const int32_t *minusPoint = s.run == RUN_MINUS_ONE ? minusOnePoint(s) : nullptr;
        if (s.run == RUN_MINUS_ONE && minusPoint == nullptr) {
            s.run = PASS_RUNS;
        }
        if (s.run >= PASS_RUNS) {
            endJob(s);
            continue;
        }
        const Job &job = s.jobs[s.job];
        PassResult &r = s.results[s.run];
        if (s.run == RUN_MINUS_ONE && minusPoint != nullptr) {
            memcpy(r.point, minusPoint, sizeof r.point);
            s.ranMinusOne = true;
        }
        if (s.run == RUN_HIGHEST && memcmp(r.point, s.results[RUN_LOWEST].point, sizeof r.point) == 0) {
            r = s.results[RUN_LOWEST]; /* a part of one point: the same pass */
            s.run++;
            continue;
        }
        r.count = s.run == RUN_MINUS_ONE ? MINUS_ONE_COUNT : ORDINARY_COUNT;
        timedPassLoad(s.context, s.start, r.point, r.count, s.trace.inputKeys[job.input]);
        s.passRunning = true;
        return r.count;
    }
}

/* Each violation as a run with whole-ms spacings, confirmed on the real loop or marked spurious. */
void reportViolations(TimedSearch &s)
{
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        const TimedViolation &v = s.violation[p];
        if (!v.found || !selected(*s.options, p)) {
            continue;
        }
        PropertyResult &result = s.report->properties[p];
        CounterRun run;
        std::string why;
        if (!timedWitness(s.trace, v, run, why)) {
            result.verdict = VERDICT_NOT_CHECKED;
            result.note = "spurious: a violation on the sets of ages, but " + why + " (" + v.note + ")";
        } else if (!timedConfirm(s.trace, p, run)) {
            result.verdict = VERDICT_NOT_CHECKED;
            result.note = "spurious: a violation on the sets of ages, but its run on the real loop keeps the "
                          "property (" +
                          v.note + ")";
        } else {
            result.verdict = VERDICT_VIOLATED;
            result.note = v.note + " (confirmed on the real loop)";
            result.runs.push_back(run);
        }
    }
}

/* The search's variables and inputs; false with a message when the registry does not fit. */
bool prepare(TimedSearch &s, const CheckOptions &options, CheckReport &report)
{
    s.options = &options;
    s.report = &report;
    s.trace.options = &options;
    const char *layoutError = nullptr;
    if (!stateLayoutBuild(layoutError)) {
        report.error = layoutError;
        return false;
    }
    if (!systemVarsFind(s.trace.vars, report.error)) {
        return false;
    }
    s.context.trace = &s.trace;
    s.context.tickVariable = sharedVariableFind("tick");
    for (int t = 0; t < TIMERS; t++) {
        s.trace.stamps[t] = sharedVariableFind(RESPONSE_BOUNDS[t].stamp);
        if (s.trace.stamps[t] < 0 || sharedVariable(s.trace.stamps[t]).kind != SHARED_STAMP) {
            report.error = std::string("the registry has no timer stamp ") + RESPONSE_BOUNDS[t].stamp;
            return false;
        }
        /* Past limit + 1 no limit test and no bound tells two ages apart. */
        s.trace.extrapolation[t + 1] = RESPONSE_BOUNDS[t].limitMs + 1;
    }
    uint32_t longest = 0;
    for (const SpacingRange &range : options.spacing) {
        longest = range.high > longest ? range.high : longest;
    }
    s.trace.extrapolation[SPACING_CLOCK] = static_cast<int32_t>(longest);
    s.context.observerOffset = stateRegistryBits();
    s.trace.inputKeys.push_back(-1);
    for (int d = 0; d < options.digits; d++) {
        s.trace.inputKeys.push_back(d);
    }
    for (int k = SCENARIO_KEY_LEFT; k <= SCENARIO_KEY_RIGHT; k++) {
        s.trace.inputKeys.push_back(k);
    }
    zoneStoreClear(s.store);
    s.trace.store = &s.store;
    return true;
}

} // namespace

void runTimedCheck(const CheckOptions &options, CheckReport &report)
{
    TimedSearch s;
    s.progress = progressStart(options.progress);
    if (!prepare(s, options, report)) {
        return;
    }
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        report.properties[p].where = "symbolic transitions";
    }
    backendRunLoop(timedBoundary, &s);
    progressEnd(s.progress);
    report.searchSeconds = secondsNow() - s.progress.startSeconds;
    report.states = s.store.nodes.size();
    report.storeBytes = zoneStoreBytes(s.store);
    reportViolations(s);
    /* The runs kept for reuse are of no more use: their memory goes to the searches below. */
    s.knownCodes = std::vector<std::vector<uint32_t>>();
    s.knownRuns = std::vector<std::vector<KnownRuns>>();

    /*
     * The searches of their own run only for properties asked for (the
     * others are reported skipped); the successors kept for recoverable go
     * before the pair search needs its memory.
     */
    if (selected(options, P_RECOVERABLE)) {
        report.properties[P_RECOVERABLE] =
            checkTimedRecoverable(s.store, s.trace.vars, s.edges, static_cast<int>(s.trace.inputKeys.size()));
    }
    s.edges = TimedEdges();
    if (selected(options, P_REVEALS_ONLY_AT_FOURTH)) {
        report.properties[P_REVEALS_ONLY_AT_FOURTH] =
            checkTimedRevealsOnlyAtFourth(s.context, s.store, s.progress, report.pairs);
    }
    PropertyResult &typed = report.properties[P_OPENS_ONLY_BY_TYPED_PASSWORD];
    if (!selected(options, P_OPENS_ONLY_BY_TYPED_PASSWORD)) {
        typed = PropertyResult();
    } else if (options.keys == KEYS_QUEUED) {
        Graph graph;
        graph.options = &options;
        graph.vars = s.trace.vars;
        graph.inputKeys = s.trace.inputKeys;
        /* The queue argument; a violated opens-only-by-right already carries its own timed counterexample. */
        typed = checkQueued(graph, report.properties[P_OPENS_ONLY_BY_RIGHT], PassFindings::First());
    } else {
        typed = PropertyResult();
        typed.verdict = VERDICT_NOT_CHECKED;
        typed.where = "keystroke states";
    }
    report.timedLockStates = s.store.lockStates;
    report.timedPasses = s.passes;
    report.timedPremiseBreaks = s.premiseBreaks;
    report.concreteStates = timedConcreteStates(s.trace);
    report.seconds = secondsNow() - s.progress.startSeconds;
    report.peakBytes = peakBytes();
}
