/*
 * code_names.cpp - the facts the page's scripts take from the program, so
 * that they keep no list of their own: the registry's names (the device
 * readout of the live program and the waveform of a scenario run show
 * states and levels by these names), the keys (the scenario's name of each,
 * the code the program polls, the browser's name of the key that presses
 * it) and the largest scenario the program reads.
 */
#include "../sim/registry.h"
#include "../sim/scenario.h"

#include <emscripten.h>
#include <string.h>

namespace {

/* The browser's KeyboardEvent.code of each key: the digits of the main row and the arrows. */
char pageKeyNames[SCENARIO_KEY_COUNT][16];

const char *pageKeyName(int key)
{
    char *out = pageKeyNames[key];
    if (out[0] == '\0') {
        const char *name = scenarioKeyName(key);
        const bool digit = name[0] >= '0' && name[0] <= '9' && name[1] == '\0';
        strcpy(out, digit ? "Digit" : "Arrow");
        const size_t at = strlen(out);
        strncat(out, name, sizeof pageKeyNames[key] - at - 1);
        if (!digit && out[at] >= 'a' && out[at] <= 'z') {
            out[at] = static_cast<char>(out[at] - 'a' + 'A');
        }
    }
    return out;
}

bool validKey(int key)
{
    return key >= 0 && key < SCENARIO_KEY_COUNT;
}

} // namespace

extern "C" {

/* The name of a code (an input code, a state or a command), or null for a value that is none. */
EMSCRIPTEN_KEEPALIVE const char *webCodeName(int value)
{
    return codeName(value);
}

/* The shared variables: how many, each one's name, and a level's names (null for other kinds). */
EMSCRIPTEN_KEEPALIVE int webVariableCount()
{
    return SHARED_VARIABLE_COUNT;
}

EMSCRIPTEN_KEEPALIVE const char *webVariableName(int index)
{
    return index >= 0 && index < SHARED_VARIABLE_COUNT ? sharedVariable(index).name : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char *webVariableLevelName(int index, int level)
{
    if (index < 0 || index >= SHARED_VARIABLE_COUNT) {
        return nullptr;
    }
    const SharedVariable &variable = sharedVariable(index);
    return level == 0 ? variable.level0 : level == 1 ? variable.level1 : nullptr;
}

/* The keys: how many, and each one's scenario name, polled code and the browser's key name. */
EMSCRIPTEN_KEEPALIVE int webKeyCount()
{
    return SCENARIO_KEY_COUNT;
}

EMSCRIPTEN_KEEPALIVE const char *webKeyName(int key)
{
    return validKey(key) ? scenarioKeyName(key) : nullptr;
}

EMSCRIPTEN_KEEPALIVE int webKeyCode(int key)
{
    return validKey(key) ? scenarioKeyCode(key) : -1;
}

EMSCRIPTEN_KEEPALIVE const char *webKeyPageName(int key)
{
    return validKey(key) ? pageKeyName(key) : nullptr;
}

/* The largest scenario, in bytes, that doorlock-replay reads. */
EMSCRIPTEN_KEEPALIVE double webScenarioBytesMax()
{
    return static_cast<double>(SCENARIO_SIZE_MAX);
}

} // extern "C"
