/*
 * Plays back the bytes an encoder writes and keeps the resulting screen as pixels that a test can
 * look up. feed() walks the bytes: it moves the cursor, changes the background and paints blanks
 * itself, and hands the body of a DCS string to sixel() and that of an APC string to kitty().
 * Pictures are painted through set() from the cell the cursor stands on, and leave the cursor
 * there. One kitty picture may take several calls, its payload gathered until show_kitty()
 * decodes, checks and paints it. The first failure goes into `error`, which nothing here clears,
 * so a screen that has failed reads no further.
 */
#include "terminal_screen.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>

#include "scratch_dir.h"

namespace testing_pc {

namespace {

// Gives at least one number, since the last piece is pushed even when it is empty; callers read
// n[0] without a check because of this. atoi makes an empty piece 0: "" gives {0}, "5;" gives {5,
// 0}.
std::vector<int> numbers(std::string_view text) {
    std::vector<int> out;
    std::string part;
    for (char c : text) {
        if (c == ';') {
            out.push_back(std::atoi(part.c_str()));
            part.clear();
        } else {
            part += c;
        }
    }
    out.push_back(std::atoi(part.c_str()));
    return out;
}

// Six bits come in with each character and a byte goes out once eight are held: "TWE=" brings 19,
// 22 and 4, which give "Ma" and leave two bits that are dropped.
std::string base64_decode(std::string_view text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else
            continue;  // '=' padding
        // Bits already given out stay above the `count` still held, until they shift off the top;
        // the 0xFF mask below keeps them out of the next byte.
        bits = bits << 6 | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
    return out;
}

}  // namespace

// pixels_ is sized from width_ and height_, so it must stay declared after them in the class. The
// screen starts in the same colour as the default background.
TerminalScreen::TerminalScreen(int columns, int rows, int cell_width, int cell_height)
    : cell_width_(cell_width),
      cell_height_(cell_height),
      width_(columns * cell_width),
      height_(rows * cell_height),
      pixels_(size_t(width_) * size_t(height_)) {}

// The bounds check for all painting. A pixel outside is dropped and noted in `error`; the painting
// loops run on and the failure comes out when their caller next looks at `error`.
void TerminalScreen::set(int x, int y, ScreenPixel p) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        error = "a pixel off the screen";
        return;
    }
    pixels_[size_t(y * width_ + x)] = p;
}

// A sequence must lie whole within one call, as no half-read one is kept. The cursor, the
// background and a kitty payload still being collected do last from call to call.
bool TerminalScreen::feed(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size() && error.empty()) {
        if (bytes[at] == ' ') {  // a blank cell in the background colour
            for (int y = 0; y < cell_height_; ++y)
                for (int x = 0; x < cell_width_; ++x)
                    set(cursor_column_ * cell_width_ + x, cursor_row_ * cell_height_ + y,
                        background_);
            // In the last column the cursor stays where it is, with no wrap: on 80 columns of 10
            // pixels, column 79 gives 800 < 800, so a further blank paints the same cell again.
            if ((cursor_column_ + 1) * cell_width_ < width_) ++cursor_column_;
            ++at;
            continue;
        }
        // An ESC as the very last byte is refused here too, so that the next byte can be read
        // below.
        if (bytes[at] != '\x1b' || at + 1 >= bytes.size()) {
            error = "text where a sequence was expected";
            break;
        }
        char kind = bytes[at + 1];
        if (kind == '[') {
            size_t end = at + 2;
            // The first byte from 0x40 to 0x7E ends the sequence; digits and ';' lie below that
            // range and so count as parameters.
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E))
                ++end;
            // The comma operator sets `error` and then yields false, a form used for failures
            // throughout these methods.
            if (end == bytes.size()) return error = "CSI cut short", false;
            std::string_view params = bytes.substr(at + 2, end - at - 2);
            if (bytes[end] == 'H') {
                std::vector<int> n = numbers(params);
                // The sequence counts cells from 1 and the screen from 0: "3;5" gives row 2,
                // column 4, and "3" alone gives column 0.
                cursor_row_ = n[0] - 1;
                cursor_column_ = n.size() > 1 ? n[1] - 1 : 0;
            } else if (bytes[end] == 'J') {
                pixels_.assign(pixels_.size(), background_);
            } else if (bytes[end] == 'm') {
                std::vector<int> n = numbers(params);
                for (size_t k = 0; k < n.size(); ++k) {
                    if (n[k] == 0) background_ = {};
                    if (n[k] == 48 && k + 4 < n.size() && n[k + 1] == 2) {
                        background_ = {uint8_t(n[k + 2]), uint8_t(n[k + 3]), uint8_t(n[k + 4])};
                        // Steps over the mode and the three components, or the 0 in "48;2;10;0;20"
                        // would next be read as a reset.
                        k += 4;
                    }
                }
            }
            at = end + 1;
        } else if (kind == 'P' || kind == '_') {
            // Both kinds of string end with ESC and a backslash; the body passed on holds neither
            // the introducer nor this end.
            size_t end = bytes.find("\x1b\\", at + 2);
            if (end == std::string_view::npos) return error = "string cut short", false;
            std::string_view body = bytes.substr(at + 2, end - at - 2);
            if (!(kind == 'P' ? sixel(body) : kitty(body))) return false;
            at = end + 2;
        } else {
            error = "unknown sequence";
        }
    }
    return error.empty();
}

