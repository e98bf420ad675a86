// The size a window of the show opens at, out of full screen: the same on every window system.
#pragma once

namespace host::desktop {

struct WindowSize {
    int width, height;
};

// The desktop's standard scale, in dots an inch.
inline constexpr int standard_dpi = 96;

// 960x720 at the desktop's scale (`dpi`: more pixels where it is scaled up), smaller where the
// usable part of the screen (`usable_width` x `usable_height`, unknown where either is 0 or
// less) leaves no room for it with 48 pixels at that scale on each side for the window's frame;
// never less than 150 pixels tall; 4:3.
WindowSize first_window_size(int usable_width, int usable_height, int dpi = standard_dpi);

}  // namespace host::desktop
