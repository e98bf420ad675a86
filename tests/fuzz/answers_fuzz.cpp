// What the terminal says of itself (its answers, in any pieces, and its size in cells and
// pixels as TIOCGWINSZ gives it), through the layout to the encoders at the sizes it gives.
// Holds, for every input: the sizes are within what a real screen can be, and each mode
// places and encodes two frames (the second from the changes of the first) in bounded output.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "default_palette.h"
#include "picture_encoder.h"
#include "screen_changes.h"
#include "terminal_geometry.h"
#include "terminal_io.h"
#include "terminal_query.h"

namespace {

using namespace host::terminal;

void check(bool holds) {
    if (!holds) std::abort();
}

// No frame at any size within the bounds comes near this (the largest: half blocks at 2000 x
// 1000 cells, some megabytes).
constexpr size_t max_frame_bytes = 64u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    // As TIOCGWINSZ says it: 16 bits each, 0 where the terminal does not say (terminal_size
    // gives 80 x 24 cells for 0);
    // mostly the sizes of terminals, which encode faster (those past the bounds take seconds
    // under the sanitizers), but any now and then.
    auto said_size = [&](int usual) -> int {
        return data.ConsumeIntegralInRange(0, 15) == 15 ? data.ConsumeIntegral<uint16_t>()
                                                        : data.ConsumeIntegralInRange(0, usual);
    };
    TerminalSize terminal{said_size(300), said_size(100), said_size(3000), said_size(2000)};
    if (terminal.columns == 0 || terminal.rows == 0) terminal = {80, 24};
    const auto mode = static_cast<PictureMode>(data.ConsumeIntegralInRange(0, 5));
    AnswerReader reader;  // the answers, in up to four pieces
    for (int piece = data.ConsumeIntegralInRange(1, 4); piece > 0; --piece)
        reader.feed(data.ConsumeRandomLengthString(4096));
    std::vector<uint8_t> screen(virtual_pc::frame_pixels, 0);
    while (data.remaining_bytes() >= 3) {  // stars, text: what is left
        auto at = data.ConsumeIntegralInRange<size_t>(0, virtual_pc::frame_pixels - 1);
        screen[at] = data.ConsumeIntegral<uint8_t>();
    }
    const TerminalAbilities& said = reader.abilities();
    for (int n : {said.colour_registers, said.sixel_max_width, said.sixel_max_height,
                  said.cell_width, said.cell_height, said.text_width, said.text_height})
        check(n >= 0);

    TerminalGeometry g = geometry_from(terminal, said);
    check(g.columns >= 0 && g.columns <= max_columns && g.rows >= 0 && g.rows <= max_rows);
    check(g.cell_width >= 0 && g.cell_width <= max_cell_pixels);
    check(g.cell_height >= 0 && g.cell_height <= max_cell_pixels);
    check((g.cell_width == 0) == (g.cell_height == 0));
    check(g.columns * g.cell_width <= max_screen_pixels);
    check(g.rows * g.cell_height <= max_screen_pixels);
    if (g.cell_width == 0 && (mode == PictureMode::kitty || mode == PictureMode::sixel)) {
        g.cell_width = 10;  // graphics where the terminal does not say: as the display assumes
        g.cell_height = 20;
    }

    auto encoder = make_encoder(mode, {said.colour_registers > 0 ? said.colour_registers : 256,
                                       said.sixel_max_width, said.sixel_max_height});
    encoder->place(g);
    virtual_pc::ScreenChanges changes;
    changes.mark_all();
    std::string out;
    virtual_pc::Frame frame{1, screen.data(), virtual_pc::default_palette, changes};
    encoder->encode(frame, out);
    check(out.size() <= max_frame_bytes);
    // The next frame: the stars moved on.
    changes.clear();
    for (size_t at = 0; at < screen.size(); at += 997) {
        screen[at] = static_cast<uint8_t>(screen[at] + 15);
        changes.mark(static_cast<uint16_t>(at));
    }
    out.clear();
    encoder->encode(frame, out);
    check(out.size() <= max_frame_bytes);
    return 0;
}
