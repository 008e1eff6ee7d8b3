/*
 * replay_passes.cpp - what doorlock-replay tells the page's worker beyond
 * its files: after every pass, the pass's time, so the page can show which
 * panel a pass wrote and how far a run has gone.
 *
 * In the web build replay_main's pass handler is this one (see
 * web/CMakeLists.txt); it runs the waveform writer's handler first.
 */
#include "../sim/vcd.h"

#include <emscripten.h>
#include <stdio.h>

/*
 * The worker's Module.onReplayPass(elapsedMs), when installed: true when
 * the worker wants what was written so far. Standard output is flushed
 * first, so everything the pass wrote has reached the worker when it hears
 * of the pass.
 */
// clang-format off
EM_JS(int, webTellPass, (double elapsedMs), {
    if (typeof Module.onReplayPass === "function") {
        return Module.onReplayPass(elapsedMs) ? 1 : 0;
    }
    return 0;
});

/* The worker's Module.onReplayFlushed(): every file's buffer has been written out. */
EM_JS(void, webTellFlushed, (), {
    if (typeof Module.onReplayFlushed === "function") {
        Module.onReplayFlushed();
    }
});
// clang-format on

/*
 * When the worker asks, every stream is flushed: the waveform too, whose
 * buffer would otherwise hold a long quiet run's changes until the end, so
 * the page can draw the part already run and keep it when the run is
 * stopped.
 */
void webReplayPass(uint64_t elapsedMs)
{
    vcdPass(elapsedMs);
    fflush(stdout);
    if (webTellPass(static_cast<double>(elapsedMs)) != 0) {
        fflush(nullptr);
        webTellFlushed();
    }
}
