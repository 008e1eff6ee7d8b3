/*
 * timed_pass.cpp - one real pass for the timed searches; see timed_pass.h.
 */
#include "timed_pass.h"

#include "../src/Defind.h"
#include "check_backend.h"
#include "explore.h"
#include "monitors/bounds.h"
#include "monitors/pass.h"
#include "timer_sites.h"
#include "trace_sink.h"

#include <algorithm>
#include <string>

namespace {

// Every fault found here ends the check through checkFault; being noreturn, callers need no value
// after it.
[[noreturn]] void fatal(const std::string &message)
{
    checkFault(message);
}

// The packed state keeps no stamp value, only a one-bit running flag in the stamp's field (written
// by timedPassFinish), so the lowest bit at that offset tells whether timer t runs.
bool runsIn(const TimedTrace &trace, const PackedState &q, int t)
{
    return stateBitsGet(q, stateFieldOffset(trace.stamps[t]), 1) != 0;
}

// Timers idle after the pass are released to any age, timers the pass started are set to firstAge
// (0, or -1 for the run at MINUS_ONE_COUNT), and timers still running keep their part's ages. The
// spacing clock is released so the next advance measures a new spacing from zero.
Dbm successorSet(const Dbm &part, uint32_t runningAfter, uint32_t started, int32_t firstAge)
{
    Dbm next = part;
    for (int t = 0; t < TIMERS; t++) {
        if ((runningAfter >> t & 1) == 0) {
            dbmRelease(next, t + 1);
        } else if ((started >> t & 1) != 0) {
            dbmAssign(next, t + 1, firstAge);
        }
    }
    dbmRelease(next, SPACING_CLOCK);
    return next;
}

// Filled by timerCellsBuild and read by splitByCells, timedCellAges and timedLargestLimit, so
// timerCellsBuild must succeed before any of them runs; timedTraceBuild calls it before reading
// timedLargestLimit.
TimerCells cells;

/* The set split by the cells of timers t and on (those that run), each part with its code. */
// NOLINTNEXTLINE(misc-no-recursion): once per timer, so at most four deep
void splitByCells(const Dbm &d, int t, uint32_t running, uint32_t code, uint8_t range, std::vector<TimedPart> &out)
{
    // A part emptied by an earlier cut yields no part.
    if (dbmEmpty(d)) {
        return;
    }
    // Every timer has been split: the part goes out with the code built from its cells.
    if (t == TIMERS) {
        out.push_back({range, code, d});
        return;
    }
    // An idle timer adds nothing to the code, as if it were in cell 0.
    if ((running >> t & 1) == 0) {
        splitByCells(d, t + 1, running, code, range, out);
        return;
    }
    // With sorted limits l, cell 0 holds ages below l[0], cell i holds l[i-1] to l[i]-1, and the
    // last cell holds l.back() and up. For limits {500, 3000}: ages up to 499, 500 to 2999, and
    // 3000 on.
    const std::vector<int32_t> &l = cells.limits[t];
    const int32_t lowest = dbmLower(d, t + 1);
    const int32_t highest = dbmUpper(d, t + 1);
    for (size_t cell = 0; cell <= l.size(); cell++) {
        const int32_t low = cell == 0 ? -DBM_INFINITY : l[cell - 1];
        const int32_t high = cell == l.size() ? DBM_INFINITY : l[cell] - 1;
        // Cells lying wholly outside the set's range of ages for this timer are skipped.
        if (high < lowest || low > highest) {
            continue;
        }
        Dbm part = d;
        // The copy is cut only on the sides where the cell is narrower than the set's own range.
        if (low > lowest) {
            dbmSplit(part, t + 1, low, true);
        }
        if (high < highest) {
            dbmSplit(part, t + 1, high + 1, false);
        }
        // Codes are mixed-radix: cell 2 of a timer whose stride is 3 adds 6.
        splitByCells(part, t + 1, running, code + static_cast<uint32_t>(cell) * cells.stride[t], range, out);
    }
}

} // namespace

