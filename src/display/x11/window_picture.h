// The Render picture through which the intro draws on an X window, if any: the server frees it
// with the window, so that an X error about it then means that the window has gone.
#pragma once

namespace host::x11 {

void note_picture_of(unsigned long window, unsigned long picture);
void forget_picture(unsigned long picture);
// The picture noted for `window`, 0 for none.
unsigned long picture_of(unsigned long window);

}  // namespace host::x11
