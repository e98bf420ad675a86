#include "window.h"

#include "setting.h"

namespace host::desktop {

WindowPath window_path() {
    // In the order of WindowPath's values.
    return static_cast<WindowPath>(
        host::setting("INTRO_WINDOW_PATH", {"auto", "surface", "renderer", "wayland", "terminal"}));
}

}  // namespace host::desktop
