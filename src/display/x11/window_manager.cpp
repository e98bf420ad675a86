/*
 * Looks on the root window for the property by which a running window manager announces itself;
 * one value of type WINDOW counts as yes.
 */
#include "window_manager.h"

#include <X11/Xatom.h>

namespace host::x11 {

bool window_manager_runs(::Display* display) {
    if (!display) return true;
    // With True the atom is only looked up: None means no client has ever named it, so the
    // property cannot be set.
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

}  // namespace host::x11
