/*
 * timed_walk_run.cpp - a break found by the requirements' walk of the timed
 * search as a run of the system, and that run on the real loop; see
 * timed_walk.h.
 */
#include "timed_walk_run.h"
#include "../../sim/harness.h"
#include "../check_backend.h"
#include "../monitors/pass.h"
#include "../pass_times.h"
#include "../timed_trace.h"
#include "../trace_sink.h"
#include "observer.h"
#include "props.h"

namespace {

/*
 * The constraints of the path, with pass joinedAt (-1: none) at the count -1
 * among the passes whose ages there were joined in; the pass at the count
 * -1, if any (false with why when two).
 */
bool pathConstraints(const TimedTrace &trace, const std::vector<WalkPass> &path, const int32_t *bounds, int joinedAt,
                     std::vector<TimeConstraint> &out, int &minusPass, std::string &why)
{
    out.clear();
    int startedAt[TIMERS] = {-1, -1, -1, -1};
    int64_t lateBy[TIMERS] = {};
    int resetAt[MOST_OBSERVER_CLOCKS] = {};
    minusPass = -1;
    for (int j = 0; j < static_cast<int>(path.size()); j++) {
        const WalkPass &p = path[static_cast<size_t>(j)];
        const SpacingRange &range = trace.options->spacing[p.range];
        if (j > 0) {
            // Each pair of passes gets the spacing range before the later one as a pair of
            // differences. {a, b, c} bounds the time of pass a minus that of pass b by c, so these
            // give low <= t[j] - t[j-1] <= high.
            out.push_back({j, j - 1, range.high});
            out.push_back({j - 1, j, -static_cast<int64_t>(range.low)});
        }
        // Cell constraints apply only to timers whose starting pass lies on this path. startedAt
        // is updated after this, so a timer started at pass j constrains passes from j+1 on.
        for (int t = 0; t < TIMERS; t++) {
            if (startedAt[t] >= 0) {
                cellConstraints(p.cells, t, j, startedAt[t], lateBy[t], out);
            }
        }
        for (int c = 0; c < MOST_OBSERVER_CLOCKS; c++) {
            const int32_t bound = bounds[ZONE_SIZE + c];
            if ((p.tested >> c & 1) != 0) {
                // A tested clock reads its age since its last reset. For example, with a bound of
                // 500, a reset at pass 2 and a test at pass 5 that was not reached, the constraint
                // is t[5] - t[2] <= 499. If it was reached, it is t[5] - t[2] >= 500.
                out.push_back((p.reached >> c & 1) != 0 ? TimeConstraint{resetAt[c], j, -bound}
                                                        : TimeConstraint{j, resetAt[c], bound - 1});
            }
            // The reset is recorded after the test, so a test at the same pass reads the age
            // before that pass sets it to 0.
            resetAt[c] = (p.reset >> c & 1) != 0 ? j : resetAt[c];
        }
        // A pass runs at the count -1 either because the walk took it so, or because it is the
        // joined pass being tried now. At most one such pass fits a single run's start.
        if (p.run == RUN_MINUS_ONE || j == joinedAt) {
            if (minusPass >= 0) {
                why = "it needs two passes at the count -1";
                return false;
            }
            minusPass = j;
        }
        for (int t = 0; t < TIMERS; t++) {
            if ((p.runningAfter >> t & 1) == 0) {
                startedAt[t] = -1;
            } else if ((p.started >> t & 1) != 0) {
                startedAt[t] = j;
                // Whether the starting pass ran at the count -1 is carried to cellConstraints for
                // every later pass of this timer.
                lateBy[t] = p.run == RUN_MINUS_ONE || j == joinedAt ? 1 : 0;
            }
        }
    }
    return true;
}

/* A run going through the real loop, its passes read into passes. */
struct RealRun {
    // All pointers refer to the caller's objects and must outlive backendRunLoop. ghost holds the
    // packed entry observer and starts at 0.
    const SystemVars *vars = nullptr;
    const CounterRun *run = nullptr;
    RealPasses *passes = nullptr;
    size_t step = 0;
    uint32_t count = 0;
    uint32_t ghost = 0;
    SharedSnapshot before{};
    bool done = false;
};

// backendRunLoop calls this at each pass boundary. The first call records nothing, and each later
// call records the pass just ended before returning the count for the next one.
uint32_t realBoundary(void *search)
{
    RealRun &c = *static_cast<RealRun *>(search);
    if (c.step > 0) {
        SharedSnapshot after;
        sharedSnapshotTake(after);
        const int taken = backendTakenKey();
        bool rightFourth = false;
        c.ghost = observeEntry(*c.vars, c.before, c.ghost, taken, after, rightFourth);
        c.passes->counts.push_back(c.count);
        c.passes->befores.push_back(c.before);
        c.passes->afters.push_back(after);
        c.passes->taken.push_back(taken);
        c.passes->ghosts.push_back(c.ghost);
    }
    c.count = counterPassNext(*c.run, c.step, c.count, c.before, c.done);
    return c.count;
}

} // namespace

