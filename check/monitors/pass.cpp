/*
 * pass.cpp - the monitors of one pass; see pass.h.
 */
#include "pass.h"

#include "../../src/Defind.h"

#include "../../sim/scenario.h"

uint32_t observeEntry(const SystemVars &vars, const SharedSnapshot &before, uint32_t ghost, int taken,
                      const SharedSnapshot &after, bool &rightFourth)
{
    rightFourth = false;
    uint32_t matched = ghost;
    const int stateBefore = before.values[vars.passwordState];
    if (taken >= 0 && taken <= 9 && !inSettingPhase(stateBefore) && before.values[vars.lockState] == STATE_LOCK_CLOSE) {
        const int position = entryPosition(stateBefore);
        if (position >= 0) {
            const bool digitMatches = before.values[vars.password[position]] == taken;
            matched = (position == 0 ? 1u : ghost) & (digitMatches ? 1u : 0u);
            if (position == 3) {
                rightFourth = matched != 0;
                matched = 0;
            }
        }
    }
    return isEntryState(after.values[vars.passwordState]) ? matched : 0;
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

/* 4: once set, the password never changes. */
PassVerdict passwordFixed(const PassView &view)
{
    PassVerdict verdict;
    verdict.applies = !inSettingPhase(view.before.values[view.vars.passwordState]);
    for (int i = 0; i < 4 && verdict.applies; i++) {
        const int digit = view.vars.password[i];
        if (view.after.values[digit] != view.before.values[digit]) {
            verdict.broken = true;
            verdict.expectName = PASSWORD_NAMES[i];
            verdict.expectValue = view.before.values[digit];
            verdict.note = "a digit of the password changed after it was set";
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
    verdict.applies = view.taken == SCENARIO_KEY_LEFT && !inSettingPhase(view.before.values[view.vars.passwordState]);
    if (verdict.applies &&
        (view.after.values[view.vars.lockState] != STATE_LOCK_OPEN || view.after.values[view.vars.lock] != OPENED)) {
        verdict.broken = true;
        verdict.expectName = "lock";
        verdict.expectValue = OPENED;
        verdict.note = "a pass that took the key sensor left the lock closed";
    }
    return verdict;
}
