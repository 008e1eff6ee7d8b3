/*
 * registry.cpp - the shared variables and the codes of the door lock, by
 * name; see registry.h.
 */
#include "registry.h"

#include "../src/Defind.h"

#include <string.h>

namespace {

/* The digits' levels, shown together: the pass that takes a digit ends with it at rest again. */
const char DIGIT_NOTE[] = "digits (always at rest after a pass)";

/*
 * In the order the waveform shows them, group by group; the variables it
 * leaves out come first.
 */
const SharedVariable variables[] = {
    {"tick", &tick, SHARED_COUNT, SHOWN_NOWHERE, nullptr, nullptr, nullptr},
    {"drawCommand", &drawCommand, SHARED_FLAG, SHOWN_NOWHERE, nullptr, nullptr, nullptr},
    {"password[0]", &password[0], SHARED_DIGIT, SHOWN_NOWHERE, nullptr, nullptr, nullptr},
    {"password[1]", &password[1], SHARED_DIGIT, SHOWN_NOWHERE, nullptr, nullptr, nullptr},
    {"password[2]", &password[2], SHARED_DIGIT, SHOWN_NOWHERE, nullptr, nullptr, nullptr},
    {"password[3]", &password[3], SHARED_DIGIT, SHOWN_NOWHERE, nullptr, nullptr, nullptr},
    {"key", &key, SHARED_LEVEL, SHOWN_INPUTS, "SENSED", "UNSENSED", nullptr},
    {"cover", &cover, SHARED_LEVEL, SHOWN_INPUTS, "CLOSED", "OPENED", nullptr},
    {"lockButton", &lockButton, SHARED_LEVEL, SHOWN_INPUTS, "CLICKED", "UNCLICKED", nullptr},
    {"door", &door, SHARED_LEVEL, SHOWN_INPUTS, "CLOSED", "OPENED", nullptr},
    {"num_0", &num_0, SHARED_LEVEL, SHOWN_INPUTS, "CLICKED", "UNCLICKED", DIGIT_NOTE},
    {"num_1", &num_1, SHARED_LEVEL, SHOWN_INPUTS, "CLICKED", "UNCLICKED", DIGIT_NOTE},
    {"num_2", &num_2, SHARED_LEVEL, SHOWN_INPUTS, "CLICKED", "UNCLICKED", DIGIT_NOTE},
    {"num_3", &num_3, SHARED_LEVEL, SHOWN_INPUTS, "CLICKED", "UNCLICKED", DIGIT_NOTE},
    {"num_4", &num_4, SHARED_LEVEL, SHOWN_INPUTS, "CLICKED", "UNCLICKED", DIGIT_NOTE},
    {"num_5", &num_5, SHARED_LEVEL, SHOWN_INPUTS, "CLICKED", "UNCLICKED", DIGIT_NOTE},
    {"num_6", &num_6, SHARED_LEVEL, SHOWN_INPUTS, "CLICKED", "UNCLICKED", DIGIT_NOTE},
    {"num_7", &num_7, SHARED_LEVEL, SHOWN_INPUTS, "CLICKED", "UNCLICKED", DIGIT_NOTE},
    {"num_8", &num_8, SHARED_LEVEL, SHOWN_INPUTS, "CLICKED", "UNCLICKED", DIGIT_NOTE},
    {"num_9", &num_9, SHARED_LEVEL, SHOWN_INPUTS, "CLICKED", "UNCLICKED", DIGIT_NOTE},
    {"backlight", &backlight, SHARED_LEVEL, SHOWN_OUTPUTS, "ON", "OFF", nullptr},
    {"lock", &lock, SHARED_LEVEL, SHOWN_OUTPUTS, "CLOSED", "OPENED", nullptr},
    {"h_alarm1", &h_alarm1, SHARED_LEVEL, SHOWN_OUTPUTS, "ON", "OFF", "key tone"},
    {"h_alarm2", &h_alarm2, SHARED_LEVEL, SHOWN_OUTPUTS, "ON", "OFF", "wrong"},
    {"h_alarm3", &h_alarm3, SHARED_LEVEL, SHOWN_OUTPUTS, "ON", "OFF", "cancelled"},
    {"password_state", &password_state, SHARED_CODE, SHOWN_STATES, nullptr, nullptr, nullptr},
    {"lock_state", &lock_state, SHARED_CODE, SHOWN_STATES, nullptr, nullptr, nullptr},
    {"door_tick", &door_tick, SHARED_STAMP, SHOWN_TIMERS, nullptr, nullptr, nullptr},
    {"alarm_tick", &alarm_tick, SHARED_STAMP, SHOWN_TIMERS, nullptr, nullptr, nullptr},
    {"password_tick", &password_tick, SHARED_STAMP, SHOWN_TIMERS, nullptr, nullptr, nullptr},
    {"backlight_tick", &backlight_tick, SHARED_STAMP, SHOWN_TIMERS, nullptr, nullptr, nullptr},
};
// The build fails when a row is added or removed without changing SHARED_VARIABLE_COUNT.
// SharedSnapshot's array and every loop below take their length from that constant, so they depend
// on it matching the table.
static_assert(sizeof variables / sizeof variables[0] == SHARED_VARIABLE_COUNT,
              "SHARED_VARIABLE_COUNT is the table's size");

/* Indexed by the code's value. */
const char *const codeNames[MY_INPUT_VALUE_STATE_END + 1] = {
    "INPUT_0",
    "INPUT_1",
    "INPUT_2",
    "INPUT_3",
    "INPUT_4",
    "INPUT_5",
    "INPUT_6",
    "INPUT_7",
    "INPUT_8",
    "INPUT_9",
    "INPUT_KEY_SENSOR",
    "INPUT_COVER_SENSOR_OPEN",
    "INPUT_COVER_SENSOR_CLOSE",
    "INPUT_LOCK_BUTTON",
    "INPUT_DOOR_SENSOR_OPEN",
    "INPUT_DOOR_SENSOR_CLOSE",
    "STATE_PW_UNSET",
    "STATE_PW_SET",
    "STATE_PW_INPUT_1",
    "STATE_PW_INPUT_2",
    "STATE_PW_INPUT_3",
    "STATE_PW_RIGHT",
    "STATE_PW_W_1",
    "STATE_PW_W_2",
    "STATE_PW_W_3",
    "STATE_PW_WRONG",
    "STATE_PW_CANCEL",
    "STATE_PW_SET_1",
    "STATE_PW_SET_2",
    "STATE_PW_SET_3",
    "STATE_LOCK_OPEN",
    "STATE_LOCK_CLOSE",
    "ENABLE",
    "DISABLE",
    "MY_INPUT_VALUE_STATE_END",
};

/*
 * The codes each code variable holds: the states of its own state machine,
 * first to last in the enumeration. A state of the other machine, or an
 * input code, is never one of its values.
 */
struct CodeRange {
    // sharedCodeRange matches a variable by this pointer, not by its name.
    const int *address;
    int first;
    int last;
};
// Only these two variables get a range. Any other SHARED_CODE row would find none, so
// sharedValueName and sharedValueFind would give no state name for it.
const CodeRange codeRanges[] = {
    {&password_state, STATE_PW_UNSET, STATE_PW_SET_3},
    {&lock_state, STATE_LOCK_OPEN, STATE_LOCK_CLOSE},
};

struct NamedLevel {
    const char *name;
    int value;
};

// levelFind scans these pairs in this order and stops at the first name that matches.
const NamedLevel levels[] = {
    {"CLICKED", CLICKED}, {"UNCLICKED", UNCLICKED}, {"SENSED", SENSED}, {"UNSENSED", UNSENSED}, {"ON", ON},
    {"OFF", OFF},         {"CLOSED", CLOSED},       {"OPENED", OPENED},
};

} // namespace

