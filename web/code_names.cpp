/*
 * code_names.cpp - the registry's names of the codes, for the page's
 * scripts: the device readout of the live program and the waveform of a
 * scenario run show states by these names, and keep no list of their own.
 */
#include "../sim/registry.h"

#include <emscripten.h>

extern "C" {

/* The name of a code (an input code, a state or a command), or null for a value that is none. */
EMSCRIPTEN_KEEPALIVE const char *webCodeName(int value)
{
    return codeName(value);
}

} // extern "C"
