/*
 * lock_promises.h - the lock's promises that no built-in property states,
 * as requirements built by hand: each derived term they need is computed
 * from what the person did (check/requirements/derived.cpp).
 */
#ifndef DOORLOCK_TESTS_CHECK_LOCK_PROMISES_H
#define DOORLOCK_TESTS_CHECK_LOCK_PROMISES_H

#include "requirement_builder.h"

#include "../../src/Defind.h"

#include <vector>

/* The promises no built-in property states, as requirements. */
inline std::vector<Requirement> lockPromises()
{
    /* Each universality requirement here is written as either(not A, B), which holds in a state
       unless A holds and B does not, so it states A implies B everywhere. For example, rightFourth
       implies lock = OPENED, and wrongFourth implies h_alarm2 = ON. The channel-2 and tone
       promises come in pairs: one says a cause turns the output on, and the other says the output
       becoming ON needs that cause. The scoped ones pass passwordSet as the open prop with no
       close prop, so they are judged only before passwordSet (Before) or only from passwordSet on
       (After). */
    return {
        built::requirement("right-password-opens", SCOPE_GLOBALLY, PATTERN_UNIVERSALITY,
                           built::either(built::negated(built::derived("rightFourth")), built::is("lock", OPENED))),
        built::scoped(
            built::requirement("no-locking-before-password", SCOPE_BEFORE, PATTERN_ABSENCE,
                               built::either(built::is("lock", CLOSED), built::is("lock_state", STATE_LOCK_CLOSE))),
            built::derived("passwordSet")),
        built::requirement("wrong-entry-sounds-channel-2", SCOPE_GLOBALLY, PATTERN_UNIVERSALITY,
                           built::either(built::negated(built::derived("wrongFourth")), built::is("h_alarm2", ON))),
        built::requirement(
            "only-a-wrong-entry-sounds-channel-2", SCOPE_GLOBALLY, PATTERN_UNIVERSALITY,
            built::either(built::negated(built::becomes("h_alarm2", ON)), built::derived("wrongFourth"))),
        built::requirement(
            "a-compared-digit-sounds-the-tone", SCOPE_GLOBALLY, PATTERN_UNIVERSALITY,
            built::either(built::negated(built::derived("entryDigit")),
                          built::either(built::either(built::derived("rightFourth"), built::derived("wrongFourth")),
                                        built::is("h_alarm1", ON)))),
        built::requirement("only-a-compared-digit-sounds-the-tone", SCOPE_GLOBALLY, PATTERN_UNIVERSALITY,
                           built::either(built::negated(built::becomes("h_alarm1", ON)), built::derived("entryDigit"))),
        built::requirement("a-locked-door-stays-shut", SCOPE_GLOBALLY, PATTERN_ABSENCE,
                           built::both(built::becomes("door", OPENED), built::is("lock", CLOSED))),
        built::requirement("auto-lock-never-bolts-an-open-door", SCOPE_GLOBALLY, PATTERN_ABSENCE,
                           built::both(built::both(built::becomes("lock", CLOSED), built::is("door", OPENED)),
                                       built::negated(built::anyKey()))),
        built::scoped(built::unlessKey(built::requirement("auto-lock-waits-after-the-door-last-closed", SCOPE_AFTER,
                                                          PATTERN_BOUNDED_INVARIANCE, built::becomes("door", CLOSED),
                                                          built::is("lock", OPENED), AUTO_LOCK_MS)),
                      built::derived("passwordSet")),
        built::scoped(
            built::requirement(
                "light-stays-lit-after-the-last-key", SCOPE_AFTER, PATTERN_BOUNDED_INVARIANCE,
                built::either(built::both(built::derived("digitTaken"), built::negated(built::derived("settingDigit"))),
                              built::becomes("cover", OPENED)),
                built::either(built::is("backlight", ON), built::is("cover", CLOSED)), BACKLIGHT_MS),
            built::derived("passwordSet")),
    };
}

/*
 * One requirement of each pattern, the scopes spread over them: what a
 * requirements file of about twenty costs the check (doorlock-promises
 * --examples). Some hold, some hold vacuously, some are violated.
 */
