/*
 * web.cpp - the platform services in a web page (WebAssembly, built with
 * Emscripten and Asyncify).
 *
 * Keys: the page calls webKeyDown / webKeyUp for the on-screen buttons, the
 * clickable parts of the drawing and the physical keyboard. Each key going
 * down is a press in the key queue (key_queue.h), taken one per pass in the
 * order of the presses, so a click that starts and ends between two passes
 * still counts, and keys typed quickly count in the order typed. A
 * webKeyDown for a key already down is the keyboard's auto-repeat
 * (keydown.repeat), and every pass a key is held down it comes again as a
 * repeat: a held key or button is taken on every pass, as on the other
 * platforms, and leaves nothing behind when let go.
 * Clock: the browser's monotonic clock (performance.now), in milliseconds
 * truncated to 32 bits.
 * Pause: emscripten_sleep, which unwinds to the browser's event loop and
 * resumes the same main loop afterwards, so the page stays responsive.
 * At every pause the output is flushed and the levels of the device are
 * handed to the page, which redraws the picture from them.
 * Record: every pass is written down as a scenario (session_record.h), the
 * lines handed to the page as they are complete; the page's "Save as
 * scenario" adds the line that closes the passes still open (webRecordEnd).
 */
#include "../sim/registry.h"
#include "../src/Defind.h"
#include "key_queue.h"
#include "session_record.h"

#include <emscripten.h>
#include <math.h>

namespace {

/* Indexed by virtual-key code; only the codes of the fourteen keys are used. */
const int KEY_TABLE_SIZE = 256;
unsigned char keyDown[KEY_TABLE_SIZE];
KeyQueue keys;
bool keysReady = false;

bool validKey(int keyCode)
{
    return keyCode >= 0 && keyCode < KEY_TABLE_SIZE;
}

uint32_t nowMs()
{
    /* Milliseconds since the page loaded: the whole part, reduced modulo 2^32. */
    const double ms = fmod(floor(emscripten_get_now()), 4294967296.0);
    return ms > 0.0 ? static_cast<uint32_t>(ms) : 0u;
}

KeyQueue *keyQueue()
{
    if (!keysReady) {
        keyQueueInit(&keys);
        keysReady = true;
    }
    return &keys;
}

/* The session record, and the count and key of the pass under way. */
SessionRecord record;
bool recordReady = false;
uint32_t passCount = 0;
int passKey = 0;
char recordEnd[SESSION_RECORD_TEXT_MAX + 1];

SessionRecord *sessionRecord()
{
    if (!recordReady) {
        sessionRecordInit(&record);
        recordReady = true;
    }
    return &record;
}

} // namespace

/*
 * Hands the state to the page after a pass: the page's Module.onPass(state)
 * receives one object with every shared variable of the registry by its
 * name (password as an array of its four digits), or nothing happens when
 * the page has not installed it. The body is JavaScript, which clang-format
 * would break (it splits "!==").
 */
// clang-format off
EM_JS(void, webPublishState, (const int *values, const char *const *names, int count), {
    if (typeof Module.onPass !== "function") {
        return;
    }
    const state = {};
    for (let i = 0; i < count; i++) {
        const name = UTF8ToString(HEAPU32[(names >> 2) + i]);
        const value = HEAP32[(values >> 2) + i];
        const bracket = name.indexOf("[");
        if (bracket < 0) {
            state[name] = value;
        } else {
            const array = name.slice(0, bracket);
            (state[array] = state[array] || [])[parseInt(name.slice(bracket + 1), 10)] = value;
        }
    }
    Module.onPass(state);
});

/* Hands the lines of the record that a pass completed to the page's Module.onRecord(text). */
EM_JS(void, webRecordLines, (const char *text, int length), {
    if (typeof Module.onRecord === "function") {
        Module.onRecord(UTF8ToString(text, length));
    }
});
// clang-format on

/* The registry's names, taken once, and the values of the pass. */
static const char *variableNames[SHARED_VARIABLE_COUNT];
static SharedSnapshot passValues;

static void publishState()
{
    if (variableNames[0] == nullptr) {
        for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
            variableNames[v] = sharedVariable(v).name;
        }
    }
    sharedSnapshotTake(passValues);
    webPublishState(passValues.values, variableNames, SHARED_VARIABLE_COUNT);
}

extern "C" {

/* The key went down: a press; again while down, its auto-repeat. */
EMSCRIPTEN_KEEPALIVE void webKeyDown(int keyCode)
{
    if (!validKey(keyCode)) {
        return;
    }
    keyQueueArrive(keyQueue(), keyCode, nowMs(), keyDown[keyCode] != 0 ? KEY_ARRIVAL_REPEAT : KEY_ARRIVAL_PRESS);
    keyDown[keyCode] = 1;
}

/* The key went up; its press, if not yet taken, waits for its pass. */
EMSCRIPTEN_KEEPALIVE void webKeyUp(int keyCode)
{
    if (!validKey(keyCode)) {
        return;
    }
    keyDown[keyCode] = 0;
}

/* Every key up, presses kept: for a page that loses the keyboard focus while keys are held. */
EMSCRIPTEN_KEEPALIVE void webReleaseAllKeys()
{
    for (int code = 0; code < KEY_TABLE_SIZE; code++) {
        keyDown[code] = 0;
    }
}

/* The line that closes the record's open run of passes ("" when none is open), for the page to add. */
EMSCRIPTEN_KEEPALIVE const char *webRecordEnd()
{
    const size_t length = sessionRecordEnd(sessionRecord(), recordEnd);
    recordEnd[length] = 0;
    return recordEnd;
}

} // extern "C"

/* The key answered pressed is the one key the pass takes: the program asks no further. */
int platformKeyPressed(int keyCode)
{
    const int pressed = keyQueuePressed(keyQueue(), keyCode);
    if (pressed != 0) {
        passKey = keyCode;
    }
    return pressed;
}

/* Read once at the start of every pass: keys held down come again, and the pass takes the next key. */
uint32_t platformTickCount()
{
    const uint32_t now = nowMs();
    for (int code = 0; code < KEY_TABLE_SIZE; code++) {
        if (keyDown[code] != 0) {
            keyQueueArrive(keyQueue(), code, now, KEY_ARRIVAL_REPEAT);
        }
    }
    keyQueueNextPass(keyQueue());
    passCount = now;
    passKey = 0;
    return now;
}

void platformSleep(int milliseconds)
{
    char lines[SESSION_RECORD_TEXT_MAX];
    const size_t length = sessionRecordPass(sessionRecord(), passCount, passKey, lines);
    if (length > 0) {
        webRecordLines(lines, static_cast<int>(length));
    }
    fflush(stdout);
    publishState();
    emscripten_sleep(static_cast<unsigned int>(milliseconds));
}

int platformTextEncoding()
{
    return TEXT_UTF8;
}
