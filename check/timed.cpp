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

    TimedEdges edges; /* for recoverable */
    TimedViolation violation[PROPERTY_COUNT];
    uint64_t passes = 0;
    uint64_t premiseBreaks = 0;
};

bool selected(const CheckOptions &options, int property)
{
    return (options.selected & propertyBit(property)) != 0;
}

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
        timedPassFinish(s.context, s.start, s.results[s.run]);
        s.passes++;
        s.progress.passes++;
        s.passRunning = false;
        s.run++;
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
        if (s.job >= s.jobs.size()) {
            s.source++;
            s.loaded = false;
            continue;
        }
        const int32_t *minusPoint = nullptr;
        if (s.run == RUN_MINUS_ONE) {
            /* Where a running timer's age is 0 its stamp would read -1 at the count -1: not there. */
            for (int run : {RUN_LOWEST, RUN_HIGHEST}) {
                bool zero = false;
                for (int t = 0; t < TIMERS; t++) {
                    zero = zero || ((s.start.running >> t & 1) != 0 && s.results[run].point[t + 1] == 0);
                }
                minusPoint = minusPoint == nullptr && !zero ? s.results[run].point : minusPoint;
            }
            if (s.results[RUN_LOWEST].started == 0 || minusPoint == nullptr) {
                s.run = PASS_RUNS; /* no timer started (the count -1 changes nothing), or it cannot read -1 */
            }
        }
        if (s.run >= PASS_RUNS) {
            completeJob(s);
            s.job++;
            s.run = RUN_LOWEST;
            s.ranMinusOne = false;
            continue;
        }
        const Job &job = s.jobs[s.job];
        PassResult &r = s.results[s.run];
        dbmPoint(partOf(s, job), s.run != RUN_HIGHEST, 1, r.point);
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

    /* The searches of their own run only for properties asked for (the others are reported skipped). */
    if (selected(options, P_REVEALS_ONLY_AT_FOURTH)) {
        report.properties[P_REVEALS_ONLY_AT_FOURTH] =
            checkTimedRevealsOnlyAtFourth(s.context, s.store, s.progress, report.pairs);
    }
    if (selected(options, P_RECOVERABLE)) {
        report.properties[P_RECOVERABLE] =
            checkTimedRecoverable(s.store, s.trace.vars, s.edges, static_cast<int>(s.trace.inputKeys.size()));
    }
    s.edges = TimedEdges();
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