const SharedVariable &sharedVariable(int index)
{
    // There is no bounds check here. The index must lie in 0 to SHARED_VARIABLE_COUNT - 1, for
    // example the result of sharedVariableFind after its -1 is ruled out.
    return variables[index];
}

int sharedVariableFind(const char *name)
{
    // This is an exact, case-sensitive comparison against the 31 names. "Tick" or "password[4]"
    // gives -1. name must not be null.
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        if (strcmp(name, variables[v].name) == 0) {
            return v;
        }
    }
    return -1;
}

void sharedSnapshotTake(SharedSnapshot &snapshot)
{
    // values[v] is filled from row v, so sharedSnapshotRestore writes each value back through the
    // same address.
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        snapshot.values[v] = *variables[v].address;
    }
}

void sharedSnapshotRestore(const SharedSnapshot &snapshot)
{
    // Every variable is written back, including tick and the timer stamps, so the whole state
    // returns at once.
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        *variables[v].address = snapshot.values[v];
    }
}

const char *codeName(int value)
{
    // This check keeps out indexes the table cannot hold. A timer stamp's -1, or
    // MY_INPUT_VALUE_STATE_END + 1, gives null instead of reading outside codeNames.
    if (value < 0 || value > MY_INPUT_VALUE_STATE_END) {
        return nullptr;
    }
    return codeNames[value];
}