// P1;P2;P3 q " Pan;Pad;Ph;Pv, then colours, sixels, $ and -.
bool TerminalScreen::sixel(std::string_view body) {
    size_t q = body.find('q');
    if (q == std::string_view::npos || body.substr(0, q) != "0;1;0") {
        return error = "not a sixel picture with pixels left as they are", false;
    }
    ++pictures;
    // Colours last for this picture only, so each picture has to define the ones it uses.
    std::map<int, ScreenPixel> colours;
    int colour = 0, x = 0, band = 0;
    const int left = cursor_column_ * cell_width_, top = cursor_row_ * cell_height_;
    int picture_width = 0, picture_height = 0;
    std::vector<bool> drawn;  // the picture's pixels that a sixel set
    size_t at = q + 1;
    // Reads digits and semicolons from `at` and leaves `at` on the first byte after them, where
    // the loop below goes on with the next command.
    auto number_run = [&]() {
        size_t end = at;
        while (end < body.size() && ((body[end] >= '0' && body[end] <= '9') || body[end] == ';'))
            ++end;
        std::vector<int> n = numbers(body.substr(at, end - at));
        at = end;
        return n;
    };
    while (at < body.size() && error.empty()) {
        char c = body[at++];
        if (c == '"') {
            std::vector<int> n = number_run();
            if (n.size() != 4 || n[0] != 1 || n[1] != 1) return error = "not square pixels", false;
            picture_width = n[2];
            picture_height = n[3];
            // On cells of 10 x 20 a picture of 20 x 40 covers 2 x 2 cells; one 25 wide is refused,
            // as 25 % 10 is 5.
            if (picture_width % cell_width_ || picture_height % cell_height_) {
                return error = "a picture that covers cells in part", false;
            }
            // Until the size has been read the picture is 0 x 0, so a lit sixel before it fails
            // the bounds check below and never indexes an empty `drawn`.
            drawn.assign(size_t(picture_width) * size_t(picture_height), false);
        } else if (c == '#') {
            std::vector<int> n = number_run();
            colour = n[0];
            // Five numbers define a colour and select it; otherwise the first only selects, and
            // must name a colour defined before.
            if (n.size() == 5) {
                if (n[1] != 2) return error = "not an RGB colour", false;
                // Rounds to the nearest step: 50 percent gives (12750 + 50) / 100 = 128, and 100
                // percent gives 255.
                auto eight = [](int percent) { return uint8_t((percent * 255 + 50) / 100); };
                colours[colour] = {eight(n[2]), eight(n[3]), eight(n[4])};
            } else if (!colours.count(colour)) {
                return error = "a colour never defined", false;
            }
        } else if (c == '$') {
            // Back to the left edge of the same band, so that another colour can be laid into the
            // pixels not yet set.
            x = 0;
        } else if (c == '-') {
            x = 0;
            ++band;
        } else if (c == '!' || (c >= '?' && c <= '~')) {
            int count = 1;
            if (c == '!') {
                // In "!12~" the run of digits stops at '~', so the byte taken next is the sixel to
                // repeat twelve times.
                count = number_run()[0];
                c = body[at++];
            }
            for (int i = 0; i < count; ++i, ++x) {
                for (int bit = 0; bit < 6; ++bit) {
                    // The byte less '?' holds six pixels, the lowest bit on top: '~' is 63, all
                    // six, and '@' is 1, the top one alone. A clear bit leaves its pixel
                    // untouched, whatever colour drew it before.
                    if (!((c - '?') >> bit & 1)) continue;
                    // Each band is six pixels high: bit 3 of band 2 is row 15 of the picture.
                    int y = band * 6 + bit;
                    if (x >= picture_width || y >= picture_height) {
                        return error = "a sixel outside the picture's size", false;
                    }
                    set(left + x, top + y, colours[colour]);
                    drawn[size_t(y * picture_width + x)] = true;
                }
            }
        } else {
            return error = std::string("unknown sixel byte ") + c, false;
        }
    }
    // The pixels left out show the background, as in terminals that replace what the picture
    // covers (to which the intro leaves out only black that stays black).
    if (keeps_left_out) return error.empty();
    for (int py = 0; py < picture_height; ++py)
        for (int px = 0; px < picture_width; ++px)
            if (!drawn[size_t(py * picture_width + px)]) set(left + px, top + py, background_);
    return error.empty();
}

