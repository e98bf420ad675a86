#include "window_manager.h"

#include <SDL_syswm.h>

namespace host::sdl {

bool window_manager_runs(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &items, &left, &data);
    bool found = status == Success && type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return found;
}

}  // namespace host::sdl
