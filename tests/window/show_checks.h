// What the window tests check of the show on the screen: the stepped virtual PC's frames,
// scaled, in screenshots; keys typed as a person types them; the end as after Esc.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop.h"

namespace testing_pc {

inline const std::string credit = "\r\nCode by Quillbarrow.\r\n";

// Mesa's OpenGL drivers and libdecor's plugins, which SDL loads and unloads again before
// LeakSanitizer reports, leave allocations behind that no suppression can name: their module is
// gone. Runs that load them (the renderer, Wayland) check no leaks.
inline const std::pair<std::string, std::string> no_leak_checks{"LSAN_OPTIONS", "detect_leaks=0"};

// The stepped virtual PC's frames 1 to `frames`, as intro-capture dumps them.
std::string capture_frames(int frames);

// The frame that a screenshot shows, the first screenshot within `seconds` that shows one; or 0.
// With `part`, only that part of the screen counts, and `area` lies within it. `torn`: a
// screenshot may show the frame before in some pixels (frame_shown_or_torn).
size_t frame_shown_within(const std::string& display, const std::string& dump, Area area,
                          double seconds, std::optional<Area> part = std::nullopt,
                          bool torn = false);

// The first frame after `after` that a screenshot shows within `seconds`; else the last frame
// seen (0 for none). A frame stays on the screen until the display's next repaint, which may
// come after the next screenshot: under Weston's X11 back end some 20 ms, two screenshots at
// 640x480.
size_t later_frame_shown_within(const std::string& display, const std::string& dump, Area area,
                                size_t after, double seconds);

// The brightest red on the screen: the scroller's text is the only red there is.
int brightest_red(const Picture& shot);

// A screenshot once the text has come in from the right, within `seconds`.
std::optional<Picture> shot_with_text(const std::string& display, double seconds);

// The part of the screenshot inside `area`.
Picture cut(const Picture& shot, Area area);

// Presses and releases keys one after another as a person does. The intro looks at port 60h
// once a frame, and as on a PC a key let go within the same 14 ms is never seen down.
void tap(const std::string& display, const std::vector<std::string>& keys);

// The window's place and size on the screen, as xdotool tells them.
Area window_geometry(const std::string& display, const std::string& window);

// The credit line exactly, return code 0, nothing else said; and, with a `display`, the window
// gone from it.
void expect_ended_as_after_esc(BackgroundProgram& intro, const std::string& display);

}  // namespace testing_pc
