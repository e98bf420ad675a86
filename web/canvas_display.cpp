#include "canvas_display.h"

#include <emscripten.h>

#include "colour.h"

namespace web {

namespace {

EM_JS(void, show_picture, (), { machine.showPicture(); });
EM_JS(void, hand_frame, (const uint32_t* rgba, uint32_t number),
      { machine.present(rgba, number); });
EM_JS(void, show_text_screen, (), { machine.showTextScreen(); });

}  // namespace

void CanvasDisplay::open() {
    show_picture();
}

void CanvasDisplay::present(const host::Frame& frame) {
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t* rgb = frame.dac + 3 * i;
        colours[i] = uint32_t{host::expand_component(rgb[0])} |
                     uint32_t{host::expand_component(rgb[1])} << 8 |
                     uint32_t{host::expand_component(rgb[2])} << 16 | 0xFF000000u;
    }
    for (int i = 0; i < host::frame_pixels; ++i)
        rgba_[i] = colours[frame.screen[i]];
    hand_frame(rgba_, frame.number);
}

void CanvasDisplay::close() {
    show_text_screen();
}

}  // namespace web