bool codeFind(const char *name, int &value)
{
    // The loop includes MY_INPUT_VALUE_STATE_END itself, so that name is found too. value is set
    // to the table index where the name sits, and is left untouched when nothing matches.
    for (int code = 0; code <= MY_INPUT_VALUE_STATE_END; code++) {
        if (strcmp(name, codeNames[code]) == 0) {
            value = code;
            return true;
        }
    }
    return false;
}

bool levelFind(const char *name, int &value)
{
    for (const NamedLevel &level : levels) {
        if (strcmp(name, level.name) == 0) {
            value = level.value;
            return true;
        }
    }
    return false;
}

bool sharedCodeRange(const SharedVariable &variable, int &first, int &last)
{
    // A variable without a row leaves first and last untouched.
    for (const CodeRange &range : codeRanges) {
        if (range.address == variable.address) {
            first = range.first;
            last = range.last;
            return true;
        }
    }
    return false;
}

const char *sharedValueName(const SharedVariable &variable, int value)
{
    if (variable.kind == SHARED_CODE) {
        int first = 0;
        int last = 0;
        // A code of the other machine has no name here. For example, password_state holding
        // STATE_LOCK_OPEN is a real code but lies outside STATE_PW_UNSET to STATE_PW_SET_3, so the
        // result is null.
        return sharedCodeRange(variable, first, last) && value >= first && value <= last ? codeName(value) : nullptr;
    }
    if (variable.kind == SHARED_LEVEL) {
        // level0 names 0 and level1 names 1. Any other value, such as 2, has no name.
        return value == 0 ? variable.level0 : value == 1 ? variable.level1 : nullptr;
    }
    return nullptr;
}

bool sharedValueFind(const SharedVariable &variable, const char *name, int &value)
{
    // The result is built in found, so value keeps what it held whenever the function returns
    // false.
    int found = 0;
    switch (variable.kind) {
    case SHARED_CODE: {
        int first = 0;
        int last = 0;
        // codeFind accepts any code's name, and the range then narrows it to this variable's
        // states. So "STATE_LOCK_CLOSE" is refused for password_state.
        if (codeFind(name, found) && sharedCodeRange(variable, first, last) && found >= first && found <= last) {
            value = found;
            return true;
        }
        return false;
    }
    case SHARED_LEVEL:
        if (strcmp(name, variable.level0) == 0 || strcmp(name, variable.level1) == 0) {
            // For key, "SENSED" gives 0 and "UNSENSED" gives 1. "CLICKED" is refused even though
            // it is a level name, because only the variable's own pair counts.
            value = strcmp(name, variable.level0) == 0 ? 0 : 1;
            return true;
        }
        return false;
    case SHARED_DIGIT:
        // A digit takes a digit key's code name. "INPUT_7" yields codeFind's index 7, which is
        // then checked against the enumeration's INPUT_0 and INPUT_9.
        if (codeFind(name, found) && found >= INPUT_0 && found <= INPUT_9) {
            value = found;
            return true;
        }
        return false;
    // SHARED_COUNT, SHARED_FLAG and SHARED_STAMP hold plain numbers, so every name is refused for
    // them.
    default:
        return false;
    }
}