inline std::vector<Requirement> patternExamples()
{
    using namespace built;
    /* passwordSet is looked up by name through derivedTermFind. It serves as the open prop of
       every Before and After example below, so those examples are judged either up to the point
       the password is set or from that point on. */
    const Prop set = derived("passwordSet");
    /* These are the lock's becomes-events. They are the open and close props of the Between and
       After-until examples, so those examples are judged only from the lock closing to its next
       opening. opens is also the P of the precedence example, which asks that any key pressed came
       before the lock opened. */
    const Prop locks = becomes("lock", CLOSED), opens = becomes("lock", OPENED);
    /* These are the tone's two states. toneOn is the trigger or the goal of the response and
       duration examples, and toneOff is what the response examples wait for. */
    const Prop toneOn = is("h_alarm1", ON), toneOff = is("h_alarm1", OFF);
    /* Each example gets the same helpers as lockPromises. The duration patterns name one prop, so
       they pass an empty Prop() as q only to reach the time argument; q then stays absent, like
       requirement's default. The unlessKey examples drop their demand once any key is pressed. The
       times are in ms: 600 ms for the tone to go off after it turns on, and 2200 ms for an open
       entry to end. */
    return {
        requirement("ex-absence-globally", SCOPE_GLOBALLY, PATTERN_ABSENCE,
                    both(is("lock", OPENED), is("lock_state", STATE_LOCK_CLOSE))),
        scoped(requirement("ex-absence-before", SCOPE_BEFORE, PATTERN_ABSENCE, is("h_alarm2", ON)), set),
        scoped(
            requirement("ex-universality-after", SCOPE_AFTER, PATTERN_UNIVERSALITY, is("password[3]", -1, COMPARE_NE)),
            set),
        scoped(requirement("ex-absence-between", SCOPE_BETWEEN, PATTERN_ABSENCE, becomes("door", OPENED)), locks,
               opens),
        scoped(requirement("ex-universality-until", SCOPE_AFTER_UNTIL, PATTERN_UNIVERSALITY,
                           is("lock_state", STATE_LOCK_CLOSE)),
               locks, opens),
        unlessKey(requirement("ex-existence-globally", SCOPE_GLOBALLY, PATTERN_EXISTENCE, set)),
        unlessKey(requirement("ex-response-globally", SCOPE_GLOBALLY, PATTERN_RESPONSE, derived("entryOpen"),
                              negated(derived("entryOpen")))),
        scoped(unlessKey(requirement("ex-response-after", SCOPE_AFTER, PATTERN_RESPONSE, toneOn, toneOff)), set),
        scoped(requirement("ex-response-until", SCOPE_AFTER_UNTIL, PATTERN_RESPONSE, derived("entryDigit"), toneOn),
               locks, opens),
        requirement("ex-precedence-globally", SCOPE_GLOBALLY, PATTERN_PRECEDENCE, opens, anyKey()),
        scoped(requirement("ex-precedence-between", SCOPE_BETWEEN, PATTERN_PRECEDENCE, derived("rightFourth"),
                           derived("entryDigit")),
               locks, opens),
        unlessKey(requirement("ex-bounded-response-globally", SCOPE_GLOBALLY, PATTERN_BOUNDED_RESPONSE,
                              becomes("h_alarm1", ON), toneOff, 600)),
        scoped(unlessKey(requirement("ex-bounded-response-after", SCOPE_AFTER, PATTERN_BOUNDED_RESPONSE,
                                     derived("entryOpen"), negated(derived("entryOpen")), 2200)),
               set),
        unlessKey(requirement("ex-bounded-invariance-globally", SCOPE_GLOBALLY, PATTERN_BOUNDED_INVARIANCE,
                              derived("wrongFourth"), is("lock", CLOSED), 1000)),
        scoped(requirement("ex-bounded-invariance-before", SCOPE_BEFORE, PATTERN_BOUNDED_INVARIANCE,
                           derived("settingDigit"), is("backlight", ON), 400),
               set),
        unlessKey(requirement("ex-minimum-duration-globally", SCOPE_GLOBALLY, PATTERN_MINIMUM_DURATION,
                              is("h_alarm2", ON), Prop(), 400)),
        unlessKey(
            requirement("ex-maximum-duration-globally", SCOPE_GLOBALLY, PATTERN_MAXIMUM_DURATION, toneOn, Prop(), 800)),
        scoped(requirement("ex-maximum-duration-between", SCOPE_BETWEEN, PATTERN_MAXIMUM_DURATION, is("h_alarm3", ON),
                           Prop(), 800),
               locks, opens),
        requirement("ex-recoverable-open", SCOPE_GLOBALLY, PATTERN_RECOVERABLE, is("lock", OPENED)),
        requirement("ex-recoverable-idle", SCOPE_GLOBALLY, PATTERN_RECOVERABLE, is("password_state", STATE_PW_SET)),
    };
}

#endif
