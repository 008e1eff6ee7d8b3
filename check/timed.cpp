/*
 * timed.cpp - the timed search; see timed.h and docs/checker.md, "Every
 * spacing at once".
 *
 * Expanding a symbolic state (zones.h) lets every age advance by any
 * spacing of a range and splits the result by every limit each running
 * timer is tested against anywhere in the system (timed_pass.h: the cells
 * of the ages). Every point of a part gives every limit test the same
 * outcome, so one real pass per key, run at one point of the part, stands
 * for all of them; a pass from the same lock state with the same key and
 * cells stands for them wherever it was run, and is run once. Each pass is
 * run at two counts that differ in every residue: a pass that does
 * different things at them reads the count otherwise than through its
 * stamps, and stops the check. The part's successor is the part with the
 * timers the pass started set to 0 and those it stopped released. A pass
 * that started a timer is also run at the count -1, where a timer is
 * stamped 0 and so starts 1 ms late: its first age -1 is joined to the
 * successor's set when that run did the same. The responses' monitors
 * (monitors/bounds.h) run on every part; a violation becomes a run with
 * whole-ms spacings, confirmed on the real loop (timed_trace.h). Then the
 * requirements read are decided over the stored sets (timed_passes.h).
 */
#include "timed.h"

#include "../src/Defind.h"
#include "check_backend.h"
#include "digit_alike.h"
#include "keystrokes.h"
#include "monitors/bounds.h"
#include "monitors/timed_product.h"
#include "number_map.h"
#include "progress.h"
#include "properties.h"
#include "requirements/builtin.h"
#include "requirements/timed_passes.h"
#include "requirements/timed_walk.h"
#include "timed_pass.h"
#include "timed_symmetry.h"
#include "timed_trace.h"
#include "trace_sink.h"
#include "zones.h"

#include "../sim/harness.h"

#include <string.h>

namespace {

/* A job's run before its first: its runs not looked up yet. */
const int RUN_START = -1;

/* A key at a part of the advanced set. */
struct Job {
    uint32_t part;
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
    std::vector<TimedPart> parts;
    std::vector<uint8_t> reachedByAll; /* per part: every point of the set reaches it by some spacing */
    std::vector<Job> jobs;
    size_t job = 0;
    /* The job's next run (PassRun), PASS_RUNS when all are in; RUN_START before the first. */
    int run = RUN_START;
    int32_t point[ZONE_SIZE]; /* where the job's passes run */
    uint64_t key = 0;         /* the job's lock state, key, cells and timers at age 0 */
    PassResult results[PASS_RUNS];
    bool passRunning = false;
    bool ranMinusOne = false; /* the job's pass also ran at the count -1 */
    bool reused = false;      /* the job's runs are ones kept from an earlier job (startJob) */
    /* The runs kept, by lock state, key and code: knownRuns[knownOf(key)]. */
    NumberMap knownOf;
    std::vector<KnownRuns> knownRuns;
    /* The recovery goals of each kept run, read once (jobGoals): two per kept runs, ordinary then at -1. */
    std::vector<uint16_t> knownGoals;

