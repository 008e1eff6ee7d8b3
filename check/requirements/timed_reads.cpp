/*
 * timed_reads.cpp - what the timed walk can read of a requirement, and one
 * run of a pass as its props read it; see timed_walk.h.
 */
#include "timed_walk.h"

#include "../../sim/registry.h"
#include "../../src/Defind.h"
#include "names.h"
#include "props.h"
#include "timed_recovery.h"

namespace {

// Scans the followed timers in order and gives the first whose stamp variable is this one, or -1
// when no timer the search follows stamps it.
int timerOfStamp(const TimedTrace &trace, int variable)
{
    for (int t = 0; t < TIMERS; t++) {
        if (trace.stamps[t] == variable) {
            return t;
        }
    }
    return -1;
}

/*
 * A term a search cannot read (names.h: termUnreadable), or a stamp of a
 * timer this search does not follow: why; else empty.
 */
std::string propUnreadable(const TimedTrace &trace, const Prop &prop)
{
    for (const PropNode &node : prop.nodes) {
        std::string why = termUnreadable(node);
        // A stamp is unreadable only when termUnreadable found nothing and no followed timer
        // stamps it, so termUnreadable's reason takes precedence.
        if (why.empty() && node.variable >= 0 && sharedVariable(node.variable).kind == SHARED_STAMP &&
            timerOfStamp(trace, node.variable) < 0) {
            why = std::string(sharedVariable(node.variable).name) + " is the stamp of no timer the search follows";
        }
        // The first unreadable node decides, and its reason is prefixed with the prop's text.
        if (!why.empty()) {
            return prop.text + ": " + why;
        }
    }
    return "";
}

} // namespace

std::string propsUnreadable(const TimedTrace &trace, const Requirement &r)
{
    // Props are tried in the order p, q, open, close, and only the first reason found is returned.
    for (const Prop *prop : {&r.p, &r.q, &r.open, &r.close}) {
        std::string why = propUnreadable(trace, *prop);
        if (!why.empty()) {
            return why;
        }
    }
    return "";
}

std::string walkUnsupported(const TimedTrace &trace, const Requirement &r)
{
    // A recoverable requirement always gets a non-empty reason, so the walk never takes it: either
    // its props are unreadable, or it is left to the successors' recovery check.
    if (r.pattern == PATTERN_RECOVERABLE) {
        const std::string why = propsUnreadable(trace, r);
        return !why.empty() ? why
                            : "recovery is decided from the timed search's successors, at most " +
                                  std::to_string(MOST_TIMED_RECOVERIES) + " requirements a check";
    }
    return propsUnreadable(trace, r);
}

bool readsCountMinusOne(const Requirement &r)
{
    const int term = derivedTermFind("countMinusOne");
    for (const Prop *prop : {&r.p, &r.q, &r.open, &r.close}) {
        for (const PropNode &node : prop->nodes) {
            // A node reads countMinusOne when it is a derived term whose value is that term's
            // index.
            if (node.op == PROP_DERIVED && node.value == term) {
                return true;
            }
        }
    }
    return false;
}

namespace {

/* Every stamp as a prop reads it (props.h: STAMP_IDLE, STAMP_RUNS, STAMP_STARTED), from the sets' running timers. */
void stampsByRunning(const TimedTrace &trace, uint32_t running, uint32_t started, SharedSnapshot &values)
{
    // Bit t of running and started picks timer t's stamp value; for example, running 0b101 and
    // started 0b100 give timer 0 RUNS, timer 1 IDLE and timer 2 STARTED.
    for (int t = 0; t < TIMERS; t++) {
        const bool runs = (running >> t & 1) != 0;
        values.values[trace.stamps[t]] = !runs ? STAMP_IDLE : (started >> t & 1) != 0 ? STAMP_STARTED : STAMP_RUNS;
    }
}

} // namespace

void readRun(const TimedPassContext &context, const PassStart &start, const PassResult &run, int taken, RunRead &read)
{
    const TimedTrace &trace = *context.trace;
    read.before = start.before;
    read.after = run.after;
    // Started is 0 before the pass, so no stamp reads STARTED there; after the pass, the running
    // set comes from run.q.
    stampsByRunning(trace, start.running, 0, read.before);
    stampsByRunning(trace, timedRunning(context, run.q), run.started, read.after);
    read.derived = DerivedPass{};
    read.derived.before = observerUnpack(start.ghost);
    read.derived.after = observerUnpack(run.ghost);
    read.derived.taken = taken;
    read.derived.lockBefore = read.before.values[trace.vars.lock];
    // This is true only for the run whose count is MINUS_ONE_COUNT.
    read.derived.countMinusOne = run.count == MINUS_ONE_COUNT;
    for (int i = 0; i < PASSWORD_DIGITS; i++) {
        read.derived.passwordBefore[i] = read.before.values[trace.vars.password[i]];
    }
}
