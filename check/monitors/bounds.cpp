/*
 * bounds.cpp - the response properties from both sides; see bounds.h.
 */
#include "bounds.h"

#include "pass.h"

#include "../../src/Defind.h"

#include "../../sim/scenario.h"

const ResponseBounds RESPONSE_BOUNDS[RESPONSE_BOUNDS_COUNT] = {
    {P_AUTO_LOCKS, "door_tick", AUTO_LOCK_MS},
    {P_ALARMS_END, "alarm_tick", ALARM_TIMEOUT_MS},
    {P_ENTRY_TIMES_OUT, "password_tick", ENTRY_TIMEOUT_MS},
    {P_BACKLIGHT_DIMS, "backlight_tick", BACKLIGHT_MS},
};

namespace {

bool anyAlarmOn(const SystemVars &v, const SharedSnapshot &s)
{
    return s.values[v.alarm[0]] == ON || s.values[v.alarm[1]] == ON || s.values[v.alarm[2]] == ON;
}

/*
 * What the timer ends is going on: the response is due when the limit
 * passes. The phase and whether an entry runs are the observer's.
 */
bool due(int property, const SystemVars &v, const SharedSnapshot &s, const Observer &observer)
{
    const bool normal = observer.normalPhase();
    switch (property) {
    case P_AUTO_LOCKS:
        return normal && s.values[v.lockState] == STATE_LOCK_OPEN && s.values[v.door] == CLOSED;
    case P_ALARMS_END:
        return anyAlarmOn(v, s);
    case P_ENTRY_TIMES_OUT:
        return normal && observer.entryDigits > 0;
    default:
        return normal && s.values[v.backlight] == ON;
    }
}

/*
 * The entry's time-out fired in the pass: the cancellation alarm came on, or
 * the entry's timer stopped in a pass that took no digit (only the fourth
 * digit stops it otherwise; the alarm may still be on from an earlier cancel).
 */
bool entryCancelled(const SystemVars &v, const SharedSnapshot &b, const SharedSnapshot &a, int taken)
{
    const bool timerStopped = b.values[v.passwordTick] != -1 && a.values[v.passwordTick] == -1;
    return (b.values[v.alarm[2]] == OFF && a.values[v.alarm[2]] == ON) || (timerStopped && !(taken >= 0 && taken <= 9));
}

/* The alarm channel that went off in the pass (ended), or is still on after it; -1 for none. */
int alarmChannel(const SystemVars &v, const SharedSnapshot &b, const SharedSnapshot &a, bool ended)
{
    for (int c = 0; c < 3; c++) {
        if (ended ? (b.values[v.alarm[c]] == ON && a.values[v.alarm[c]] == OFF) : a.values[v.alarm[c]] == ON) {
            return c;
        }
    }
    return -1;
}

/* The pass gave the response by the timer, not by a key that gives it at once (the lock button, the cover). */
bool came(int property, const BoundsView &w)
{
    const SystemVars &v = w.vars;
    switch (property) {
    case P_AUTO_LOCKS:
        return w.before.values[v.lock] == OPENED && w.after.values[v.lock] == CLOSED && w.taken != SCENARIO_KEY_UP;
    case P_ALARMS_END:
        return alarmChannel(v, w.before, w.after, true) >= 0;
    case P_ENTRY_TIMES_OUT:
        return entryCancelled(v, w.before, w.after, w.taken);
    default:
        return w.observerBefore.normalPhase() && w.before.values[v.backlight] == ON &&
               w.after.values[v.backlight] == OFF && w.taken != SCENARIO_KEY_DOWN;
    }
}

/* The expect after the pass that fails: the response's output as it was (early) or as it should be (late). */
void expectOf(int property, const BoundsView &w, bool late, BoundsVerdict &verdict)
{
    const SystemVars &v = w.vars;
    switch (property) {
    case P_AUTO_LOCKS:
        verdict.expectName = "lock";
        verdict.expectValue = late ? CLOSED : OPENED;
        return;
    case P_ALARMS_END: {
        const int channel = alarmChannel(v, w.before, w.after, !late);
        if (channel >= 0) {
            verdict.expectName = ALARM_NAMES[channel];
            verdict.expectValue = late ? OFF : ON;
        }
        return;
    }
    case P_ENTRY_TIMES_OUT:
        /* A person sees an entry cancelled by the entry-cancelled alarm coming on. */
        verdict.expectName = ALARM_NAMES[2];
        verdict.expectValue = late ? ON : OFF;
        return;
    default:
        verdict.expectName = "backlight";
        verdict.expectValue = late ? OFF : ON;
        return;
    }
}

} // namespace

