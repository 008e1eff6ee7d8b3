/*
 * timed_trace.cpp - counterexamples of the timed search; see timed_trace.h.
 */
#include "timed_trace.h"

#include "../src/Defind.h"
#include "check_backend.h"
#include "monitors/bounds.h"
#include "monitors/pass.h"
#include "pass_times.h"
#include "timed_pass.h"
#include "trace_sink.h"

#include "../sim/harness.h"

#include <algorithm>

namespace {

/* The constraints of pass j on timer t, started at pass s (late: at the count -1, stamped 1 ms after it). */
void timerConstraints(const TimedTrace &trace, const TimedViolation &v, bool last, uint32_t cells, int t, int j, int s,
                      int64_t late, std::vector<TimeConstraint> &out)
{
    /* The stamp's age at pass j is T[j] - T[s] - late. */
    const int64_t cap = trace.extrapolation[t + 1];
    if (last && v.point[t + 1] <= cap) {
        out.push_back({j, s, v.point[t + 1] + late});
        out.push_back({s, j, -(v.point[t + 1] + late)});
    } else if (last) {
        out.push_back({s, j, -(cap + 1 + late)});
    } else {
        /* The cell of its ages: between the limits it is tested against that the pass's run stands for. */
        cellConstraints(cells, t, j, s, late, out);
    }
}

/* The start count: the one pass at -1 reads -1; with none, --start unless a pass would read -1 by chance. */
uint32_t startCount(const TimedTrace &trace, int minusPass, const std::vector<int64_t> &times)
{
    if (minusPass >= 0) {
        return MINUS_ONE_COUNT - static_cast<uint32_t>(times[static_cast<size_t>(minusPass)]);
    }
    uint32_t start = trace.options->start;
    for (int64_t t : times) {
        if (start + static_cast<uint32_t>(t) == MINUS_ONE_COUNT) {
            start = 0;
        }
    }
    return start;
}

struct Confirm {
    const SystemVars *vars = nullptr;
    const CounterRun *run = nullptr;
    uint32_t ghost = 0; /* the entry observer's bit, kept along the run */
    uint32_t ghostBefore = 0;
    size_t step = 0;
    uint32_t count = 0;
    SharedSnapshot before{};
    SharedSnapshot after{};
    int taken = -1;
    bool done = false;
};

uint32_t confirmBoundary(void *search)
{
    Confirm &c = *static_cast<Confirm *>(search);
    if (c.step > 0) {
        sharedSnapshotTake(c.after);
        c.taken = backendTakenKey();
        bool rightFourth = false;
        c.ghostBefore = c.ghost;
        c.ghost = observeEntry(*c.vars, c.before, c.ghost, c.taken, c.after, rightFourth);
    }
    c.count = counterPassNext(*c.run, c.step, c.count, c.before, c.done);
    return c.count;
}

/* The whole x from u to v of max(0, c + s x), for a slope s of -1, 0 or 1. */
int64_t sumPositive(int64_t u, int64_t v, int64_t c, int64_t s)
{
    if (s > 0) {
        u = std::max(u, 1 - c);
    } else if (s < 0) {
        v = std::min(v, c - 1);
    } else if (c <= 0) {
        return 0;
    }
    if (u > v) {
        return 0;
    }
    return (v - u + 1) * c + s * (u + v) * (v - u + 1) / 2;
}

/*
 * The whole points (x, y) with lx <= x <= ux, ly <= y <= uy and
 * a <= x - y <= b: the sum over x of the length of y's range, which is
 * linear in x between the two points where a bound of y changes hands.
 */
int64_t pointsInPlane(int64_t lx, int64_t ux, int64_t ly, int64_t uy, int64_t a, int64_t b)
{
    const int64_t upperTurn = uy + a; /* up to here y <= x - a binds, then y <= uy */
    const int64_t lowerTurn = ly + b; /* up to here y >= ly binds, then y >= x - b */
    int64_t cuts[4] = {lx, upperTurn + 1, lowerTurn + 1, ux + 1};
    std::sort(cuts + 1, cuts + 3);
    int64_t total = 0;
    for (int k = 0; k < 3; k++) {
        const int64_t u = std::max(lx, cuts[k]);
        const int64_t v = std::min(ux, cuts[k + 1] - 1);
        if (u > v) {
            continue;
        }
        const bool upperMoves = v <= upperTurn;
        const bool lowerMoves = u > lowerTurn;
        const int64_t c = (upperMoves ? -a : uy) - (lowerMoves ? -b : ly) + 1;
        const int64_t s = (upperMoves ? 1 : 0) - (lowerMoves ? 1 : 0);
        total += sumPositive(u, v, c, s);
    }
    return total;
}

/* The points of the set over the given clocks: the first walked value by value, the last two in the plane.
 * It calls itself once per clock, so at most five deep. */
// NOLINTNEXTLINE(misc-no-recursion): bounded by the number of clocks
uint64_t pointsIn(const TimedTrace &trace, const Dbm &d, const int *clocks, int count)
{
    if (dbmEmpty(d)) {
        return 0;
    }
    if (count == 0) {
        return 1;
    }
    const int c = clocks[0];
    const int32_t lo = dbmLower(d, c);
    const int32_t hi = std::min(dbmUpper(d, c), trace.extrapolation[c] + 1);
    if (count == 1) {
        return hi >= lo ? static_cast<uint64_t>(hi - lo + 1) : 0;
    }
    if (count == 2) {
        const int e = clocks[1];
        const int64_t n = pointsInPlane(lo, hi, dbmLower(d, e), std::min(dbmUpper(d, e), trace.extrapolation[e] + 1),
                                        -static_cast<int64_t>(d.m[e][c]), d.m[c][e]);
        return n > 0 ? static_cast<uint64_t>(n) : 0;
    }
    uint64_t total = 0;
    for (int32_t value = lo; value <= hi; value++) {
        Dbm at = d;
        dbmConstrainClose(at, c, 0, value);
        dbmConstrainClose(at, 0, c, -value);
        total += pointsIn(trace, at, clocks + 1, count - 1);
    }
    return total;
}

bool timerRuns(const TimedTrace &trace, const PackedState &q, int t)
{
    return stateBitsGet(q, stateFieldOffset(trace.stamps[t]), 1) != 0;
}

} // namespace

