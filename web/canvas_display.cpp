#include "canvas_display.h"

#include <emscripten.h>

#include <cstring>

#include "dac_colour.h"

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

// Only the pixels that changed since the last frame are turned into RGBA again, eight at a time,
// unless the palette changed too: most frames move only the stars and the text.
void CanvasDisplay::present(const virtual_pc::Frame& frame) {
    bool palette_changed = !converted_ || std::memcmp(dac_, frame.dac, sizeof dac_) != 0;
    if (palette_changed) {
        std::memcpy(dac_, frame.dac, sizeof dac_);
        for (int i = 0; i < 256; ++i) {
            const uint8_t* rgb = dac_ + 3 * i;
            colours_[i] = uint32_t{virtual_pc::expand_component(rgb[0])} |
                          uint32_t{virtual_pc::expand_component(rgb[1])} << 8 |
                          uint32_t{virtual_pc::expand_component(rgb[2])} << 16 | 0xFF000000u;
        }
    }
    for (int i = 0; i < virtual_pc::frame_pixels; i += 8) {
        uint64_t now, before;
        std::memcpy(&now, frame.screen + i, 8);
        std::memcpy(&before, screen_ + i, 8);
        if (now == before && !palette_changed) continue;
        std::memcpy(screen_ + i, &now, 8);
        for (int j = i; j < i + 8; ++j)
            rgba_[j] = colours_[screen_[j]];
    }
    converted_ = true;
    hand_frame(rgba_, frame.number);
}

void CanvasDisplay::close() {
    show_text_screen();
}

}  // namespace web