    TimedEdges edges; /* for the recovery requirements */
    TimedPlan plan;   /* the requirements decided, of the files then of lock.req (planRequirements) */
    size_t builtinFrom[PROPERTY_COUNT + 1] = {}; /* property p's requirements: planned[from[p]] to [from[p + 1]] */
    TimedViolation violation[PROPERTY_COUNT];
    uint64_t passes = 0;
};

bool selected(const CheckOptions &options, int property)
{
    return (options.selected & propertyBit(property)) != 0;
}

[[noreturn]] void fatal(const std::string &message)
{
    checkFault(message);
}

const TimedPart &partOf(const TimedSearch &s, const Job &job)
{
    return s.parts[job.part];
}

/* ---------------------------------------------------------------- the monitors on a part */

/*
 * Records the first violation of each property the pass broke: at ages
 * inside the part where the broken bound holds (the pass does the same at
 * every point of it).
 */
void noteBreaks(TimedSearch &s, const TimedPart &part, const PassResult &r, const std::vector<TimedBreak> &broken)
{
    for (const TimedBreak &b : broken) {
        TimedViolation &v = s.violation[b.property];
        if (v.found) {
            continue;
        }
        const Job &job = s.jobs[s.job];
        v.found = true;
        v.source = s.source;
        v.via = encodeVia(job.input, part.cells, part.range, s.run);
        v.expectName = b.expectName;
        v.expectValue = b.expectValue;
        v.note = b.note;
        memcpy(v.point, r.point, sizeof v.point);
        if (b.timer >= 0 && (b.side == BOUND_EARLY || b.side == BOUND_LATE)) {
            Dbm at = part.set;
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
void monitorRun(TimedSearch &s, const TimedPart &part, const PassResult &r, const int32_t *low, const int32_t *high)
{
    uint64_t checked[PROPERTY_COUNT] = {};
    std::vector<TimedBreak> broken;
    checkTimedPass(s.trace.vars, s.trace.stamps, s.start.before, s.start.ghost, r.taken, r.after, s.start.running,
                   r.started, low, high, checked, broken);
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        s.report->properties[p].checked += checked[p];
    }
    noteBreaks(s, part, r, broken);
}

const uint16_t GOALS_UNREAD = 0xFFFF;

/* The recovery goals of the job's run r, ordinary or at -1: read once per kept run (the same lock state and run). */
uint8_t jobGoals(TimedSearch &s, const PassResult &r)
{
    const size_t at = static_cast<size_t>(s.knownOf.find(s.key)) * 2 + (s.run == RUN_ORDINARY ? 0 : 1);
    if (s.knownGoals.size() <= at) {
        s.knownGoals.resize(at + 2, GOALS_UNREAD);
    }
    if (s.knownGoals[at] == GOALS_UNREAD) {
        s.knownGoals[at] = recoveryGoals(s.context, s.start, r, s.jobs[s.job].input, s.plan.recoveries);
    }
    return static_cast<uint8_t>(s.knownGoals[at]);
}

/* Adds the successor of run r; minusOne (when not null) did the same at -1: its first age -1 is joined in. */
void addSuccessor(TimedSearch &s, const TimedPart &part, const PassResult &r, const PassResult *minusOne,
                  bool choosable)
{
    const Dbm next = timedSuccessor(s.context, part.set, r, minusOne);
    const Job &job = s.jobs[s.job];
    bool added = false;
    const uint32_t target = zoneStoreInsert(s.store, r.q, next, s.source,
                                            encodeVia(job.input, part.cells, part.range, s.run), r.started, added);
    if (s.plan.recoveries.empty()) {
        return;
    }
    /* Every successor, whether keys and spacings can choose it (every point reaches its part), the props it made
       hold. */
    s.edges.goals.push_back(jobGoals(s, r));
    s.edges.source.push_back(s.source);
    s.edges.target.push_back(target);
    s.edges.input.push_back(job.input);
    const bool reached = s.reachedByAll[s.jobs[s.job].part] != 0;
    s.edges.chosen.push_back(choosable && reached ? 1 : 0);
}

/* The requirements decided pass by pass on the run r of the job's pass (joined: its run at -1 joined in). */
void stepPassMembers(TimedSearch &s, const TimedPart &part, const PassResult &r, bool joined)
{
    /* Kept runs were read when they were run: the same lock state before, the same run, the same props. */
    if (s.reused) {
        for (PassMember &m : s.plan.passMembers) {
            m.result.checked += m.broke ? 0 : 1;
        }
        return;
    }
    WalkPass how;
    how.cells = part.cells;
    how.range = static_cast<uint8_t>(part.range);
    how.input = static_cast<uint8_t>(s.jobs[s.job].input);
    how.run = static_cast<uint8_t>(s.run);
    how.joined = joined ? 1 : 0;
    how.started = r.started;
    how.runningAfter = static_cast<uint8_t>(timedRunning(s.context, r.q));
    passMembersStep(s.context, s.start, r, s.source, how, s.plan.passMembers);
}

/* Every run of a job is in: check the pass and add what it leads to. */
void completeJob(TimedSearch &s)
{
    const TimedPart &part = partOf(s, s.jobs[s.job]);
    const PassResult &ordinary = s.results[RUN_ORDINARY];
    const PassResult &minusOne = s.results[RUN_MINUS_ONE];
    s.report->transitions++;
    int32_t low[TIMERS];
    int32_t high[TIMERS];
    for (int t = 0; t < TIMERS; t++) {
        low[t] = dbmLower(part.set, t + 1);
        high[t] = dbmUpper(part.set, t + 1);
    }
    const bool minusAgrees = s.ranMinusOne && timedSameOutcome(ordinary, minusOne);
    s.run = RUN_ORDINARY;
    monitorRun(s, part, ordinary, low, high);
    stepPassMembers(s, part, ordinary, minusAgrees);
    addSuccessor(s, part, ordinary, minusAgrees ? &minusOne : nullptr, true);
    if (minusAgrees && s.plan.passMembersReadMinusOne) {
        /* Joined into one successor, but read apart by a requirement that names the count -1. */
        s.run = RUN_MINUS_ONE;
        stepPassMembers(s, part, minusOne, false);
    }
    if (s.ranMinusOne && !minusAgrees) {
        s.run = RUN_MINUS_ONE;
        monitorRun(s, part, minusOne, low, high);
        stepPassMembers(s, part, minusOne, false);
        addSuccessor(s, part, minusOne, nullptr, false);
    }
}

/* The parts of the state's set, and a job per key at each. */
void loadSource(TimedSearch &s)
{
    const ZoneNode &node = s.store.nodes[s.source];
    s.start = timedPassStart(s.context, node.q);
    Dbm set;
    zoneStoreSet(s.store, s.source, set);
    timedParts(set, s.start.running, s.options->spacing, s.parts);
    s.reachedByAll.assign(s.parts.size(), 0);
    for (size_t part = 0; part < s.parts.size(); part++) {
        Dbm before = s.parts[part].set;
        dbmBeforeAdvance(before, SPACING_CLOCK);
        s.reachedByAll[part] = dbmIncluded(set, before) ? 1 : 0;
    }
    s.jobs.clear();
    const uint32_t inputs = timedInputsRun(s.trace, node.q, s.start.before);
    for (size_t part = 0; part < s.parts.size(); part++) {
        for (size_t input = 0; input < s.trace.inputKeys.size(); input++) {
            if ((inputs >> input & 1) != 0) {
                s.jobs.push_back({static_cast<uint32_t>(part), static_cast<uint8_t>(input)});
            }
        }
    }
    s.job = 0;
    s.run = RUN_START;
    s.loaded = true;
    progressShow(s.progress, s.store.nodes.size(), s.store.nodes.size() - s.source);
}

/* The running timers at age 0 at the job's point, a bit each. */
uint32_t zeroAges(const TimedSearch &s)
{
    uint32_t zero = 0;
    for (int t = 0; t < TIMERS; t++) {
        zero |= (s.start.running >> t & 1) != 0 && s.point[t + 1] == 0 ? 1u << t : 0u;
    }
    return zero;
}

/*
 * The job's point, its highest: every running timer at its largest age in
 * the part, so at age 0 only where every point of the part is (a timer of
 * age 0 restarted in the pass keeps its stamp: elsewhere the pass shows
 * whether it restarts). Its key: the lock state, the input, the cells and
 * those timers at age 0. True when runs with that key were kept: then
 * s.results and s.ranMinusOne hold them (at the job's point).
 */
bool startJob(TimedSearch &s)
{
    const Job &job = s.jobs[s.job];
    const TimedPart &part = partOf(s, job);
    dbmPoint(part.set, false, 1, s.point);
    const uint64_t group = s.store.nodes[s.source].group;
    s.key = knownRunsKey(group, zeroAges(s), part.cells, job.input);
    s.ranMinusOne = false;
    const uint32_t known = s.knownOf.find(s.key);
    s.reused = known != NumberMap::NONE;
    if (!s.reused) {
        return false;
    }
    const KnownRuns &k = s.knownRuns[known];
    s.results[RUN_ORDINARY] = k.ordinary;
    s.results[RUN_MINUS_ONE] = k.minusOne;
    s.ranMinusOne = k.ranMinusOne;
    memcpy(s.results[RUN_ORDINARY].point, s.point, sizeof s.point);
    memcpy(s.results[RUN_MINUS_ONE].point, s.point, sizeof s.point);
    return true;
}

/* A twin run is in: the pass must have done at both counts what the counts' difference explains. */
void checkTwin(const TimedSearch &s, const PassResult &first, const PassResult &twin)
{
    timedTwinCheck(s.context, s.start, s.trace.inputKeys[s.jobs[s.job].input], first, twin);
}

/* Every run of the job is in: keeps them when new, checks the pass, and moves to the next job. */
void endJob(TimedSearch &s)
{
    if (s.knownOf.find(s.key) == NumberMap::NONE) {
        s.knownOf.put(s.key, static_cast<uint32_t>(s.knownRuns.size()));
        s.knownRuns.push_back({s.results[RUN_ORDINARY], s.results[RUN_MINUS_ONE], s.ranMinusOne});
    }
    completeJob(s);
    s.job++;
    s.run = RUN_START;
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
        if (s.run == RUN_TWIN) {
            checkTwin(s, s.results[RUN_ORDINARY], s.results[RUN_TWIN]);
        } else if (s.run == RUN_MINUS_ONE_TWIN) {
            checkTwin(s, s.results[RUN_MINUS_ONE], s.results[RUN_MINUS_ONE_TWIN]);
        }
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
        if (s.run == RUN_START) {
            s.run = startJob(s) ? static_cast<int>(PASS_RUNS) : static_cast<int>(RUN_ORDINARY);
        }
        /* At the count -1 (and its twin) when the pass started a timer, and no running timer is at age 0 (its stamp
           would read -1). */
        if (s.run == RUN_MINUS_ONE && (s.results[RUN_ORDINARY].started == 0 || zeroAges(s) != 0)) {
            s.run = PASS_RUNS;
        }
        if (s.run >= PASS_RUNS) {
            endJob(s);
            continue;
        }
        PassResult &r = s.results[s.run];
        memcpy(r.point, s.point, sizeof r.point);
        const uint32_t counts[PASS_RUNS] = {ORDINARY_COUNT, TWIN_COUNT, MINUS_ONE_COUNT, MINUS_ONE_TWIN_COUNT};
        r.count = counts[s.run];
        s.ranMinusOne = s.ranMinusOne || s.run == RUN_MINUS_ONE;
        timedPassLoad(s.context, s.start, r.point, r.count, s.trace.inputKeys[s.jobs[s.job].input]);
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

/* A selected built-in decided from its requirements of lock.req; not a response (its bounds decide it here). */
bool fromLockReq(const CheckOptions &options, int property)
{
    return selected(options, property) && decidedByRequirements(property) &&
           propertyRow(property).kind != MONITOR_RESPONSE;
}

/*
 * The requirements to decide, of the files and of lock.req for each
 * selected built-in property it states: those whose observer keeps nothing
 * between passes on every pass of the search, recovery from the successors
 * the search marks, the others by the walk after it.
 */
void planRequirements(TimedSearch &s, const std::vector<Requirement> &lockReq)
{
    for (const Requirement &r : s.options->requirements) {
        if (r.selected) {
            timedPlanAdd(s.plan, s.trace, &r);
        }
    }
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        s.builtinFrom[p] = s.plan.planned.size();
        std::vector<const Requirement *> its;
        std::string missing;
        if (fromLockReq(*s.options, p) && !builtinRequirementsOf(lockReq, p, its, missing)) {
            s.report->properties[p] = lockReqLacks(missing);
            its.clear();
        }
        for (const Requirement *r : its) {
            timedPlanAdd(s.plan, s.trace, r);
        }
    }
    s.builtinFrom[PROPERTY_COUNT] = s.plan.planned.size();
}

/* The verdicts of the planned requirements, into the report: the files' in order, the built-ins' combined. */
void decideRequirements(TimedSearch &s)
{
    TimedWalkInput input{&s.context, &s.store, &s.knownOf, &s.knownRuns};
    const std::vector<PropertyResult> results = timedPlanDecide(s.plan, input, s.edges);
    s.edges = TimedEdges();
    s.report->requirements.assign(s.options->requirements.size(), PropertyResult());
    for (size_t i = 0, next = 0; i < s.options->requirements.size(); i++) {
        if (s.options->requirements[i].selected) {
            s.report->requirements[i] = results[next++];
        } else {
            s.report->requirements[i].verdict = VERDICT_SKIPPED; /* --property named others */
        }
    }
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        const auto from = results.begin() + static_cast<long>(s.builtinFrom[p]);
        const auto to = results.begin() + static_cast<long>(s.builtinFrom[p + 1]);
        if (to > from) {
            s.report->properties[p] = combineBuiltin(std::vector<PropertyResult>(from, to));
        }
    }
}

/* lock.req's requirements when a selected built-in property is decided from them; false with a message. */
bool readLockReq(const CheckOptions &options, std::vector<Requirement> &lockReq, std::string &error)
{
    bool needed = false;
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        needed = needed || fromLockReq(options, p);
    }
    if (needed) {
        const std::vector<Requirement> *read = builtinRequirements(error);
        if (read == nullptr) {
            return false;
        }
        lockReq = *read;
    }
    return true;
}

/* The run-time check of the digit values on the stored states, and the classes of renamings of the lock states. */
void reportDigitValues(const TimedSearch &s, CheckReport &report)
{
    if (!s.options->noSymmetry) {
        const SymmetryFigures symmetry = checkTimedDigitSymmetry(s.context, s.store);
        report.symmetryStates = symmetry.states;
        report.symmetrySwaps = symmetry.swaps;
        report.symmetryPasses = symmetry.passes;
    }
    std::vector<PackedState> lockStates;
    for (const ZoneGroup &group : s.store.groups) {
        lockStates.push_back(group.q);
    }
    report.digitClasses = countDigitClasses(lockStates, s.trace.digitLayout);
}

/* The search's variables and inputs; false with a message when the registry does not fit. */
bool prepare(TimedSearch &s, const CheckOptions &options, CheckReport &report)
{
    s.options = &options;
    s.report = &report;
    if (!timedTraceBuild(options, s.trace, s.context, report.error)) {
        return false;
    }
    zoneStoreClear(s.store);
    s.trace.store = &s.store;
    s.trace.digitLayout = registryDigitLayout();
    return true;
}

} // namespace

