#include "ways_to_watch_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <iterator>

#include "character_set.h"
#include "named_displays.h"
#include "picture_mode.h"
#include "quoted.h"
#include "render_scaler.h"
#include "setting.h"
#include "shared_image_presenter.h"
#include "terminal_display.h"
#include "video_drivers.h"

namespace host::ways {

namespace {

using desktop::named;

// wayland: a compositor named, or the session's default one where no X display is named; not
// where SDL_VIDEODRIVER gives the window to SDL.
std::string why_no_wayland(bool named_way) {
    if (named_way) return "";
    if (named("SDL_VIDEODRIVER")) return "SDL_VIDEODRIVER is set: SDL opens the window";
    auto socket = desktop::wayland_socket();
    if (named("WAYLAND_DISPLAY")) {
        return socket ? "" : "no compositor: WAYLAND_DISPLAY names one, XDG_RUNTIME_DIR unset";
    }
    if (named("DISPLAY")) return "DISPLAY names an X display, and WAYLAND_DISPLAY no compositor";
    if (!socket) return "no compositor: WAYLAND_DISPLAY and XDG_RUNTIME_DIR unset";
    struct stat status {};
    if (stat(socket->c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return "no compositor: WAYLAND_DISPLAY unset, no socket in XDG_RUNTIME_DIR";
    }
    return "";
}

// The ways of X11: an X display named, and SDL not told to draw elsewhere.
std::string why_no_x11(bool named_way) {
    if (named_way) return "";
    if (!named("DISPLAY")) return "no X display: DISPLAY unset";
    if (const char* drivers = named("SDL_VIDEODRIVER")) {
        std::string list = drivers;
        std::transform(list.begin(), list.end(), list.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (list.find("x11") == std::string::npos) {
            return "SDL_VIDEODRIVER is " + quoted(drivers) + ", not x11";
        }
    }
    return "";
}

std::string why_no_server_scaling(bool named_way) {
    if (x11::x11_scaling() == x11::X11Scaling::intro) {
        return "INTRO_X11_SCALING is 'intro': the intro scales the picture";
    }
    return why_no_x11(named_way);
}

std::string why_no_surface(bool named_way) {
    std::string why = why_no_x11(named_way);
    return why.empty() ? why : why + " (SDL gives a window a surface only on X11)";
}

std::string nothing_against(bool) {
    return "";
}

// The terminal's ways: a terminal on stdout, and the picture INTRO_TERMINAL asks for, if any
// (INTRO_WINDOW_PATH naming one of them is seen to by asked_ways()).
std::string why_no_picture(terminal::ModeSetting mode) {
    if (std::string why = terminal::why_no_terminal(); !why.empty()) return why;
    const char* asked = named("INTRO_TERMINAL");
    terminal::ModeSetting setting = terminal::mode_setting();
    if (asked && setting != terminal::ModeSetting::automatic && setting != mode) {
        return "INTRO_TERMINAL is '" + std::string(asked) + "'";
    }
    return "";
}

std::string why_no_kitty(bool) {
    return why_no_picture(terminal::ModeSetting::kitty);
}

std::string why_no_sixel(bool) {
    return why_no_picture(terminal::ModeSetting::sixel);
}

// Half blocks are UTF-8; where the text is not, the ASCII picture takes their place, unless a
// picture is asked for.
std::string why_no_blocks(bool) {
    std::string why = why_no_picture(terminal::ModeSetting::blocks);
    if (!why.empty()) return why;
    std::string character_set = terminal::locale_character_set();
    if (terminal::mode_setting() == terminal::ModeSetting::automatic &&
        !terminal::is_utf8(character_set)) {
        return "the text is not UTF-8 but " + character_set + " (LC_ALL, LC_CTYPE, LANG)";
    }
    return "";
}

std::string why_no_ascii(bool) {
    std::string why = why_no_picture(terminal::ModeSetting::ascii);
    if (!why.empty()) return why;
    if (terminal::mode_setting() == terminal::ModeSetting::automatic &&
        terminal::is_utf8(terminal::locale_character_set())) {
        return "the text is UTF-8: half blocks show the picture";
    }
    return "";
}

std::optional<std::string> wayland_fails() {
    return desktop::wayland_failure();
}

std::optional<std::string> render_fails() {
    return x11::shared_image_failure(true);
}

std::optional<std::string> shared_image_fails() {
    return x11::shared_image_failure(false);
}

// SDL's video driver here, found once: "" with `error` set where SDL's video does not start.
const std::string& sdl_driver(std::string& error) {
    static std::string why;
    static const std::string driver = sdl::video_driver_here(why);
    error = why;
    return driver;
}

std::optional<std::string> surface_fails() {
    std::string error;
    const std::string& driver = sdl_driver(error);
    if (driver.empty()) return error;
    return driver == "x11" ? "" : "SDL draws on " + driver + ", which gives a window no surface";
}

std::optional<std::string> renderer_fails() {
    std::string error;
    sdl_driver(error);
    return error;
}

// Once a terminal's way is tried, the terminal is there (why_no_picture) and shows it.
std::optional<std::string> opens_where_tried() {
    return "";
}

// The terminal's graphics: where the picture is asked for, the terminal is sent it; else only
// its answer as the show starts tells.
std::optional<std::string> graphics_if_asked() {
    if (terminal::mode_setting() != terminal::ModeSetting::automatic) return "";
    return std::nullopt;
}

constexpr Way ways[] = {
    {"wayland", "a Wayland compositor: the intro's own client", Opens::wayland_client, nullptr,
     false, why_no_wayland, wayland_fails},
    {"x11-render", "an X display that shares memory and scales with Render 0.6", Opens::sdl_window,
     sdl::x11_render_presenter, true, why_no_server_scaling, render_fails},
    {"x11-shared", "an X display that shares memory (MIT-SHM): the intro scales", Opens::sdl_window,
     sdl::x11_shared_presenter, true, why_no_x11, shared_image_fails},
    {"sdl-surface", "SDL's window on X11, drawn through its surface", Opens::sdl_window,
     sdl::surface_presenter, true, why_no_surface, surface_fails},
    {"sdl-renderer", "a display SDL's renderer draws on (X11, Wayland, KMS)", Opens::sdl_window,
     sdl::renderer_presenter, false, nothing_against, renderer_fails},
    {"kitty", "a terminal that says it shows kitty's graphics, and its cell size", Opens::terminal,
     nullptr, false, why_no_kitty, graphics_if_asked},
    {"sixel", "a terminal that says it shows sixels, and its cell size", Opens::terminal, nullptr,
     false, why_no_sixel, graphics_if_asked},
    {"blocks", "a terminal, the text in UTF-8: half blocks", Opens::terminal, nullptr, false,
     why_no_blocks, opens_where_tried},
    {"ascii", "a terminal: the ASCII picture", Opens::terminal, nullptr, false, why_no_ascii,
     opens_where_tried},
};

}  // namespace

namespace {

// The older names INTRO_WINDOW_PATH takes, each for the rows `first` to `last`.
struct OlderName {
    std::string_view name, first, last;
};
constexpr OlderName older_names[] = {
    {"surface", "x11-render", "sdl-surface"},
    {"renderer", "sdl-renderer", "sdl-renderer"},
    {"terminal", "kitty", "ascii"},
};

// auto, each way's name, then the older names: the values INTRO_WINDOW_PATH takes, in order.
const std::vector<std::string_view>& path_values() {
    static const std::vector<std::string_view> values = [] {
        std::vector<std::string_view> all{"auto"};
        for (const Way& way : ways)
            all.push_back(way.name);
        for (const OlderName& older : older_names)
            all.push_back(older.name);
        return all;
    }();
    return values;
}

size_t row_of(std::string_view name) {
    size_t row = 0;
    while (row + 1 < std::size(ways) && ways[row].name != name)
        ++row;
    return row;
}

const host::CheckedSetting checked_path{[] { asked_ways(); }};

}  // namespace

std::span<const Way> table() {
    return ways;
}

bool Asked::names_a_window() const {
    return !every && ways[first].opens != Opens::terminal;
}

Asked asked_ways() {
    const auto& values = path_values();
    const size_t place = host::setting("INTRO_WINDOW_PATH", values.data(), values.size());
    Asked asked;
    asked.value = values[place];
    if (place == 0) return asked;
    asked.every = false;
    if (place <= std::size(ways)) {
        asked.first = asked.last = place - 1;
    } else {
        const OlderName& older = older_names[place - 1 - std::size(ways)];
        asked.first = row_of(older.first);
        asked.last = row_of(older.last);
    }
    return asked;
}

std::string why_not_tried(const Asked& asked, size_t row) {
    const Way& way = ways[row];
    if (asked.names(row)) return way.why_not(true);
    bool fallback = way.opens == Opens::terminal && asked.names_a_window();
    if (!asked.every && !fallback) return "INTRO_WINDOW_PATH is '" + std::string(asked.value) + "'";
    return way.why_not(false);
}

std::vector<size_t> rows_in_order() {
    std::vector<size_t> rows;
    for (size_t row = 0; row < std::size(ways); ++row)
        rows.push_back(row);
    bool over_ssh = named("SSH_CONNECTION") || named("SSH_TTY");
    if (over_ssh && !desktop::display_named()) {
        std::stable_partition(rows.begin(), rows.end(),
                              [](size_t row) { return ways[row].opens == Opens::terminal; });
    }
    return rows;
}

}  // namespace host::ways
