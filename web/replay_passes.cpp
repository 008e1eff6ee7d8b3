/*
 * replay_passes.cpp - what doorlock-replay tells the page's worker beyond
 * its files: after every pass, the pass's time, so the page can show which
 * panel a pass wrote.
 *
 * In the web build replay_main's pass handler is this one (see
 * web/CMakeLists.txt); it runs the waveform writer's handler first.
 */
#include "../sim/vcd.h"

#include <emscripten.h>
#include <stdio.h>

/*
 * The worker's Module.onReplayPass(elapsedMs), when installed. Standard
 * output is flushed first, so everything the pass wrote has reached the
 * worker when it hears of the pass.
 */
// clang-format off
EM_JS(void, webTellPass, (double elapsedMs), {
    if (typeof Module.onReplayPass === "function") {
        Module.onReplayPass(elapsedMs);
    }
});
// clang-format on

void webReplayPass(uint64_t elapsedMs)
{
    vcdPass(elapsedMs);
    fflush(stdout);
    webTellPass(static_cast<double>(elapsedMs));
}
