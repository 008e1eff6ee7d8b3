/*
 * response.cpp - the response monitors; see response.h.
 */
#include "response.h"

#include "../../src/Defind.h"
#include "../trace.h"
#include "pass.h"

namespace {

bool anyAlarmOn(const SystemVars &vars, const PackedView &s)
{
    return s(vars.alarm[0]) == ON || s(vars.alarm[1]) == ON || s(vars.alarm[2]) == ON;
}
bool allAlarmsOff(const SystemVars &vars, const PackedView &s)
{
    return !anyAlarmOn(vars, s);
}
void alarmExpect(const SystemVars &vars, const PackedView &end, CounterRun &run)
{
    for (int c = 0; c < 3; c++) {
        if (end(vars.alarm[c]) == ON) {
            run.expectName = ALARM_NAMES[c];
            break;
        }
    }
    run.expectValue = OFF;
}
/*
 * The alarm channels share one stamp, and with no key pressed one more alarm
 * can still start: the entry time-out's, which restarts the limit for every
 * channel on. While its timer runs, the bound is that time-out's, then the alarm's.
 */
int32_t alarmAfterEntry(const SystemVars &vars, const PackedView &s, uint32_t period, bool passAtMinusOne)
{
    if (s(vars.passwordTick) == -1) {
        return 0;
    }
    return responsePasses(ENTRY_TIMEOUT_MS + (passAtMinusOne ? 1 : 0), period, false);
}

/* What the person did (monitors/pass.h): the phase, the running entry. */
Observer observerOf(const PackedView &s)
{
    return observerUnpack(stateBitsGet(s.state, stateRegistryBits(), OBSERVER_BITS));
}
bool normalPhase(const PackedView &s)
{
    return observerOf(s).normalPhase();
}

bool entryRuns(const SystemVars & /*vars*/, const PackedView &s)
{
    const Observer observer = observerOf(s);
    return observer.normalPhase() && observer.entryDigits > 0;
}
bool entryEnded(const SystemVars &vars, const PackedView &s)
{
    return !entryRuns(vars, s);
}
/* A person sees an entry cancelled by the entry-cancelled alarm coming on at the pass its limit passed. */
void entryExpect(const SystemVars & /*vars*/, const PackedView & /*end*/, CounterRun &run)
{
    run.expectName = ALARM_NAMES[2];
    run.expectValue = ON;
}

bool lockOpenDoorClosed(const SystemVars &vars, const PackedView &s)
{
    return normalPhase(s) && s(vars.lockState) == STATE_LOCK_OPEN && s(vars.door) == CLOSED;
}
bool lockClosed(const SystemVars &vars, const PackedView &s)
{
    return s(vars.lockState) == STATE_LOCK_CLOSE && s(vars.lock) == CLOSED;
}
void lockExpect(const SystemVars &vars, const PackedView &end, CounterRun &run)
{
    const bool deviceClosed = end(vars.lock) == CLOSED;
    run.expectName = deviceClosed ? "lock_state" : "lock";
    run.expectValue = deviceClosed ? STATE_LOCK_CLOSE : CLOSED;
}

/* The keypad light of the setting phase stays lit until the password is set: the normal phase's. */
bool lightOnNormal(const SystemVars &vars, const PackedView &s)
{
    return normalPhase(s) && s(vars.backlight) == ON;
}
bool lightOff(const SystemVars &vars, const PackedView &s)
{
    return s(vars.backlight) == OFF;
}
void lightExpect(const SystemVars & /*vars*/, const PackedView & /*end*/, CounterRun &run)
{
    run.expectName = "backlight";
    run.expectValue = OFF;
}

const int32_t UNKNOWN_DISTANCE = -1;
const int32_t NEVER = 0x3FFFFFFF;

/*
 * Per state, the idle passes (at period index pi) until the response is
 * done, NEVER when it never is: along the chain of idle passes, a functional
 * graph, each state once.
 */
void idleDistances(const Graph &graph, const ResponseMonitor &monitor, int pi, std::vector<int32_t> &distance)
{
    std::vector<uint32_t> chain;
    distance.assign(graph.states(), UNKNOWN_DISTANCE);
    for (uint32_t s = 0; s < graph.states(); s++) {
        chain.clear();
        uint32_t at = s;
        while (distance[at] == UNKNOWN_DISTANCE) {
            if (monitor.done(graph.vars, graph.view(at))) {
                distance[at] = 0;
                break;
            }
            distance[at] = NEVER; /* on the chain: a cycle back here never ends */
            chain.push_back(at);
            at = graph.idleTarget(at, pi);
        }
        int32_t tail = distance[at];
        for (size_t i = chain.size(); i-- > 0;) {
            tail = tail >= NEVER ? NEVER : tail + 1;
            distance[chain[i]] = tail;
        }
    }
}

/* The counterexample from state s: `passes` idle passes, then the expect that fails. */
CounterRun responseRun(const Graph &graph, const ResponseMonitor &monitor, uint32_t s, int pi, int32_t passes)
{
    const uint32_t idle = graph.action(0, pi);
    CounterRun run = graphRun(graph, s, std::vector<uint32_t>(static_cast<size_t>(passes), idle));
    uint32_t end = s;
    for (int32_t i = 0; i < passes; i++) {
        end = graph.idleTarget(end, pi);
    }
    monitor.expect(graph.vars, graph.view(end), run);
    return run;
}

} // namespace

