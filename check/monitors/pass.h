/*
 * pass.h - the observer of what the person did, which the stored states of
 * both searches carry and the derived terms of requirements read.
 */
#ifndef DOORLOCK_CHECK_MONITORS_PASS_H
#define DOORLOCK_CHECK_MONITORS_PASS_H

#include "../property_ids.h"
#include "../vars.h"

#include "../../sim/registry.h"

/*
 * The observer: what the person did, as the checker tracks it, never read
 * from the password controller's state, so that a controller that skips or
 * repeats a state cannot move the monitors with it. It is kept in
 * OBSERVER_BITS free bits of every stored state (0 at start-up):
 *
 *   setting digits  the digits the lock took since start-up, up to 4: the
 *                   password is the first four, and the normal phase begins
 *                   after the fourth (bits 0-2)
 *   entry digits    the digits of the running entry, 0 to 3: the digits the
 *                   lock took while the locking device was closed since the
 *                   last entry ended as a person sees it (its fourth digit,
 *                   a digit taken while the device was open, which starts no
 *                   entry, or the entry-cancelled alarm starting: coming on,
 *                   or its time beginning again in a pass that took no digit
 *                   of an entry) (bits 3-4)
 *   matched         every digit of the running entry matched the password at
 *                   its position (bit 5)
 *
 * The password is not stored: property 4 checks on every pass that the
 * stored digits are the ones taken, each stored in its own pass, and never
 * change after the fourth, so the monitors may compare with the stored
 * digits. With a correct system every field is a function of the state, so
 * the observer adds no states.
 */
const int OBSERVER_BITS = 6;
const int PASSWORD_DIGITS = 4;

struct Observer {
    int settingDigits = 0; /* 0 to 4 */
    int entryDigits = 0;   /* 0 to 3 */
    bool matched = false;

    bool normalPhase() const
    {
        return settingDigits >= PASSWORD_DIGITS;
    }
};

uint32_t observerPack(const Observer &observer);
Observer observerUnpack(uint32_t bits);

/*
 * The observer after one pass (ghost: its bits before it, observerPack's).
 * rightFourth tells whether the pass took the fourth digit of an entry whose
 * four digits all matched the password.
 */
uint32_t observeEntry(const SystemVars &vars, const SharedSnapshot &before, uint32_t ghost, int taken,
                      const SharedSnapshot &after, bool &rightFourth);

/*
 * A digit the lock takes next is the fourth of an entry: the password set,
 * three digits of the entry taken, the locking device closed (lockLevel).
 * The one definition of an entry's fourth digit: the derived terms of
 * requirements (rightFourth, wrongFourth) and property 3 in both searches
 * read it.
 */
inline bool fourthDigitNext(const Observer &observer, int lockLevel)
{
    return observer.normalPhase() && observer.entryDigits == PASSWORD_DIGITS - 1 && lockLevel == CLOSED;
}

/* A digit the lock takes now, its cover open, would be the fourth of an entry. */
bool fourthReady(const SystemVars &vars, const SharedSnapshot &state, uint32_t ghost);

#endif
