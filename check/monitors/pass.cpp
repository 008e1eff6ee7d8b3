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

/* 1: the locking device opens only by the key sensor, the lock button or a right fourth digit. */
PassVerdict opensOnlyByRight(const PassView &view)
{
    PassVerdict verdict;
    verdict.applies = true;
    const int device = view.vars.lock;
    if (view.before.values[device] == CLOSED && view.after.values[device] == OPENED &&
        view.taken != SCENARIO_KEY_LEFT && view.taken != SCENARIO_KEY_UP && !view.rightFourth) {
        verdict.broken = true;
        verdict.expectName = "lock";
        verdict.expectValue = CLOSED;
        verdict.note = "the locking device opened in a pass that took neither the key sensor, nor the lock button, "
                       "nor the fourth digit of a matching entry";
    }
    return verdict;
}

/*
 * 4: the password is the first four digits the lock took, each stored in the
 * pass that took it, and it never changes after: a digit already taken keeps
 * its value, and the digit the pass takes in the setting phase is stored at
 * its position.
 */
PassVerdict passwordFixed(const PassView &view)
{
    PassVerdict verdict;
    verdict.applies = true;
    const int setting = view.observer.settingDigits;
    for (int i = 0; i < PASSWORD_DIGITS; i++) {
        const int digit = view.vars.password[i];
        const bool takenHere = i == setting && isDigitKey(view.taken);
        if (i > setting || (i == setting && !takenHere)) {
            continue;
        }
        const int wanted = takenHere ? view.taken : view.before.values[digit];
        if (view.after.values[digit] != wanted) {
            verdict.broken = true;
            verdict.expectName = PASSWORD_NAMES[i];
            verdict.expectValue = wanted;
            verdict.note = takenHere ? "a setting digit was not stored at its position"
                                     : "a digit of the password changed after it was set";
            break;
        }
    }
    return verdict;
}

/* 5: at the end of every pass the lock state and the locking device agree. */
PassVerdict lockAgrees(const PassView &view)
{
    PassVerdict verdict;
    verdict.applies = true;
    const int lockState = view.after.values[view.vars.lockState];
    const int lockLevel = view.after.values[view.vars.lock];
    if (!((lockState == STATE_LOCK_OPEN && lockLevel == OPENED) ||
          (lockState == STATE_LOCK_CLOSE && lockLevel == CLOSED))) {
        verdict.broken = true;
        verdict.expectName = "lock";
        verdict.expectValue = lockState == STATE_LOCK_OPEN ? OPENED : CLOSED;
        verdict.note = "the lock state and the locking device disagree at the end of a pass";
    }
    return verdict;
}

/* 10: in the normal phase a pass that takes the key sensor leaves the lock open. */
PassVerdict keyAlwaysOpens(const PassView &view)
{
    PassVerdict verdict;
    verdict.applies = view.taken == SCENARIO_KEY_LEFT && view.observer.normalPhase();
    if (verdict.applies &&
        (view.after.values[view.vars.lockState] != STATE_LOCK_OPEN || view.after.values[view.vars.lock] != OPENED)) {
        verdict.broken = true;
        verdict.expectName = "lock";
        verdict.expectValue = OPENED;
        verdict.note = "a pass that took the key sensor left the lock closed";
    }
    return verdict;
}
