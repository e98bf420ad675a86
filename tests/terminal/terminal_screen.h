// A terminal's screen in pixels for the encoder tests: reads what the sixel and kitty encoders
// write (cursor positions, sixel pictures, kitty pictures, sent or in shared memory) and paints
// it, as a terminal would.
// A sixel picture must cover whole cells; the pixels it leaves out show the background colour.
// Blanks fill their cell in the background colour, which is all the text it reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing_pc {

// An 8-bit colour component as sixel's percentages bring it through, read back the nearest
// (terminals round in ways of their own, within one step).
inline int through_sixel_percent(int v) {
    return ((v * 100 + 127) / 255 * 255 + 50) / 100;
}

struct ScreenPixel {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const ScreenPixel&) const = default;
};

class TerminalScreen {
  public:
    TerminalScreen(int columns, int rows, int cell_width, int cell_height);
    // Reads the bytes; false (with `error` set) on anything it does not understand.
    bool feed(std::string_view bytes);
    const ScreenPixel& at(int x, int y) const { return pixels_[size_t(y * width_ + x)]; }
    int width() const { return width_; }
    int height() const { return height_; }

    std::string error;
    int pictures = 0;  // sixel pictures and kitty transmissions read
    // The keys of the last kitty picture's first command (a=T, i=1 ...).
    std::map<std::string, std::string> kitty_keys;
    // The last kitty picture as it was sent, RGB, row after row; with `paint_kitty` false it is
    // only kept, not painted (for a test that reads many pictures a second).
    std::string kitty_picture;
    bool paint_kitty = true;
    // Whether the pixels a sixel picture leaves out keep what was there (as in xterm and foot),
    // or show the background (as in mlterm and Konsole).
    bool keeps_left_out = false;

  private:
    bool sixel(std::string_view body);
    bool kitty(std::string_view body);
    bool show_kitty();
    static std::string rgb_from_png(const std::string& png, int width, int height,
                                    std::string& rgb);
    void set(int x, int y, ScreenPixel p);

    int cell_width_, cell_height_, width_, height_;
    int cursor_row_ = 0, cursor_column_ = 0;
    ScreenPixel background_;
    std::vector<ScreenPixel> pixels_;
    std::string kitty_payload_;
};

}  // namespace testing_pc