// key=value,... ; payload. Chunks with m=1 are collected; the last (m=0) shows the picture.
bool TerminalScreen::kitty(std::string_view body) {
    if (body.empty() || body[0] != 'G') return error = "not a graphics command", false;
    size_t semicolon = body.find(';');
    // Without a semicolon the length is npos - 1, which substr cuts to the end of the body, so all
    // of it is control keys.
    std::string_view control = body.substr(1, semicolon - 1);
    std::map<std::string, std::string> keys;
    for (size_t at = 0; at < control.size();) {
        size_t comma = control.find(',', at);
        if (comma == std::string_view::npos) comma = control.size();
        std::string_view pair = control.substr(at, comma - at);
        size_t eq = pair.find('=');
        keys[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
        at = comma + 1;
    }
    // An empty payload marks a picture's first chunk. Later chunks must not replace its keys,
    // since show_kitty() takes size and format from them.
    if (kitty_payload_.empty()) kitty_keys = keys;
    // Joined while still base64 and decoded in one go, so a group of four characters split between
    // two chunks comes out right.
    if (semicolon != std::string_view::npos) kitty_payload_ += body.substr(semicolon + 1);
    // A command without m finds an empty value here and counts as a whole picture.
    if (keys["m"] == "1") return true;
    ++pictures;
    return show_kitty();
}

namespace {

// The casts through uint8_t keep a byte above 0x7F from becoming negative where char is signed.
// Bytes 00 00 01 2C give 300; four bytes must be there from `at`.
uint32_t big_endian(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

}  // namespace

// An 8-bit palette PNG of `width` x `height` pixels, its rows unfiltered, as the kitty encoder
// writes them, read as RGB into `rgb`; "" or what is wrong with it (each chunk's CRC checked).
std::string TerminalScreen::rgb_from_png(const std::string& png, int width, int height,
                                         std::string& rgb) {
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return "no PNG signature";
    std::string palette, packed;
    bool header = false, end = false;
    for (size_t at = 8; !end;) {
        // A chunk has 12 bytes beside its body: length, type and CRC, four each. This check lets
        // the length be read, the next one the body.
        if (at + 12 > png.size()) return "cut short";
        const uint32_t length = big_endian(png, at);
        if (at + 12 + length > png.size()) return "a chunk cut short";
        const std::string type = png.substr(at + 4, 4);
        const std::string body = png.substr(at + 8, length);
        // The CRC covers the type and the body but not the length, hence the start at + 4 and the
        // size length + 4.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        if (crc != big_endian(png, at + 8 + length)) return "the CRC of " + type;
        if (type == "IHDR") {
            // After the two sizes come depth 8, colour type 3 (palette) and three zeros; the
            // explicit length 5 keeps those zeros in the string.
            if (length != 13 || int(big_endian(body, 0)) != width ||
                int(big_endian(body, 4)) != height ||
                body.substr(8) != std::string("\x08\x03\0\0\0", 5)) {
                return "not an 8-bit palette picture of the size said";
            }
            header = true;
        } else if (type == "PLTE") {
            palette = body;
        } else if (type == "IDAT") {
            // The IDAT chunks together hold one zlib stream, so they are joined before anything is
            // uncompressed.
            packed += body;
        } else if (type == "IEND") {
            end = true;
        }
        at += 12 + length;
    }
    if (!header || palette.empty() || palette.size() % 3 != 0) return "no header or palette";
    // Each row starts with its filter byte: 4 x 2 pixels take 10 bytes.
    std::string rows(size_t(width + 1) * size_t(height), '\0');
    uLongf size = uLongf(rows.size());
    // `size` goes in as the room and comes out as the bytes written: too much data makes
    // uncompress fail, too little shows in `size`.
    if (uncompress(reinterpret_cast<Bytef*>(rows.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())) != Z_OK ||
        size != rows.size()) {
        return "the data does not uncompress to the picture's size";
    }
    for (int y = 0; y < height; ++y) {
        const char* row = rows.data() + size_t(y) * size_t(width + 1);
        if (row[0] != 0) return "a row filtered";
        for (int x = 0; x < width; ++x) {
            const size_t index = uint8_t(row[1 + x]);
            if (3 * index + 2 >= palette.size()) return "an index beyond the palette";
            // Written in place, so `rgb` must come in already 3 * width * height long.
            rgb.replace(size_t(3 * (y * width + x)), 3, palette, 3 * index, 3);
        }
    }
    return "";
}

// The picture enlarged to fill its cells, each screen pixel showing the picture's pixel under
// its centre.
bool TerminalScreen::show_kitty() {
    // Looking up a key that was not sent adds it with an empty value, so kitty_keys can hold such
    // entries afterwards.
    std::map<std::string, std::string>& k = kitty_keys;
    std::string data = base64_decode(kitty_payload_);
    // Cleared before any check can return, as kitty() takes an empty payload for the start of a
    // new picture.
    kitty_payload_.clear();
    if (k["t"] == "s") {  // the payload names a shared memory object: read, then removed
        // The name brings its own slash: "/pic" is read from "/dev/shm/pic".
        std::string path = "/dev/shm" + data;
        data = read_file(path);
        if (data.empty() || unlink(path.c_str()) != 0)
            return error = "no picture at " + path, false;
        if (std::to_string(data.size()) != k["S"])
            return error = "the object is not its size", false;
    }
    int width = std::atoi(k["s"].c_str()), height = std::atoi(k["v"].c_str());
    std::string rgb(size_t(3 * width * height), '\0');
    if (k["f"] == "100") {
        if (!k["o"].empty()) return error = "a PNG compressed again", false;
        std::string why = rgb_from_png(data, width, height, rgb);
        if (!why.empty()) return error = "the PNG: " + why, false;
    } else if (k["o"] == "z") {
        uLongf size = uLongf(rgb.size());
        if (uncompress(reinterpret_cast<Bytef*>(rgb.data()), &size,
                       reinterpret_cast<const Bytef*>(data.data()), uLong(data.size())) != Z_OK ||
            size != rgb.size()) {
            return error = "the picture does not uncompress to its size", false;
        }
    } else if (data.size() == rgb.size()) {
        rgb = data;
    } else {
        return error = "the picture is not its size", false;
    }
    if ((k["f"] != "24" && k["f"] != "100") || k["a"] != "T") {
        return error = "not a 24-bit or PNG picture shown", false;
    }
    // Kept before the painting is decided, so a test has the pixels either way.
    kitty_picture = rgb;
    if (!paint_kitty) return true;
    int cells_across = std::atoi(k["c"].c_str()), cells_down = std::atoi(k["r"].c_str());
    int shown_width = cells_across * cell_width_, shown_height = cells_down * cell_height_;
    const int left = cursor_column_ * cell_width_, top = cursor_row_ * cell_height_;
    for (int y = 0; y < shown_height; ++y) {
        for (int x = 0; x < shown_width; ++x) {
            // The centre x + 1/2 is doubled to stay in whole numbers. A picture 2 wide shown over
            // 4 pixels gives 0, 0, 1, 1, and the result stays below `width` because 2 * x + 1 is
            // less than 2 * shown_width.
            int sx = (2 * x + 1) * width / (2 * shown_width);
            int sy = (2 * y + 1) * height / (2 * shown_height);
            const char* p = rgb.data() + 3 * (sy * width + sx);
            set(left + x, top + y, {uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2])});
        }
    }
    return error.empty();
}

}  // namespace testing_pc