bool responseMissing(int property, const SystemVars &v, const SharedSnapshot &s, const char *&expectName,
                     int &expectValue)
{
    switch (property) {
    case P_AUTO_LOCKS:
        expectName = "lock";
        expectValue = CLOSED;
        return s.values[v.lock] != CLOSED;
    case P_ALARMS_END:
        for (int c = 0; c < 3; c++) {
            if (s.values[v.alarm[c]] == ON) {
                expectName = ALARM_NAMES[c];
                expectValue = OFF;
                return true;
            }
        }
        return false;
    case P_ENTRY_TIMES_OUT:
        /* The cancellation a person sees: the entry-cancelled alarm on. */
        expectName = ALARM_NAMES[2];
        expectValue = ON;
        return s.values[v.alarm[2]] != ON;
    default:
        expectName = "backlight";
        expectValue = OFF;
        return s.values[v.backlight] != OFF;
    }
}

BoundsVerdict checkBounds(const ResponseBounds &bounds, const BoundsView &view)
{
    BoundsVerdict verdict;
    const int property = bounds.property;
    verdict.applies = due(property, view.vars, view.before, view.observerBefore);
    if (came(property, view)) {
        /* Never before the limit: the stamp's age at the pass is at least the limit (a timer started at the
           count -1 has run 1 ms more than its stamp says, never less). */
        if (!view.runs || view.lowAge < bounds.limitMs) {
            verdict.broken = true;
            verdict.side = view.runs ? BOUND_EARLY : BOUND_NO_TIMER;
            verdict.note = view.runs ? "the response came before its limit had passed since its timer started"
                                     : "the response came with its timer not running";
            expectOf(property, view, false, verdict);
            return verdict;
        }
    }
    if (view.taken >= 0 || !verdict.applies || !due(property, view.vars, view.after, view.observerAfter)) {
        return verdict;
    }
    /* With no key pressed, still due after the pass. An alarm restarted by the entry's time-out in this pass
       starts its limit again (the alarm channels share one stamp). */
    const bool restarted = property == P_ALARMS_END && entryCancelled(view.vars, view.before, view.after, view.taken);
    if (view.runs && view.highAge >= bounds.limitMs && !restarted) {
        verdict.broken = true;
        verdict.side = BOUND_LATE;
        verdict.note = "with no key pressed, the response had not come in the pass at which its limit had passed";
        expectOf(property, view, true, verdict);
    } else if (view.runs && view.started && !restarted) {
        /* The limit counts from what the person did (a key, or the entry's time-out for an alarm), not from
           the stamp: a timer started again by a pass that took no key would put the response off. No expect
           shows it at this pass; the idle passes after it do (the explicit search's, the timed trace's). */
        verdict.broken = true;
        verdict.side = BOUND_RESTARTED;
        verdict.note = "with no key pressed, the response's timer started again while the response was due, "
                       "putting it off past its limit";
    } else if (!view.runsAfter) {
        verdict.broken = true;
        verdict.side = BOUND_NO_TIMER;
        verdict.note = "with no key pressed, the response is due and its timer is not running";
    }
    return verdict;
}

uint32_t checkTimedPass(const SystemVars &vars, const int *stamps, const SharedSnapshot &before, uint32_t ghost,
                        int taken, const SharedSnapshot &after, uint32_t running, uint32_t started, const int32_t *low,
                        const int32_t *high, uint64_t *checked, std::vector<TimedBreak> &broken)
{
    bool rightFourth = false;
    const uint32_t ghostAfter = observeEntry(vars, before, ghost, taken, after, rightFourth);
    checkResponseBounds(vars, stamps, before, observerUnpack(ghost), taken, after, observerUnpack(ghostAfter), running,
                        started, low, high, checked, broken);
    return ghostAfter;
}

void checkResponseBounds(const SystemVars &vars, const int *stamps, const SharedSnapshot &before,
                         const Observer &observerBefore, int taken, const SharedSnapshot &after,
                         const Observer &observerAfter, uint32_t running, uint32_t started, const int32_t *low,
                         const int32_t *high, uint64_t *checked, std::vector<TimedBreak> &broken)
{
    for (int t = 0; t < RESPONSE_BOUNDS_COUNT; t++) {
        const bool runs = (running >> t & 1) != 0;
        const BoundsView bounds{
            vars,   before,  after,          taken,        runs, after.values[stamps[t]] != -1, (started >> t & 1) != 0,
            low[t], high[t], observerBefore, observerAfter};
        const BoundsVerdict verdict = checkBounds(RESPONSE_BOUNDS[t], bounds);
        checked[RESPONSE_BOUNDS[t].property] += verdict.applies ? 1 : 0;
        if (verdict.broken) {
            broken.push_back(
                {RESPONSE_BOUNDS[t].property, t, verdict.side, verdict.expectName, verdict.expectValue, verdict.note});
        }
    }
}

uint32_t timersStarted(const int *stamps, const SharedSnapshot &before, const SharedSnapshot &after)
{
    uint32_t started = 0;
    for (int t = 0; t < RESPONSE_BOUNDS_COUNT; t++) {
        const int stamp = after.values[stamps[t]];
        started |= stamp != -1 && stamp != before.values[stamps[t]] ? 1u << t : 0u;
    }
    return started;
}
