// The intro in a web browser: the virtual PC runs in a worker of the page, or on its main thread
// where the browser has no worker that can draw, and yields to the browser whenever the intro
// waits for the vertical retrace.
#include <emscripten.h>

#include <cstdint>

#include "canvas_display.h"
#include "driver.h"
#include "page_clock.h"
#include "page_console.h"
#include "virtual_pc.h"

namespace {

virtual_pc::VirtualPc* machine = nullptr;
web::PageClock* page_clock = nullptr;

EM_JS(void, tell_page_ended, (uint8_t return_code), { machine.end(return_code); });
EM_JS(int, asked_pace, (), { return machine.pace; });
EM_ASYNC_JS(double, next_animation_frame, (int refreshes),
            { return await machine.nextFrame(refreshes); });
EM_ASYNC_JS(void, wait_for_ever, (), { await new Promise(function(){}); });

// DOS terminate. The page is built without C++ exceptions, which would cost it some 40 KB, so
// the intro is not unwound back into run(): it waits for ever, its stack left as it stands.
[[noreturn]] void end_show(uint8_t return_code) {
    machine = nullptr;
    tell_page_ended(return_code);
    for (;;)
        wait_for_ever();
}

}  // namespace

// Keys from the page, as PC scan code set 1 bytes for port 60h.
extern "C" EMSCRIPTEN_KEEPALIVE void intro_post_key(uint8_t scan_code) {
    if (machine) machine->post_key(scan_code);
}

// What port 60h holds, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t intro_keyboard_latch() {
    return machine ? machine->keyboard_latch() : 0;
}

// The pace the show took: the refresh measured (0 until known) and refreshes per frame (0 at
// the VGA's pace).
extern "C" EMSCRIPTEN_KEEPALIVE double intro_refresh_rate() {
    return page_clock ? page_clock->refresh_rate() : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE int intro_refreshes_per_frame() {
    return page_clock ? page_clock->refreshes_per_frame() : 0;
}

int main() {
    static web::PageClock clock(static_cast<web::Pace>(asked_pace()), next_animation_frame);
    static web::CanvasDisplay display;
    static web::PageConsole console;
    static virtual_pc::VirtualPc pc(clock, display, console);
    page_clock = &clock;
    machine = &pc;
    pc.set_exit_handler(end_show);
    pc.run(intro::intro_main);
}