// The order matters: the cells must exist before the extrapolation reads each timer's largest
// limit. A missing or wrongly kinded stamp variable fails with a message naming it.
bool timedTraceBuild(const CheckOptions &options, TimedTrace &trace, TimedPassContext &context, std::string &error)
{
    trace.options = &options;
    if (!searchVarsPrepare(trace.vars, error)) {
        return false;
    }
    context.trace = &trace;
    context.tickVariable = sharedVariableFind("tick");
    for (int t = 0; t < TIMERS; t++) {
        trace.stamps[t] = sharedVariableFind(RESPONSE_BOUNDS[t].stamp);
        if (trace.stamps[t] < 0 || sharedVariable(trace.stamps[t]).kind != SHARED_STAMP) {
            error = std::string("the registry has no timer stamp ") + RESPONSE_BOUNDS[t].stamp;
            return false;
        }
    }
    if (!timerCellsBuild(error)) {
        return false;
    }
    for (int t = 0; t < TIMERS; t++) {
        /* Past the largest limit + 1 no limit test and no bound tells two ages apart. */
        trace.extrapolation[t + 1] = timedLargestLimit(t) + 1;
    }
    uint32_t longest = 0;
    for (const SpacingRange &range : options.spacing) {
        longest = range.high > longest ? range.high : longest;
    }
    // Spacings never exceed the highest end of any --spacing range, so the spacing clock is
    // bounded there.
    trace.extrapolation[SPACING_CLOCK] = static_cast<int32_t>(longest);
    // The observer's bits sit just past the registry's bits in the packed state.
    context.observerOffset = stateRegistryBits();
    trace.inputKeys = searchInputKeys(options.digits);
    return true;
}

// Without reduction every searched digit key is pressed: for 3 digits the mask is 0b111.
uint32_t timedDigitsPressed(const TimedTrace &trace, const PackedState &q)
{
    const int digits = trace.options->digits;
    return trace.reduced ? digitKeysToPress(q, trace.digitLayout, digits) : (1u << digits) - 1;
}

uint32_t timedInputsRun(const TimedTrace &trace, const PackedState &q, const SharedSnapshot &before)
{
    // With the cover CLOSED no digit key runs. Inputs that are not digits 0 to 9 always run: the
    // negative one standing for no key, and the others.
    const uint32_t digits = before.values[trace.vars.cover] == CLOSED ? 0 : timedDigitsPressed(trace, q);
    uint32_t run = 0;
    for (size_t input = 0; input < trace.inputKeys.size(); input++) {
        const int keyOf = trace.inputKeys[input];
        const bool digit = keyOf >= 0 && keyOf <= 9;
        run |= !digit || (digits >> keyOf & 1) != 0 ? 1u << input : 0u;
    }
    return run;
}

// The variables are unpacked at ORDINARY_COUNT; stamps there are only running flags, and
// timedPassVariables rewrites them for each run's count and point.
PassStart timedPassStart(const TimedPassContext &context, const PackedState &q)
{
    PassStart start;
    stateUnpack(q, ORDINARY_COUNT, start.before);
    start.ghost = stateBitsGet(q, context.observerOffset, OBSERVER_BITS);
    start.running = timedRunning(context, q);
    return start;
}

// A running timer's stamp is count minus its age, so count - stamp gives back the age. At count
// 1000 with age 250 the stamp is 750. An idle timer reads -1, and tick is the count itself.
SharedSnapshot timedPassVariables(const TimedPassContext &context, const PassStart &start, const int32_t *point,
                                  uint32_t count)
{
    SharedSnapshot now = start.before;
    for (int t = 0; t < TIMERS; t++) {
        now.values[context.trace->stamps[t]] =
            (start.running >> t & 1) != 0 ? static_cast<int>(count - static_cast<uint32_t>(point[t + 1])) : -1;
    }
    now.values[context.tickVariable] = static_cast<int>(count);
    return now;
}

// A negative input means no key, so no key mark is set.
void timedPassLoad(const TimedPassContext &context, const PassStart &start, const int32_t *point, uint32_t count,
                   int input)
{
    sharedSnapshotRestore(timedPassVariables(context, start, point, count));
    backendSetMarks(input < 0 ? 0 : 1u << input);
    traceSinkBeginPass();
}

// The snapshot after the pass is read before anything else touches the variables. Any key mark
// still set means a key was pressed without being asked about, and that stops the check.
void timedPassFinish(const TimedPassContext &context, const PassStart &start, PassResult &r)
{
    const TimedTrace &trace = *context.trace;
    sharedSnapshotTake(r.after);
    if (backendMarks() != 0) {
        fatal("a key pressed in a pass was not asked about in it");
    }
    r.taken = backendTakenKey();
    r.trace = traceSinkHash();
    r.started = 0;
    // At the count -1 a timer started in the pass is stamped 0, not the count.
    const int startStamp = r.count == MINUS_ONE_COUNT ? 0 : static_cast<int>(r.count);
    SharedSnapshot packable = r.after;
    for (int t = 0; t < TIMERS; t++) {
        const int stamp = r.after.values[trace.stamps[t]];
        const int was =
            (start.running >> t & 1) != 0 ? static_cast<int>(r.count - static_cast<uint32_t>(r.point[t + 1])) : -1;
        if (stamp == -1) {
            continue;
        }
        /* Kept first: a timer of age 0 restarted in this pass keeps the same stamp and the same age. */
        if (stamp != was && stamp == startStamp) {
            r.started = static_cast<uint8_t>(r.started | 1u << t);
        } else if (stamp != was) {
            fatal(std::string("a pass set the stamp ") + RESPONSE_BOUNDS[t].stamp +
                  " to neither idle, nor its old value, nor the pass's start: the system uses time other than "
                  "through its timer helpers");
        }
        // Every running stamp is packed as the count so statePack accepts it; the loop below then
        // overwrites the field with the running flag, which is all the packed state keeps of a
        // stamp.
        packable.values[trace.stamps[t]] = static_cast<int>(r.count);
    }
    const int bad = statePack(packable, r.count, r.q);
    if (bad >= 0) {
        fatal(std::string("the shared variable ") + sharedVariable(bad).name + " holds " +
              std::to_string(r.after.values[bad]) + ", which its kind does not allow");
    }
    for (int t = 0; t < TIMERS; t++) {
        const int variable = trace.stamps[t];
        stateBitsSet(r.q, stateFieldOffset(variable), stateFieldWidth(variable),
                     r.after.values[variable] != -1 ? 1 : 0);
    }
    bool rightFourth = false;
    // The observer steps from the state before the pass and its bits are written into the packed
    // state, so two runs that differ only in the observer give different q.
    r.ghost = observeEntry(trace.vars, start.before, start.ghost, r.taken, r.after, rightFourth);
    stateBitsSet(r.q, context.observerOffset, OBSERVER_BITS, r.ghost);
}

