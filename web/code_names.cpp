/*
 * code_names.cpp - the registry's names, for the page's scripts: the device
 * readout of the live program and the waveform of a scenario run show
 * states and levels by these names, and keep no list of their own.
 */
#include "../sim/registry.h"

#include <emscripten.h>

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

} // extern "C"
