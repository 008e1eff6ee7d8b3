/*
 * vars.h - the system's variables the properties speak of, found in the
 * registry by name once per check, and how to read them from a packed state.
 */
#ifndef DOORLOCK_CHECK_VARS_H
#define DOORLOCK_CHECK_VARS_H

#include "state.h"

#include <string>

/* Registry indices of the variables the properties look at. */
struct SystemVars {
    int lock, lockState, passwordState, password[4], passwordTick, alarmTick, tick, backlight, alarm[3], door, cover;
};

/* Finds every one; false with a message when the registry lacks one. */
bool systemVarsFind(SystemVars &vars, std::string &error);

/* The registry names of the outputs, for the expects of counterexamples. */
extern const char *const PASSWORD_NAMES[4];
extern const char *const ALARM_NAMES[3];

/* A packed state read as the system would hold it at its count. */
struct PackedView {
    const PackedState &state;
    uint32_t count;
    int operator()(int variable) const
    {
        return stateValue(state, variable, count);
    }
};

#endif