// Returns the first difference as text, or an empty string when there is none. Tick is skipped
// because the two counts differ. Stamps are compared only as idle, started or kept, since their
// values follow the count.
std::string timedTwinDifference(const TimedPassContext &context, const PassResult &a, const PassResult &b)
{
    const TimedTrace &trace = *context.trace;
    const std::string counts = " at the count " + std::to_string(a.count) + " and ";
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        if (v == context.tickVariable) {
            continue;
        }
        int timer = -1;
        for (int t = 0; t < TIMERS; t++) {
            // Finds which timer, if any, has v as its stamp.
            timer = trace.stamps[t] == v ? t : timer;
        }
        const int x = a.after.values[v];
        const int y = b.after.values[v];
        if (timer >= 0) {
            const uint8_t bit = static_cast<uint8_t>(1u << timer);
            if ((x == -1) != (y == -1) || (a.started & bit) != (b.started & bit)) {
                const auto how = [&](const PassResult &r, int value) {
                    return std::string(value == -1 ? "idle" : (r.started & bit) != 0 ? "started" : "kept");
                };
                return std::string("the stamp ") + sharedVariable(v).name + " is " + how(a, x) + counts + how(b, y) +
                       " at " + std::to_string(b.count);
            }
        } else if (x != y) {
            return std::string("the shared variable ") + sharedVariable(v).name + " is " + std::to_string(x) + counts +
                   std::to_string(y) + " at " + std::to_string(b.count);
        }
    }
    if (a.taken != b.taken) {
        return "the pass takes the key " + std::to_string(a.taken) + counts + std::to_string(b.taken) + " at " +
               std::to_string(b.count);
    }
    if (a.trace != b.trace) {
        return "the pass writes other trace lines" + counts + "at " + std::to_string(b.count);
    }
    return std::string();
}

void timedTwinCheck(const TimedPassContext &context, const PassStart &start, int keyOf, const PassResult &a,
                    const PassResult &b)
{
    const std::string difference = timedTwinDifference(context, a, b);
    if (difference.empty()) {
        return;
    }
    // The message lists the lock state before the pass: every variable except tick and the stamps.
    std::string lockState;
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        if (v != context.tickVariable && sharedVariable(v).kind != SHARED_STAMP) {
            lockState += std::string(lockState.empty() ? "" : ", ") + sharedVariable(v).name + " " +
                         std::to_string(start.before.values[v]);
        }
    }
    fatal("a pass does different things at two counts with the same timer ages: " + difference +
          ". The system reads the count otherwise than through its timer stamps (its parity, say), which the timed "
          "search cannot follow. The pass: from " +
          lockState + "; key " + (keyOf < 0 ? std::string("none") : std::to_string(keyOf)));
}

// The outcomes agree when they have the same packed state (observer included), the same timers
// started, the same trace hash and the same key taken; the points are not compared.
bool timedSameOutcome(const PassResult &a, const PassResult &b)
{
    return a.q == b.q && a.started == b.started && a.trace == b.trace && a.taken == b.taken;
}