void runTimedCheck(const CheckOptions &options, CheckReport &report)
{
    std::vector<Requirement> lockReq;
    if (!readLockReq(options, lockReq, report.error)) {
        return;
    }
    TimedSearch s;
    s.progress = progressStart(options.progress);
    if (!prepare(s, options, report)) {
        return;
    }
    s.trace.reduced = report.reduced = searchKeepsClasses(options, lockReq, report.digitsNamedBy);
    if (!s.trace.reduced && options.digits > 3) {
        /* Every state of ten digit values is far beyond memory: as --no-symmetry, three at most. */
        report.error = "the requirement " + report.digitsNamedBy +
                       " names a digit value, so the timed search keeps every state, and takes --digits 1 to 3";
        return;
    }
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        report.properties[p].where = "symbolic transitions";
    }
    planRequirements(s, lockReq);
    backendRunLoop(timedBoundary, &s);
    progressEnd(s.progress);
    report.searchSeconds = secondsNow() - s.progress.startSeconds;
    reportDigitValues(s, report);
    report.states = s.store.nodes.size();
    report.storeBytes = zoneStoreBytes(s.store);
    reportViolations(s);
    decideRequirements(s);
    /* The runs kept for reuse are of no more use: their memory goes to the searches below. */
    s.knownOf = NumberMap();
    s.knownRuns = std::vector<KnownRuns>();
    s.knownGoals = std::vector<uint16_t>();

    /* The searches of their own run only for properties asked for (the others are reported skipped). */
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
    report.concreteStates = timedConcreteStates(s.trace);
    report.seconds = secondsNow() - s.progress.startSeconds;
    report.peakBytes = peakBytes();
}
