/*
 * registry.h - the one list of the door lock's shared state, for the tools.
 *
 * Every shared variable of Defind.h is here once, with its name as a
 * scenario writes it, its address, what kind of value it holds and, for a
 * level, the names of its two levels; and every code of the enumeration is
 * here with its name. The scenario parser, the waveform writer, the web
 * page's view of the device, the tests' snapshot of the state, the
 * GTKWave view (made from this file by the build: tools/gtkwave/make-view.cmake)
 * and the GTKWave translate file all read this list, so a new shared variable is
 * added in Defind.h, KVRNMain.cpp and registry.cpp, and nowhere else (a test
 * fails when registry.cpp misses one).
 */
#ifndef DOORLOCK_REGISTRY_H
#define DOORLOCK_REGISTRY_H

/* What a shared variable holds. */
enum SharedKind {
    SHARED_COUNT, /* tick: the millisecond count of the pass */
    SHARED_FLAG,  /* drawCommand: 1 while a redraw is requested */
    SHARED_CODE,  /* a code of the enumeration: the password and lock states */
    SHARED_STAMP, /* a timer stamp: -1 while idle, else the tick the timer started */
    SHARED_DIGIT, /* a password digit: -1 while unset, else 0 to 9 */
    SHARED_LEVEL  /* an input or output level: 0 the active or closed level, 1 the other */
};

/* Where the waveform shows a variable; SHOWN_NOWHERE for those it leaves out. */
enum SharedGroup { SHOWN_NOWHERE, SHOWN_INPUTS, SHOWN_OUTPUTS, SHOWN_STATES, SHOWN_TIMERS };

struct SharedVariable {
    const char *name; /* as in the source: "tick", "num_3", "password[0]" */
    int *address;
    int kind;           /* SharedKind */
    int group;          /* SharedGroup */
    const char *level0; /* SHARED_LEVEL: the name of level 0 ("CLICKED", "SENSED", "ON", "CLOSED"); else null */
    const char *level1; /* SHARED_LEVEL: the name of level 1; else null */
    /*
     * What the variable stands for where its name does not say, shown beside
     * it in the waveform views; variables in a row with one note are shown
     * together under it, as one closed sub-group. Null for none.
     */
    const char *note;
};

/* Every shared int of the system: password counts as its four elements. */
const int SHARED_VARIABLE_COUNT = 31;

const SharedVariable &sharedVariable(int index);

/* The index of the variable with this name, or -1. */
int sharedVariableFind(const char *name);

/* All shared variables' values, in registry order: a snapshot of the whole state. */
struct SharedSnapshot {
    int values[SHARED_VARIABLE_COUNT];
};
void sharedSnapshotTake(SharedSnapshot &snapshot);
void sharedSnapshotRestore(const SharedSnapshot &snapshot);

/* The name of a code of the enumeration (0 to MY_INPUT_VALUE_STATE_END), or null. */
const char *codeName(int value);

/* The code named so; false when there is none. */
bool codeFind(const char *name, int &value);

/* The eight level constants, by name: false when the name is none of them. */
bool levelFind(const char *name, int &value);

/*
 * The codes a code variable holds (SHARED_CODE), first to last: the states
 * of its own state machine. False for every other variable.
 */
bool sharedCodeRange(const SharedVariable &variable, int &first, int &last);

/*
 * The name of a value of the variable: its own state's name for a code variable, a
 * level's name for a level; null when the value has none (a number, a
 * level outside 0 and 1, a code that is not one of the variable's states).
 */
const char *sharedValueName(const SharedVariable &variable, int value);

/*
 * The value a constant's name stands for as a value of the variable: one of
 * its own states' names for a code variable (sharedCodeRange), one of its own two levels' names for a
 * level, a digit key's code (INPUT_0 to INPUT_9) for a password digit.
 * False for every other name, and for any name where the variable holds a
 * plain number (the count, the redraw request, the timer stamps).
 */
bool sharedValueFind(const SharedVariable &variable, const char *name, int &value);

#endif