// Each timer's limits begin with its response bound and gain every tested limit from the timer
// sites; they are then sorted and made unique. Strides are mixed-radix: limits {500, 3000} for
// timer 0 and {1000} for timer 1 give strides 1 and 3, and 6 codes.
bool timerCellsBuild(std::string &error)
{
    TimerCells &c = cells;
    for (int t = 0; t < TIMERS; t++) {
        c.limits[t].assign(1, RESPONSE_BOUNDS[t].limitMs);
    }
    for (int k = 0; k < TIMER_SITE_COUNT; k++) {
        const TimerSite &site = TIMER_SITES[k];
        int timer = -1;
        for (int t = 0; t < TIMERS; t++) {
            timer = std::string(site.stamp) == RESPONSE_BOUNDS[t].stamp ? t : timer;
        }
        if (timer < 0) {
            error = std::string(site.file) + ":" + std::to_string(site.line) + ": the stamp " + site.stamp +
                    " is no timer the checker knows";
            return false;
        }
        if (site.limit < 1) {
            /* At the count -1 a timer started in the pass has age -1: a limit of 0 would tell it apart. */
            error = std::string(site.file) + ":" + std::to_string(site.line) + ": the timer " + site.stamp +
                    " is tested against a limit below 1 ms, which the timed search does not follow";
            return false;
        }
        c.limits[timer].push_back(site.limit);
    }
    uint64_t codes = 1;
    for (int t = 0; t < TIMERS; t++) {
        std::vector<int32_t> &l = c.limits[t];
        std::sort(l.begin(), l.end());
        l.erase(std::unique(l.begin(), l.end()), l.end());
        c.stride[t] = static_cast<uint32_t>(codes);
        codes *= l.size() + 1;
        // The bound is tested after each product, so the check stops at the first timer that takes
        // the count past MOST_CELL_CODES.
        if (codes > MOST_CELL_CODES) {
            error = "the system tests its timers against too many limits for the timed search (at most 2^22 "
                    "combinations of outcomes)";
            return false;
        }
    }
    c.codes = static_cast<uint32_t>(codes);
    return true;
}

const TimerCells &timerCells()
{
    return cells;
}

// This reverses the coding in splitByCells. With the strides above, code 4 gives timer 0 cell 4 %
// 3 = 1 (ages 500 to 2999) and timer 1 cell 4 / 3 % 2 = 1 (ages 1000 and up).
void timedCellAges(uint32_t code, int t, int32_t &low, int32_t &high)
{
    const std::vector<int32_t> &l = cells.limits[t];
    const size_t cell = code / cells.stride[t] % (l.size() + 1);
    low = cell == 0 ? -DBM_INFINITY : l[cell - 1];
    high = cell == l.size() ? DBM_INFINITY : l[cell] - 1;
}

// The list is sorted and always holds at least the response bound's limit, so back() is the
// largest.
int32_t timedLargestLimit(int t)
{
    return cells.limits[t].back();
}

// For each spacing range every clock advances by low to high, and the result is split by the
// cells. The parts are appended in range order and each records its range index.
void timedParts(const Dbm &set, uint32_t running, const std::vector<SpacingRange> &ranges,
                std::vector<TimedPart> &parts)
{
    parts.clear();
    for (size_t r = 0; r < ranges.size(); r++) {
        Dbm advanced = set;
        dbmAdvance(advanced, static_cast<int32_t>(ranges[r].low), static_cast<int32_t>(ranges[r].high));
        splitByCells(advanced, 0, running, 0, static_cast<uint8_t>(r), parts);
    }
}

uint32_t timedRunning(const TimedPassContext &context, const PackedState &q)
{
    uint32_t running = 0;
    for (int t = 0; t < TIMERS; t++) {
        running |= runsIn(*context.trace, q, t) ? 1u << t : 0u;
    }
    return running;
}

// A run at MINUS_ONE_COUNT starts its timers at age -1. When the run at -1 agreed, its successor
// is joined in with first age -1.
Dbm timedSuccessorExact(const TimedPassContext &context, const Dbm &part, const PassResult &r,
                        const PassResult *minusOne)
{
    Dbm next = successorSet(part, timedRunning(context, r.q), r.started, r.count == MINUS_ONE_COUNT ? -1 : 0);
    if (minusOne != nullptr) {
        /* The started timers move together by one step: the join holds the points of both and no others. */
        dbmJoin(next, successorSet(part, timedRunning(context, minusOne->q), minusOne->started, -1));
    }
    return next;
}

// Extrapolation past each timer's largest limit + 1 keeps the stored sets finite;
// timedSuccessorExact is the same set before that widening.
Dbm timedSuccessor(const TimedPassContext &context, const Dbm &part, const PassResult &r, const PassResult *minusOne)
{
    Dbm next = timedSuccessorExact(context, part, r, minusOne);
    dbmExtrapolate(next, context.trace->extrapolation);
    return next;
}

// A successor set with first age 0 built from given running and started masks instead of a pass
// result, extrapolated like timedSuccessor.
Dbm timedStepSet(const TimedPassContext &context, const Dbm &part, uint32_t runningAfter, uint32_t started)
{
    Dbm next = successorSet(part, runningAfter, started, 0);
    dbmExtrapolate(next, context.trace->extrapolation);
    return next;
}
