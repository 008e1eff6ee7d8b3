/*
 * timed_pass.cpp - one real pass for the timed searches; see timed_pass.h.
 */
#include "timed_pass.h"

#include "check_backend.h"
#include "monitors/bounds.h"
#include "monitors/pass.h"
#include "trace_sink.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

[[noreturn]] void fatal(const std::string &message)
{
    fflush(stdout);
    fprintf(stderr, "doorlock-check: error: %s\n", message.c_str());
    exit(2);
}

bool runsIn(const TimedTrace &trace, const PackedState &q, int t)
{
    return stateBitsGet(q, stateFieldOffset(trace.stamps[t]), 1) != 0;
}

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

} // namespace

PassStart timedPassStart(const TimedPassContext &context, const PackedState &q)
{
    PassStart start;
    stateUnpack(q, ORDINARY_COUNT, start.before);
    start.ghost = stateBitsGet(q, context.observerOffset, OBSERVER_BITS);
    start.running = timedRunning(context, q);
    return start;
}

void timedPassLoad(const TimedPassContext &context, const PassStart &start, const int32_t *point, uint32_t count,
                   int input)
{
    SharedSnapshot now = start.before;
    for (int t = 0; t < TIMERS; t++) {
        now.values[context.trace->stamps[t]] =
            (start.running >> t & 1) != 0 ? static_cast<int>(count - static_cast<uint32_t>(point[t + 1])) : -1;
    }
    now.values[context.tickVariable] = static_cast<int>(count);
    sharedSnapshotRestore(now);
    backendSetMarks(input < 0 ? 0 : 1u << input);
    traceSinkBeginPass();
}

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
    r.ghost = observeEntry(trace.vars, start.before, start.ghost, r.taken, r.after, rightFourth);
    stateBitsSet(r.q, context.observerOffset, OBSERVER_BITS, r.ghost);
}

bool timedSameOutcome(const PassResult &a, const PassResult &b)
{
    return a.q == b.q && a.started == b.started && a.trace == b.trace && a.taken == b.taken;
}

void timedParts(const Dbm &set, uint32_t running, const std::vector<SpacingRange> &ranges, std::vector<Dbm> &parts)
{
    parts.resize(ranges.size() * SPLITS);
    for (size_t r = 0; r < ranges.size(); r++) {
        Dbm advanced = set;
        dbmAdvance(advanced, static_cast<int32_t>(ranges[r].low), static_cast<int32_t>(ranges[r].high));
        for (uint32_t split = 0; split < SPLITS; split++) {
            Dbm &part = parts[r * SPLITS + split];
            if ((split & ~running) != 0) {
                part.size = ZONE_SIZE;
                part.m[0][0] = -1; /* a timer that does not run has no outcome */
                continue;
            }
            part = advanced;
            for (int t = 0; t < TIMERS && !dbmEmpty(part); t++) {
                if ((running >> t & 1) != 0) {
                    dbmSplit(part, t + 1, RESPONSE_BOUNDS[t].limitMs, (split >> t & 1) != 0);
                }
            }
        }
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

Dbm timedSuccessor(const TimedPassContext &context, const Dbm &part, const PassResult &r, const PassResult *minusOne)
{
    Dbm next = successorSet(part, timedRunning(context, r.q), r.started, r.count == MINUS_ONE_COUNT ? -1 : 0);
    if (minusOne != nullptr) {
        /* The started timers move together by one step: the join holds the points of both and no others. */
        dbmJoin(next, successorSet(part, timedRunning(context, minusOne->q), minusOne->started, -1));
    }
    dbmExtrapolate(next, context.trace->extrapolation);
    return next;
}

Dbm timedStepSet(const TimedPassContext &context, const Dbm &part, uint32_t runningAfter, uint32_t started)
{
    Dbm next = successorSet(part, runningAfter, started, 0);
    dbmExtrapolate(next, context.trace->extrapolation);
    return next;
}
