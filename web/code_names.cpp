/*
 * code_names.cpp - the registry's names and the shared tables, for the
 * page's scripts: the device readout of the live program and the waveform of
 * a scenario run show states and levels by these names, and the page makes
 * its keys, its key bindings, its size limit and its run verdicts from the
 * tables (tables/), keeping no list of its own.
 *
 * Exported to JavaScript (each as Module._NAME; strings are pointers into
 * the module's memory, read with Module.UTF8ToString, never freed; an index
 * out of range gives null (0) for a string and -1 for a number):
 *
 *   webCodeName(value)            name of a code (input code, state, command), or null
 *   webVariableCount()            number of shared variables, in registry order
 *   webVariableName(i)            name of shared variable i
 *   webVariableLevelName(i, lvl)  name of level lvl (0 or 1) of variable i; null if not a level:
 *                                 a level's value is the lvl whose name it is ("ON" is 0 for
 *                                 backlight), so the page keeps no level values of its own
 *
 *   webKeyCount()                 number of keys (14), in the order the program polls them
 *   webKeyName(k)                 key k's name in a scenario ("7", "left")
 *   webKeyCode(k)                 key k's virtual-key code, as webKeyDown/webKeyUp take it
 *   webKeyPageKey(k)              key k's KeyboardEvent.code on a PC keyboard ("Digit7", "ArrowLeft")
 *   webKeyGlyph(k)                what key k's on-screen button shows ("7", an arrow)
 *   webKeyPart(k)                 what key k stands for on the lock ("" for a digit, "door")
 *
 *   webDefaultPeriodMs()          ms between passes when a scenario gives no period (200)
 *   webPeriodMaxMs()              the longest period or wait a scenario may give (as unsigned:
 *                                 read it with >>> 0)
 *   webPassRunMax()               the most passes one `pass N` line runs
 *   webScenarioSizeMax()          the most bytes of a scenario file
 *   webScenarioLineMax()          the most bytes of one scenario line, its line end not counted
 *   webScenarioTypeMax()          the most digits of one `type` word
 *
 *   webExitStatusCount()          number of exit statuses, in order
 *   webExitStatus(s)              the value of exit status s (0 .. 3)
 *   webExitStatusName(s)          its one-word name ("passed")
 *   webExitStatusMeaning(s)       its sentence for a person
 *
 * Both programs of the page link this file and export all of these
 * (DOORLOCK_WEB_NAME_EXPORTS in web/CMakeLists.txt).
 */
#include "../sim/registry.h"
#include "../tables/exit_status.h"
#include "../tables/keys.h"
#include "../tables/limits.h"
#include "../tables/timing.h"

#include <emscripten.h>
#include <stdint.h>

namespace {

bool validKey(int k)
{
    return k >= 0 && k < SCENARIO_KEY_COUNT;
}

bool validStatus(int s)
{
    return s >= 0 && s < EXIT_STATUS_COUNT;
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

/* The keys (tables/keys.h), in poll order. */
EMSCRIPTEN_KEEPALIVE int webKeyCount()
{
    return SCENARIO_KEY_COUNT;
}

EMSCRIPTEN_KEEPALIVE const char *webKeyName(int k)
{
    return validKey(k) ? KEY_TABLE[k].name : nullptr;
}

EMSCRIPTEN_KEEPALIVE int webKeyCode(int k)
{
    return validKey(k) ? KEY_TABLE[k].code : -1;
}

EMSCRIPTEN_KEEPALIVE const char *webKeyPageKey(int k)
{
    return validKey(k) ? KEY_TABLE[k].pageKey : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char *webKeyGlyph(int k)
{
    return validKey(k) ? KEY_TABLE[k].pageGlyph : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char *webKeyPart(int k)
{
    return validKey(k) ? KEY_TABLE[k].part : nullptr;
}

/* The timing facts (tables/timing.h) and the input limits (tables/limits.h). */
EMSCRIPTEN_KEEPALIVE uint32_t webDefaultPeriodMs()
{
    return DEFAULT_PERIOD_MS;
}

EMSCRIPTEN_KEEPALIVE uint32_t webPeriodMaxMs()
{
    return PERIOD_MAX_MS;
}

EMSCRIPTEN_KEEPALIVE uint32_t webPassRunMax()
{
    return PASS_RUN_MAX;
}

EMSCRIPTEN_KEEPALIVE uint32_t webScenarioSizeMax()
{
    return static_cast<uint32_t>(SCENARIO_SIZE_MAX);
}

EMSCRIPTEN_KEEPALIVE uint32_t webScenarioLineMax()
{
    return static_cast<uint32_t>(SCENARIO_LINE_MAX);
}

EMSCRIPTEN_KEEPALIVE int webScenarioTypeMax()
{
    return SCENARIO_TYPE_MAX;
}

/* The exit statuses (tables/exit_status.h). */
EMSCRIPTEN_KEEPALIVE int webExitStatusCount()
{
    return EXIT_STATUS_COUNT;
}

EMSCRIPTEN_KEEPALIVE int webExitStatus(int s)
{
    return validStatus(s) ? EXIT_STATUS_TABLE[s].status : -1;
}

EMSCRIPTEN_KEEPALIVE const char *webExitStatusName(int s)
{
    return validStatus(s) ? EXIT_STATUS_TABLE[s].name : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char *webExitStatusMeaning(int s)
{
    return validStatus(s) ? EXIT_STATUS_TABLE[s].meaning : nullptr;
}

} // extern "C"
