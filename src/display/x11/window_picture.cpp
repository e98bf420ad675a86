/*
 * Remembers a single pair of window and picture: noting another replaces it, and zeros stand for
 * none.
 */
#include "window_picture.h"

namespace host::x11 {

namespace {

struct WindowPicture {
    unsigned long window = 0, picture = 0;
};
WindowPicture window_picture;  // one window a program draws on

}  // namespace

void note_picture_of(unsigned long window, unsigned long picture) {
    window_picture = WindowPicture{window, picture};
}

void forget_picture(unsigned long picture) {
    // A picture other than the noted one changes nothing, so forgetting an old picture late keeps
    // a newer note.
    if (window_picture.picture == picture) window_picture = WindowPicture{};
}

unsigned long picture_of(unsigned long window) {
    return window && window_picture.window == window ? window_picture.picture : 0;
}

}  // namespace host::x11
