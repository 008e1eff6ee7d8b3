/*
 * pass.cpp - the monitors of one pass; see pass.h.
 */
#include "pass.h"

#include "../../src/Defind.h"

#include "../../sim/scenario.h"

uint32_t observerPack(const Observer &observer)
{
    return static_cast<uint32_t>(observer.settingDigits) | static_cast<uint32_t>(observer.entryDigits) << 3 |
           (observer.matched ? 1u : 0u) << 5;
}

Observer observerUnpack(uint32_t bits)
{
    Observer observer;
    observer.settingDigits = static_cast<int>(bits & 7u);
    observer.entryDigits = static_cast<int>(bits >> 3 & 3u);
    observer.matched = (bits >> 5 & 1u) != 0;
    return observer;
}

namespace {

bool isDigitKey(int taken)
{
    return taken >= 0 && taken <= 9;
}

} // namespace

uint32_t observeEntry(const SystemVars &vars, const SharedSnapshot &before, uint32_t ghost, int taken,
                      const SharedSnapshot &after, bool &rightFourth)
{
    rightFourth = false;
    Observer o = observerUnpack(ghost);
    if (!o.normalPhase()) {
        o.settingDigits += isDigitKey(taken) ? 1 : 0;
        return observerPack(o);
    }
    const bool entryDigit = isDigitKey(taken) && before.values[vars.lock] == CLOSED;
    if (entryDigit) {
        const bool digitMatches = before.values[vars.password[o.entryDigits]] == taken;
        o.matched = (o.entryDigits == 0 || o.matched) && digitMatches;
        o.entryDigits++;
        if (o.entryDigits == PASSWORD_DIGITS) {
            rightFourth = o.matched;
            o.entryDigits = 0;
            o.matched = false;
        }
    } else if (isDigitKey(taken)) {
        /* A digit taken while the device is open starts no entry and ends one that ran. */
        o.entryDigits = 0;
        o.matched = false;
    }
    /* The alarm's time begins again in the pass (a timer started at the count -1 holds 0). */
    const int count = after.values[vars.tick];
    const bool alarmStarted = after.values[vars.alarmTick] == (count == -1 ? 0 : count);
    if ((before.values[vars.alarm[2]] == OFF || (alarmStarted && !entryDigit)) && after.values[vars.alarm[2]] == ON) {
        /* The entry-cancelled alarm came on, or began again in a pass that took no digit of an entry (only the
           entry's time-out starts it then): whatever entry ran is over. */
        o.entryDigits = 0;
        o.matched = false;
    }
    return observerPack(o);
}

bool fourthReady(const SystemVars &vars, const SharedSnapshot &state, uint32_t ghost)
{
    return fourthDigitNext(observerUnpack(ghost), state.values[vars.lock]) && state.values[vars.cover] == OPENED;
}