namespace {

/*
 * The constraints of the path to the violation, and the pass (if any) at the
 * count -1. pin: the last pass at the violation's ages; else only at the
 * outcomes of its limit tests, as every other pass (the broken bound's side
 * is one of them). False, with why, when the path needs two passes at -1.
 */
bool pathConstraints(const TimedTrace &trace, const TimedViolation &v, const std::vector<uint32_t> &path,
                     const std::vector<uint32_t> &vias, bool pin, std::vector<TimeConstraint> &constraints,
                     int &minusPass, std::string &why)
{
    const ZoneStore &store = *trace.store;
    const int passes = static_cast<int>(path.size());
    constraints.clear();
    int startedAt[TIMERS] = {-1, -1, -1, -1};
    int64_t lateBy[TIMERS] = {};
    minusPass = -1;
    for (int j = 0; j < passes; j++) {
        const uint32_t via = vias[static_cast<size_t>(j)];
        const SpacingRange &range = trace.options->spacing[static_cast<size_t>(viaRange(via))];
        if (j > 0) {
            constraints.push_back({j, j - 1, range.high});
            constraints.push_back({j - 1, j, -static_cast<int64_t>(range.low)});
        }
        const bool last = j == passes - 1;
        for (int t = 0; t < TIMERS; t++) {
            if (startedAt[t] >= 0) {
                timerConstraints(trace, v, last && pin, viaSplit(via), t, j, startedAt[t], lateBy[t], constraints);
            }
        }
        if (viaRun(via) == RUN_MINUS_ONE) {
            if (minusPass >= 0) {
                why = "it needs two passes at the count -1";
                return false;
            }
            minusPass = j;
        }
        if (last) {
            break;
        }
        const ZoneNode &node = store.nodes[path[static_cast<size_t>(j) + 1]];
        for (int t = 0; t < TIMERS; t++) {
            if (!timerRuns(trace, node.q, t)) {
                startedAt[t] = -1;
            } else if ((node.started >> t & 1) != 0) {
                startedAt[t] = j;
                lateBy[t] = viaRun(via) == RUN_MINUS_ONE ? 1 : 0;
            }
        }
    }
    return true;
}

} // namespace