const ResponseMonitor ALARMS_END = {ALARM_TIMEOUT_MS,
                                    0,
                                    anyAlarmOn,
                                    allAlarmsOff,
                                    alarmExpect,
                                    alarmAfterEntry,
                                    "an alarm channel stayed on past its time-out"};
const ResponseMonitor ENTRY_TIMES_OUT = {
    ENTRY_TIMEOUT_MS, 0, entryRuns, entryEnded, entryExpect, nullptr, "an unfinished entry was not cancelled in time"};
const ResponseMonitor AUTO_LOCKS = {AUTO_LOCK_MS,
                                    1,
                                    lockOpenDoorClosed,
                                    lockClosed,
                                    lockExpect,
                                    nullptr,
                                    "the lock stayed open with the door closed past the auto-lock time"};
const ResponseMonitor BACKLIGHT_DIMS = {
    BACKLIGHT_MS, 0, lightOnNormal, lightOff, lightExpect, nullptr, "the keypad light stayed on past its time"};

int32_t responsePasses(int limitMs, uint32_t period, bool passAtMinusOne)
{
    const uint32_t limit = static_cast<uint32_t>(limitMs) + (passAtMinusOne ? 1u : 0u);
    return static_cast<int32_t>((limit + period - 1) / period);
}

PropertyResult checkResponse(const Graph &graph, const ResponseMonitor &monitor)
{
    PropertyResult result;
    result.where = "states";
    std::vector<int32_t> distance;
    for (int pi = 0; pi < graph.periodCount; pi++) {
        const uint32_t period = graph.options->periods[static_cast<size_t>(pi)];
        const int32_t bound = responsePasses(monitor.limitMs, period, graph.passAtMinusOne) + monitor.extraPasses;
        idleDistances(graph, monitor, pi, distance);
        for (uint32_t s = 0; s < graph.states(); s++) {
            const PackedView state = graph.view(s);
            if (!monitor.applies(graph.vars, state)) {
                continue;
            }
            if (pi == 0) {
                result.checked++;
            }
            const int32_t stateBound =
                bound + (monitor.widen != nullptr ? monitor.widen(graph.vars, state, period, graph.passAtMinusOne) : 0);
            if (distance[s] > stateBound && result.verdict != VERDICT_VIOLATED) {
                result.verdict = VERDICT_VIOLATED;
                result.note = monitor.note;
                result.runs.push_back(responseRun(graph, monitor, s, pi, stateBound));
            }
        }
    }
    return result;
}