bool walkWitness(const TimedTrace &trace, const std::vector<WalkPass> &path, const int32_t *bounds, CounterRun &run,
                 std::string &why)
{
    std::vector<TimeConstraint> constraints;
    int minusPass = -1;
    const int passes = static_cast<int>(path.size());
    std::vector<int64_t> times;
    bool solved = false;
    /* At the ordinary count first, then each joined pass at -1 in turn. */
    for (int joinedAt = -1; joinedAt < passes && !solved; joinedAt++) {
        // Only passes whose run at -1 was joined into their ages are worth trying at that count.
        if (joinedAt >= 0 && path[static_cast<size_t>(joinedAt)].joined == 0) {
            continue;
        }
        std::string refused;
        solved = pathConstraints(trace, path, bounds, joinedAt, constraints, minusPass, refused) &&
                 solveTimes(passes, constraints, times);
        // A refusal from pathConstraints replaces any earlier reason. An unsolvable try leaves the
        // reason as it was.
        why = refused.empty() ? why : refused;
    }
    if (!solved) {
        why = why.empty() ? "no whole-millisecond spacings give the outcomes of its tests" : why;
        return false;
    }
    uint32_t start = trace.options->start;
    if (minusPass >= 0) {
        // The start is chosen so that pass minusPass lands exactly on MINUS_ONE_COUNT. For
        // example, a time of 300 gives start = MINUS_ONE_COUNT - 300, in unsigned arithmetic.
        start = MINUS_ONE_COUNT - static_cast<uint32_t>(times[static_cast<size_t>(minusPass)]);
    } else {
        for (const int64_t t : times) {
            // If no pass should be at -1 but the configured start would put one there, the start
            // moves to 0.
            start = start + static_cast<uint32_t>(t) == MINUS_ONE_COUNT ? 0 : start;
        }
    }
    run.start = start;
    run.steps.clear();
    for (int j = 0; j < passes; j++) {
        CounterStep step;
        // Pass 0 has no solved difference, so it takes the lowest spacing of range 0.
        step.period = j == 0 ? trace.options->spacing[0].low
                             : static_cast<uint32_t>(times[static_cast<size_t>(j)] - times[static_cast<size_t>(j) - 1]);
        const int keyOf = trace.inputKeys[path[static_cast<size_t>(j)].input];
        // A negative key for the input means the pass presses no key.
        if (keyOf >= 0) {
            step.keys.push_back(keyOf);
        }
        run.steps.push_back(step);
    }
    return true;
}

bool walkRunReal(const TimedTrace &trace, const CounterRun &run, RealPasses &passes)
{
    passes = RealPasses();
    RealRun c;
    c.vars = &trace.vars;
    c.run = &run;
    c.passes = &passes;
    // An empty run is refused without entering the loop. Otherwise done reports whether
    // counterPassNext reached the run's end.
    if (run.steps.empty()) {
        return false;
    }
    backendRunLoop(realBoundary, &c);
    return c.done;
}

PassRead realPassRead(const TimedTrace &trace, const RealPasses &passes, size_t j)
{
    static const Graph none;
    DerivedPass derived{};
    // Before the first pass, the entry observer is at its packed start, 0.
    derived.before = observerUnpack(j == 0 ? 0 : passes.ghosts[j - 1]);
    derived.after = observerUnpack(passes.ghosts[j]);
    derived.taken = passes.taken[j];
    derived.lockBefore = passes.befores[j].values[trace.vars.lock];
    derived.countMinusOne = passes.counts[j] == MINUS_ONE_COUNT;
    for (int i = 0; i < PASSWORD_DIGITS; i++) {
        derived.passwordBefore[i] = passes.befores[j].values[trace.vars.password[i]];
    }
    // The returned read points into passes, so passes must outlive it.
    return PassRead{none, 0, 0, passes.taken[j], derived, true, &passes.befores[j], &passes.afters[j]};
}

bool walkConfirm(const TimedTrace &trace, const Requirement &r, const CounterRun &run)
{
    RealPasses passes;
    if (!walkRunReal(trace, run, passes)) {
        return false;
    }
    ObserverState state = observerStart(r);
    for (size_t j = 0; j < passes.afters.size(); j++) {
        const ObserverStep step =
            observerStep(r, state, observerProps(r, realPassRead(trace, passes, j), run.steps[j].period));
        const bool last = j + 1 == passes.afters.size();
        // The break must fall exactly at the last pass. Breaking earlier, or not at all, means the
        // run differs from the walk's path.
        if ((step.broke != BREAK_NONE) != last) {
            return false; /* it breaks before the last pass, or not at it */
        }
        state = step.next;
    }
    if (run.expectName.empty()) {
        return true;
    }
    const int variable = sharedVariableFind(run.expectName.c_str());
    // An unknown expect variable does not confirm the break. Otherwise the expect fails when the
    // final value differs.
    return variable >= 0 && passes.afters.back().values[variable] != run.expectValue;
}

void showBreak(const TimedTrace &trace, const Requirement &r, const std::vector<WalkPass> &path, const int32_t *bounds,
               PropertyResult &result)
{
    // The copy keeps the first run's description and expect. walkWitness fills in its start and
    // steps.
    CounterRun run = result.runs.front();
    std::string why;
    if (!walkWitness(trace, path, bounds, run, why)) {
        result.verdict = VERDICT_NOT_CHECKED;
        result.note = "spurious: a break on the sets of ages, but " + why + " (" + result.note + ")";
        result.runs.clear();
    } else if (!walkConfirm(trace, r, run)) {
        result.verdict = VERDICT_NOT_CHECKED;
        result.note = "spurious: a break on the sets of ages, but its run on the real loop keeps the requirement (" +
                      result.note + ")";
        result.runs.clear();
    } else {
        result.note += " (confirmed on the real loop)";
        // Only the confirmed run is kept.
        result.runs.assign(1, run);
    }
}
