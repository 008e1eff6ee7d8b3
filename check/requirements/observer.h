/*
 * observer.h - a requirement decided on the stored graph of the input-code
 * search: each requirement is an observer, a few bits of state and, for the
 * timed patterns, an age in ms (summed from the passes' spacings, kept below
 * the bound), and the walk of the product of the graph with it decides the
 * requirement without running another pass. What each scope and pattern
 * means on the pass grid is in docs/requirements.md ("What a requirement
 * means"); the step of the observer (observerStep) is the one place that
 * says it.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_OBSERVER_H
#define DOORLOCK_CHECK_REQUIREMENTS_OBSERVER_H

#include "../explore.h"
#include "../result.h"
#include "requirement.h"

#include <stdint.h>

/* Where an interval of the scope stands. */
enum ScopePhase {
    PHASE_WAITING, /* not open: before its opening prop (After, Between, After-until) */
    PHASE_OPEN,    /* in the interval the pattern is judged in */
    PHASE_OVER     /* Before: its closing prop came; nothing more is judged */
};

/* The observer's state between two passes. */
struct ObserverState {
    int phase = PHASE_WAITING;
    bool latched = false; /* Before, Between: a break in the interval, a violation once the interval closes */
    bool pending = false; /* an obligation is open (or, for precedence, the second prop was seen) */
    bool pHeld = false;   /* the pattern's first prop held at the pass before (durations' "becomes") */
    uint32_t age = 0;     /* ms since the open obligation began, below the bound */
};

uint32_t observerStatePack(const ObserverState &state);
ObserverState observerStateUnpack(uint32_t bits);

/* The observer at start-up, before the first pass. */
ObserverState observerStart(const Requirement &requirement);

/* What one pass showed the observer: each prop's value on it, and whether it took a key. */
struct PassProps {
    bool p, q, open, close, key;
    uint32_t spacing; /* ms since the pass before */
    /*
     * -1: the age is the observer's own, summed from the spacings. 0 or 1:
     * the age is a clock kept outside (the timed search's sets of ages), and
     * this says whether it has reached the bound at this pass; the observer
     * then keeps in `age` only 0 (the obligation begins at this pass, or none
     * is open) or 1 (it runs), and the clock is reset where the step leaves
     * an open obligation at age 0.
     */
    int reached = -1;
};

/* How a pass broke the requirement. */
enum BreakKind {
    BREAK_NONE,
    BREAK_P_HOLDS, /* p held where it must not */
    BREAK_P_FAILS, /* p failed where it must hold */
    BREAK_Q_FAILS, /* q failed where it must hold (or was due and did not come) */
    BREAK_AT_CLOSE /* the interval closed with a break in it, or an obligation open */
};

struct ObserverStep {
    ObserverState next;
    int broke = BREAK_NONE;
    int latchedBreak = BREAK_NONE; /* Before, Between: the break in the interval that counts once it closes */
    bool trigger = false;          /* the pattern's trigger (if/once prop) held in the interval */
    bool scope = false;            /* the scope's opening prop held (Before: its closing one) */
};

struct PassRead;

/* What a requirement's observer sees of one pass: its props read on the pass, whether the pass took a key, the
 * spacing before it (0 where a clock outside keeps the age). */
PassProps observerProps(const Requirement &requirement, const PassRead &pass, uint32_t spacing);

/* The observer's step on one pass: the meaning of every scope and pattern. */
ObserverStep observerStep(const Requirement &requirement, const ObserverState &state, const PassProps &pass);

/* Globally, never p or always p: the observer has nothing to remember between passes; a break is one pass's. */
bool passByPass(const Requirement &requirement);

/* Existence and response in a scope that need not close: an obligation can stay open on a cycle, for ever. */
bool waitsForever(const Requirement &requirement);

/* A pass from `before` to `after` that keeps such an obligation open: the edges of the cycles that break it. */
bool staysOpen(const Requirement &requirement, const ObserverState &before, const ObserverState &after, bool tookKey);

/* The verdict `holds vacuously`, with the prop never met, when the scope never opened or the trigger never held. */
void vacuityResult(const Requirement &requirement, bool scopeMet, bool triggerMet, PropertyResult &result);

struct PassRead;

/* What a break of kind `broke` at the pass was, in words (result.note), and the expect that shows it (run). */
void describeBreak(const Requirement &requirement, int broke, const PassRead &pass, PropertyResult &result,
                   CounterRun &run);

/*
 * The verdict VIOLATED of a break of kind `broke` at the last of these
 * actions (from start-up), with its run and the expect that shows it.
 */
void breakAt(const Graph &graph, const Requirement &requirement, std::vector<uint32_t> actions, int broke,
             PropertyResult &result);

/* Decides one requirement on the stored graph (every action's edge kept). */
PropertyResult checkRequirement(const Graph &graph, const Requirement &requirement);

/*
 * Decides each requirement of the list into results (in the same order), as
 * checkRequirement would one by one, with the same breaks and counts; those
 * read pass by pass (never and always, globally) in one sweep of the stored
 * edges together, each pass read once for all of them.
 */
void checkRequirements(const Graph &graph, const std::vector<const Requirement *> &list,
                       std::vector<PropertyResult> &results);

#endif
