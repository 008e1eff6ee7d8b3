/*
 * observer.cpp - requirements decided on the stored graph; see observer.h.
 */
#include "observer.h"

#include "../trace.h"
#include "props.h"

#include <algorithm>

namespace {

bool closes(const Requirement &r, const PassProps &pass)
{
    switch (r.scope) {
    case SCOPE_BEFORE:
        return pass.open; /* Before R: R is the scope's one prop */
    case SCOPE_BETWEEN:
    case SCOPE_AFTER_UNTIL:
        return pass.close;
    default:
        return false;
    }
}

/* Obligations that must be met inside their interval: open when it closes, they break. */
bool mustEndInInterval(int pattern)
{
    return pattern == PATTERN_EXISTENCE || pattern == PATTERN_RESPONSE || pattern == PATTERN_BOUNDED_RESPONSE;
}

/* Patterns whose obligation ", unless a key is pressed" ends. */
bool keyEndsObligation(const Requirement &r)
{
    return r.unlessKey && r.pattern != PATTERN_ABSENCE && r.pattern != PATTERN_UNIVERSALITY &&
           r.pattern != PATTERN_PRECEDENCE;
}

void clearObligation(ObserverState &n)
{
    n.pending = false;
    n.age = 0;
}

/* Lets the open obligation's age grow by the pass's spacing (true: it reached the bound). */
bool ageReaches(ObserverState &n, const PassProps &pass, uint32_t bound)
{
    if (pass.reached >= 0) {
        n.age = 1; /* the clock outside runs */
        return pass.reached != 0;
    }
    n.age = std::min(n.age + pass.spacing, bound);
    return n.age >= bound;
}

/*
 * The pattern on a pass inside the interval: the break it shows, if any.
 * A key ends the obligations open before the pass (`opened`: the interval
 * opens at this pass, and existence's obligation begins with it).
 */
int patternStep(const Requirement &r, ObserverState &n, const PassProps &pass, bool pBecomes, bool opened,
                bool &trigger)
{
    const uint32_t bound = static_cast<uint32_t>(r.timeMs);
    if (keyEndsObligation(r) && pass.key) {
        clearObligation(n);
    }
    n.pending = n.pending || (opened && r.pattern == PATTERN_EXISTENCE);
    trigger = pass.p;
    switch (r.pattern) {
    case PATTERN_ABSENCE:
        return pass.p ? BREAK_P_HOLDS : BREAK_NONE;
    case PATTERN_UNIVERSALITY:
        return pass.p ? BREAK_NONE : BREAK_P_FAILS;
    case PATTERN_EXISTENCE:
        n.pending = n.pending && !pass.p;
        return BREAK_NONE;
    case PATTERN_RESPONSE:
        n.pending = !pass.q && (n.pending || pass.p);
        return BREAK_NONE;
    case PATTERN_PRECEDENCE:
        n.pending = n.pending || pass.q; /* the second prop has held in the interval */
        return pass.p && !n.pending ? BREAK_P_HOLDS : BREAK_NONE;
    case PATTERN_BOUNDED_RESPONSE:
        if (pass.q) {
            clearObligation(n);
            return BREAK_NONE;
        }
        if (n.pending && ageReaches(n, pass, bound)) {
            return BREAK_Q_FAILS;
        }
        n.pending = n.pending || pass.p;
        return BREAK_NONE;
    case PATTERN_BOUNDED_INVARIANCE:
        if (n.pending && ageReaches(n, pass, bound)) {
            clearObligation(n);
        }
        if (pass.p) {
            n.pending = true;
            n.age = 0;
        }
        return n.pending && !pass.q ? BREAK_Q_FAILS : BREAK_NONE;
    case PATTERN_MINIMUM_DURATION:
        trigger = pBecomes;
        if (n.pending && ageReaches(n, pass, bound)) {
            clearObligation(n);
        }
        if (n.pending && !pass.p) {
            return BREAK_P_FAILS;
        }
        n.pending = n.pending || pBecomes;
        return BREAK_NONE;
    default: /* PATTERN_MAXIMUM_DURATION */
        trigger = pBecomes;
        if (n.pending && !pass.p) {
            clearObligation(n);
        } else if (n.pending && ageReaches(n, pass, bound)) {
            return BREAK_P_HOLDS;
        }
        n.pending = n.pending || pBecomes;
        return BREAK_NONE;
    }
}

} // namespace

uint32_t observerStatePack(const ObserverState &state)
{
    return static_cast<uint32_t>(state.phase) | (state.latched ? 4u : 0u) | (state.pending ? 8u : 0u) |
           (state.pHeld ? 16u : 0u) | state.age << 5;
}

ObserverState observerStateUnpack(uint32_t bits)
{
    ObserverState state;
    state.phase = static_cast<int>(bits & 3u);
    state.latched = (bits & 4u) != 0;
    state.pending = (bits & 8u) != 0;
    state.pHeld = (bits & 16u) != 0;
    state.age = bits >> 5;
    return state;
}

ObserverState observerStart(const Requirement &requirement)
{
    ObserverState state;
    const bool fromStart = requirement.scope == SCOPE_GLOBALLY || requirement.scope == SCOPE_BEFORE ||
                           requirement.pattern == PATTERN_RECOVERABLE;
    state.phase = fromStart ? PHASE_OPEN : PHASE_WAITING;
    state.pending = fromStart && requirement.pattern == PATTERN_EXISTENCE;
    return state;
}

ObserverStep observerStep(const Requirement &r, const ObserverState &state, const PassProps &pass)
{
    ObserverStep out;
    ObserverState &n = out.next;
    n = state;
    const bool pBecomes = pass.p && !state.pHeld;
    n.pHeld = pass.p;
    out.scope = pass.open;
    if (n.phase == PHASE_OPEN && closes(r, pass)) {
        /*
         * The closing pass is outside the interval: what broke inside it, or
         * is still owed, breaks now; an obligation a key ends is not owed
         * when the closing pass takes a key.
         */
        const bool owed = n.pending && mustEndInInterval(r.pattern) && !(keyEndsObligation(r) && pass.key);
        if (n.latched || owed) {
            out.broke = BREAK_AT_CLOSE;
        }
        n.phase = r.scope == SCOPE_BEFORE ? PHASE_OVER : PHASE_WAITING;
        n.latched = false;
        clearObligation(n);
        return out;
    }
    const bool opened = n.phase == PHASE_WAITING && pass.open && !closes(r, pass);
    if (opened) {
        n.phase = PHASE_OPEN;
        clearObligation(n);
    }
    if (n.phase != PHASE_OPEN) {
        return out;
    }
    const int broke = patternStep(r, n, pass, pBecomes, opened, out.trigger);
    if (broke != BREAK_NONE && (r.scope == SCOPE_BEFORE || r.scope == SCOPE_BETWEEN)) {
        n.latched = true; /* a break counts once the interval closes */
        out.latchedBreak = broke;
    } else {
        out.broke = broke;
    }
    return out;
}

bool passByPass(const Requirement &r)
{
    return r.scope == SCOPE_GLOBALLY && (r.pattern == PATTERN_ABSENCE || r.pattern == PATTERN_UNIVERSALITY);
}

PassProps observerProps(const Requirement &r, const PassRead &pass, uint32_t spacing)
{
    const bool p = propHolds(r.p, pass);
    /* A scope that opens where the trigger holds (the same prop, as written) reads it once. */
    const bool open = r.open.text == r.p.text ? p : propHolds(r.open, pass);
    return PassProps{p, propHolds(r.q, pass), open, propHolds(r.close, pass), pass.taken >= 0, spacing};
}