bool timedWitness(const TimedTrace &trace, const TimedViolation &v, CounterRun &run, std::string &why)
{
    const ZoneStore &store = *trace.store;
    std::vector<uint32_t> path; /* states from the root to the violation's source */
    for (uint32_t at = v.source; at != NO_NODE; at = store.nodes[at].parent) {
        path.push_back(at);
    }
    std::reverse(path.begin(), path.end());
    /* Pass j leads from path[j] to path[j + 1]; the last pass is the violation's. */
    const int passes = static_cast<int>(path.size());
    std::vector<uint32_t> vias;
    for (size_t j = 1; j < path.size(); j++) {
        vias.push_back(store.nodes[path[j]].via);
    }
    vias.push_back(v.via);
    /*
     * The violation's ages may come from a set that joined in the ages of a
     * pass at the count -1 that this path does not take: when no spacings
     * give them, the last pass is taken anywhere its limit tests have their
     * outcomes, on the path's own passes, and the run on the real loop
     * decides (timedConfirm).
     */
    std::vector<TimeConstraint> constraints;
    std::vector<int64_t> times;
    int minusPass = -1;
    bool solved = false;
    for (int pin = 1; pin >= 0 && !solved; pin--) {
        if (!pathConstraints(trace, v, path, vias, pin != 0, constraints, minusPass, why)) {
            return false;
        }
        solved = solveTimes(passes, constraints, times);
    }
    if (!solved) {
        why = "no whole-millisecond spacings give the outcomes of its limit tests";
        return false;
    }
    run = CounterRun();
    run.start = startCount(trace, minusPass, times);
    for (int j = 0; j < passes; j++) {
        CounterStep step;
        step.period = j == 0 ? trace.options->spacing[0].low
                             : static_cast<uint32_t>(times[static_cast<size_t>(j)] - times[static_cast<size_t>(j) - 1]);
        const int keyOf = trace.inputKeys[static_cast<size_t>(viaInput(vias[static_cast<size_t>(j)]))];
        if (keyOf >= 0) {
            step.keys.push_back(keyOf);
        }
        run.steps.push_back(step);
    }
    run.expectName = v.expectName;
    run.expectValue = v.expectValue;
    return true;
}

namespace {

/* Runs the whole run on the real loop; false when it did not end. */
bool runOnLoop(const TimedTrace &trace, const CounterRun &run, Confirm &c)
{
    c = Confirm();
    c.vars = &trace.vars;
    c.run = &run;
    if (run.steps.empty()) {
        return false;
    }
    backendRunLoop(confirmBoundary, &c);
    return c.done;
}

/* The expect of the run fails after its last pass: the variable does not hold the value it names. */
bool expectFails(const CounterRun &run, const Confirm &c)
{
    const int variable = sharedVariableFind(run.expectName.c_str());
    return variable >= 0 && c.after.values[variable] != run.expectValue;
}

/* The run goes on with `passes` idle passes `spacing` ms apart, and ends in the expect of the missing response. */
bool idleThenExpect(const TimedTrace &trace, int property, uint32_t spacing, uint32_t passes, CounterRun &run,
                    Confirm &c)
{
    for (uint32_t i = 0; i < passes; i++) {
        run.steps.push_back(CounterStep{spacing, {}});
    }
    if (!runOnLoop(trace, run, c)) {
        return false;
    }
    const char *name = "";
    int value = 0;
    if (!responseMissing(property, trace.vars, c.after, name, value)) {
        return false;
    }
    run.expectName = name;
    run.expectValue = value;
    return true;
}

/* A response due with its timer not running: idle passes until its limit has passed, then its expect. */
bool followToExpect(const TimedTrace &trace, int property, CounterRun &run, Confirm &c)
{
    int timer = -1;
    for (int t = 0; t < TIMERS; t++) {
        timer = RESPONSE_BOUNDS[t].property == property ? t : timer;
    }
    if (timer < 0) {
        return false;
    }
    uint32_t longest = 1;
    for (const SpacingRange &range : trace.options->spacing) {
        longest = std::max(longest, range.high);
    }
    /* Within the limit of the next pass, rounded up: one pass more than the limit needs, and one for the start. */
    const uint32_t passes = (static_cast<uint32_t>(RESPONSE_BOUNDS[timer].limitMs) + longest - 1) / longest + 2;
    return idleThenExpect(trace, property, longest, passes, run, c);
}

/*
 * A response put off by its timer started again in an idle pass: idle passes
 * of the shortest spacing until `remaining` ms (the limit less the age the
 * timer had when it was started again) have passed, then its expect. The
 * restarted timer is then younger than its limit (it was at least one
 * spacing old), so the response has not come where the first start wanted it.
 */
bool followRestarted(const TimedTrace &trace, int property, int32_t remaining, CounterRun &run, Confirm &c)
{
    uint32_t shortest = UINT32_MAX;
    for (const SpacingRange &range : trace.options->spacing) {
        shortest = std::min(shortest, range.low);
    }
    const uint32_t wanted = static_cast<uint32_t>(std::max<int32_t>(remaining, 1));
    return idleThenExpect(trace, property, shortest, (wanted + shortest - 1) / shortest, run, c);
}

} // namespace

