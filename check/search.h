/*
 * search.h - the checker's search: every state the lock reaches from
 * start-up, explored breadth-first through the system's own main loop, and
 * the properties checked on it.
 */
#ifndef DOORLOCK_CHECK_SEARCH_H
#define DOORLOCK_CHECK_SEARCH_H

#include "state.h"

#include <stdint.h>

#include <string>
#include <vector>

/* How keystrokes reach the system for the keystroke-level property. */
enum KeyModel {
    KEYS_NONE,    /* property 2 not checked */
    KEYS_SAMPLED, /* the system's own key query: marks asked in a fixed order */
    KEYS_QUEUED   /* the shared key queue: one press per pass, in arrival order */
};

/* Spacings from low to high ms, both included. */
struct SpacingRange {
    uint32_t low;
    uint32_t high;
};

struct CheckOptions {
    int digits = 2;                     /* digit keys 0 to digits-1 */
    std::vector<uint32_t> periods{200}; /* the spacings a pass may choose */
    std::vector<SpacingRange> spacing;  /* --spacing: a pass may come any whole ms of these ranges later */
    uint32_t start = 0;                 /* the count of the first pass */
    int keys = KEYS_QUEUED;             /* the key model of property 2 */
    int burst = 4;                      /* most presses between two passes */
    std::string outDir = "check-out";
    bool json = false;
    bool strict = false;
    bool progress = false;
};

enum Property {
    P_OPENS_ONLY_BY_RIGHT,
    P_OPENS_ONLY_BY_TYPED_PASSWORD,
    P_REVEALS_ONLY_AT_FOURTH,
    P_PASSWORD_FIXED,
    P_LOCK_AGREES,
    P_ALARMS_END,
    P_ENTRY_TIMES_OUT,
    P_AUTO_LOCKS,
    P_BACKLIGHT_DIMS,
    P_KEY_ALWAYS_OPENS,
    P_RECOVERABLE,
    PROPERTY_COUNT
};

enum Verdict {
    VERDICT_HOLDS,
    VERDICT_VIOLATED,
    VERDICT_KNOWN_LIMIT, /* violated, as expected of the key model (sampled) */
    VERDICT_BY_DIGITS,   /* not explored with these digits; holds with two (see the docs) */
    VERDICT_NOT_CHECKED
};

/* One pass of a counterexample: the spacing before it and the keys tapped, in order. */
struct CounterStep {
    uint32_t period;
    std::vector<int> keys; /* scenario key numbers (0-9 digits, 10 left, 11 down, 12 up, 13 right) */
};

/* A run that breaks a property, and the expect that fails where it breaks. */
struct CounterRun {
    int64_t start = -1; /* the count of the first pass; -1: the check's --start */
    std::vector<CounterStep> steps;
    std::string expectName; /* empty: no expect can show it (see note) */
    int expectValue = 0;
};

struct PropertyResult {
    int verdict = VERDICT_HOLDS;
    uint64_t checked = 0; /* states (or pairs, transitions) where it was checked */
    std::string where;    /* what `checked` counts */
    std::string note;     /* how it broke, in words */
    std::vector<CounterRun> runs;
};

struct CheckReport {
    PropertyResult properties[PROPERTY_COUNT];
    uint64_t states = 0;
    uint64_t transitions = 0;
    uint64_t pairs = 0;
    uint64_t keystrokeStates = 0;
    uint64_t keystrokeTransitions = 0;
    double seconds = 0;
    double searchSeconds = 0; /* the breadth-first search over the input codes alone */
    uint64_t peakBytes = 0;
    uint64_t storeBytes = 0; /* the stored states, their table, parents and counts */
    std::string error;       /* a fault that stopped the check */

    /* The timed search (--spacing): states are sets of timer ages. */
    uint64_t timedStates = 0;        /* symbolic states stored */
    uint64_t timedLockStates = 0;    /* distinct lock states among them */
    uint64_t timedPasses = 0;        /* real passes run */
    uint64_t timedPremiseBreaks = 0; /* parts whose lowest and highest runs did different things */
    uint64_t concreteStates = 0;     /* lock states with whole-ms ages (clipped past the limits) they stand for */
};

const char *propertyName(int property);
const char *propertySentence(int property);

/* A property one pass broke: the expect that shows it, and how it broke in words. */
struct PassBreak {
    int property;
    const char *expectName;
    int expectValue;
    const char *note;
};

/* Finds the registry's variables the pass properties read; false with a message when one is missing. */
bool passPropertiesPrepare(std::string &error);

/*
 * The properties checked on every pass (opens-only-by-right, password-fixed,
 * lock-agrees, key-always-opens), from the shared variables before the pass
 * (b, with the entry observer's bit ghost) to those after it (a), the pass
 * having taken the key taken (-1 for none): adds to checked[property] where
 * each applied, appends what broke, and returns the observer's bit after.
 */
uint32_t checkPassProperties(const SharedSnapshot &b, uint32_t ghost, int taken, const SharedSnapshot &a,
                             uint64_t *checked, std::vector<PassBreak> &broken);

/* Runs the whole check. */
void runCheck(const CheckOptions &options, CheckReport &report);

/*
 * The keystroke-level property (opens-only-by-typed-password) after the
 * input-code search has decided opens-only-by-right: under the queued model
 * by the key queue's order argument, under the sampled model by a search of
 * its own.
 */
void runKeystrokeSearch(const CheckOptions &options, CheckReport &report, int ghostOffset);

/* The property's verdict counts against the exit status. */
bool propertyFails(const CheckReport &report, int property, bool strict);

#endif