bool timedConfirm(const TimedTrace &trace, int property, CounterRun &run)
{
    Confirm c;
    if (!runOnLoop(trace, run, c)) {
        return false;
    }
    /* The last pass, through the same monitors, at the ages its timers really had. */
    uint32_t running = 0;
    int32_t ages[TIMERS];
    for (int t = 0; t < TIMERS; t++) {
        const int stamp = c.before.values[trace.stamps[t]];
        running |= stamp != -1 ? 1u << t : 0u;
        ages[t] = static_cast<int32_t>(c.count - static_cast<uint32_t>(stamp));
    }
    uint64_t checked[PROPERTY_COUNT] = {};
    std::vector<TimedBreak> broken;
    checkTimedPass(trace.vars, trace.stamps, c.before, c.ghostBefore, c.taken, c.after, running,
                   timersStarted(trace.stamps, c.before, c.after), ages, ages, checked, broken);
    const TimedBreak *breaks = nullptr;
    for (const TimedBreak &b : broken) {
        breaks = breaks == nullptr && b.property == property ? &b : breaks;
    }
    if (breaks == nullptr) {
        return false;
    }
    if (run.expectName.empty()) {
        const bool shown =
            breaks->side == BOUND_RESTARTED
                ? followRestarted(trace, property, RESPONSE_BOUNDS[breaks->timer].limitMs - ages[breaks->timer], run, c)
                : followToExpect(trace, property, run, c);
        if (!shown) {
            return false;
        }
    }
    /* Confirmed only where doorlock-replay, built as this checker, fails at the run's last expect. */
    return expectFails(run, c);
}

uint64_t timedConcreteStates(const TimedTrace &trace)
{
    const ZoneStore &store = *trace.store;
    uint64_t total = 0;
    for (uint32_t n = 0; n < store.nodes.size(); n++) {
        if (store.nodes[n].covered != 0) {
            continue;
        }
        Dbm d;
        zoneStoreSet(store, n, d);
        int clocks[TIMERS];
        int count = 0;
        for (int t = 0; t < TIMERS; t++) {
            if (timerRuns(trace, store.nodes[n].q, t)) {
                clocks[count++] = t + 1;
            }
        }
        /* The narrowest clocks walked value by value, the widest two counted in the plane. */
        const auto width = [&](int c) { return std::min(dbmUpper(d, c), trace.extrapolation[c] + 1) - dbmLower(d, c); };
        for (int k = 1; k < count; k++) {
            for (int j = k; j > 0 && width(clocks[j]) < width(clocks[j - 1]); j--) {
                std::swap(clocks[j], clocks[j - 1]);
            }
        }
        total += pointsIn(trace, d, clocks, count);
    }
    return total;
}

uint32_t counterPassNext(const CounterRun &run, size_t &step, uint32_t count, SharedSnapshot &before, bool &done)
{
    if (step >= run.steps.size()) {
        done = true;
        harnessEnd(0); /* does not return: the loop ends here */
    }
    const uint32_t at = counterPassStart(run, step, count, before);
    step++;
    return at;
}

uint32_t counterPassStart(const CounterRun &run, size_t step, uint32_t count, SharedSnapshot &before)
{
    const CounterStep &pass = run.steps[step];
    const uint32_t at = step == 0 ? static_cast<uint32_t>(run.start) : count + pass.period;
    sharedSnapshotTake(before);
    uint32_t marks = 0;
    for (int tapped : pass.keys) {
        marks |= 1u << tapped;
    }
    backendSetMarks(marks);
    traceSinkBeginPass();
    return at;
}

void cellConstraints(uint32_t cells, int t, int j, int s, int64_t late, std::vector<TimeConstraint> &out)
{
    int32_t low = 0;
    int32_t high = 0;
    timedCellAges(cells, t, low, high);
    if (low > -DBM_INFINITY) {
        out.push_back({s, j, -(low + late)});
    }
    if (high < DBM_INFINITY) {
        out.push_back({j, s, high + late});
    }
}
