// x11-probe: what the window tests need from the X server beyond xdotool.
//   x11-probe shot FILE   writes the whole screen as a binary PPM, read in one request, so the
//                         picture is one consistent moment
//   x11-probe close WID   asks the window to close, as a window manager's close button does
//   x11-probe cursor -    prints "shown" or "hidden": whether the mouse pointer, where it is
//                         now, has a pixel one can see
//   x11-probe place WID   prints where the window is on the screen and the widths of the
//                         window manager's frame around it (_NET_FRAME_EXTENTS, 0 without one):
//                         "x y width height left right top bottom"; unlike xdotool, right also
//                         when the window manager has put the window into a frame of its own
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 8-bit R, G, B of `image`'s pixels, appended to `out`.
void append_rgb(XImage* image, std::string& out) {
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            out += static_cast<char>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask));
            out +=
                static_cast<char>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask));
            out +=
                static_cast<char>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        }
    }
}

// Writes `data` to `path` whole or not at all.
int write_whole(const std::string& data, const char* path) {
    std::string temp = std::string(path) + ".partial";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return 1;
    bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    if (std::fclose(file) != 0 || !written) return 1;
    return std::rename(temp.c_str(), path) == 0 ? 0 : 1;
}

int shot(Display* display, const char* path) {
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return 1;
    std::string out =
        "P6\n" + std::to_string(image->width) + " " + std::to_string(image->height) + "\n255\n";
    append_rgb(image, out);
    XDestroyImage(image);
    return write_whole(out, path);
}

int close_window(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

int cursor(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return 1;
    bool shown = false;
    for (int i = 0; i < image->width * image->height; ++i)
        shown |= (image->pixels[i] >> 24) != 0;  // alpha
    XFree(image);
    std::puts(shown ? "shown" : "hidden");
    return 0;
}

int place(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    Atom type;
    int format;
    unsigned long items, left;
    unsigned char* data = nullptr;
    long sides[4] = {};
    if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                           &items, &left, &data) == Success &&
        type == XA_CARDINAL && format == 32 && items == 4) {
        for (int i = 0; i < 4; ++i)
            sides[i] = reinterpret_cast<long*>(data)[i];
    }
    if (data) XFree(data);
    std::printf("%d %d %d %d %ld %ld %ld %ld\n", x, y, attributes.width, attributes.height,
                sides[0], sides[1], sides[2], sides[3]);
    return 0;
}

// Each read is a request of its own: the changes that the server made before it (their
// events carry an earlier request number of ours) are in it, those after it are not.
int repaints(Display* display, Window window, double seconds, int x, int y, unsigned width,
             unsigned height, const char* path) {
    int damage_event = 0, damage_error = 0;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) return 1;
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);
    struct Record {
        uint32_t changes = 0;
        std::string rgb;
    };
    std::vector<Record> records(1);  // the last one is still counting
    unsigned long last_read = 0;     // the request number of the last read
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (XPending(display) == 0) {
            pollfd in{ConnectionNumber(display), POLLIN, 0};
            poll(&in, 1, 50);
            if (XPending(display) == 0) continue;
        }
        bool changed = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damage_event + XDamageNotify) continue;
            // Made before the last read, but read after it: it belongs to that read.
            size_t to = event.xany.serial < last_read ? records.size() - 2 : records.size() - 1;
            ++records[to].changes;
            changed = true;
        }
        if (!changed) continue;
        last_read = NextRequest(display);
        XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
        if (!image) return 1;
        append_rgb(image, records.back().rgb);
        XDestroyImage(image);
        records.emplace_back();
    }
    records.pop_back();
    std::string out;
    for (const Record& record : records) {
        out.append(reinterpret_cast<const char*>(&record.changes), sizeof record.changes);
        out += record.rgb;
    }
    return write_whole(out, path);
}

}  // namespace

int main(int argc, char** argv) {
    bool repaint_args = argc == 9 && std::strcmp(argv[1], "repaints") == 0;
    if (argc != 3 && !repaint_args) {
        std::fputs(
            "usage: x11-probe shot FILE | close WINDOW | cursor - | place WINDOW | repaints WINDOW "
            "SECONDS X Y WIDTH HEIGHT FILE\n",
            stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("x11-probe: cannot open the display\n", stderr);
        return 1;
    }
    int result = 2;
    if (std::strcmp(argv[1], "shot") == 0) result = shot(display, argv[2]);
    if (std::strcmp(argv[1], "cursor") == 0) result = cursor(display);
    if (std::strcmp(argv[1], "close") == 0) {
        result = close_window(display, std::strtoul(argv[2], nullptr, 0));
    }
    if (std::strcmp(argv[1], "place") == 0) {
        result = place(display, std::strtoul(argv[2], nullptr, 0));
    }
    if (repaint_args) {
        result = repaints(display, std::strtoul(argv[2], nullptr, 0), std::atof(argv[3]),
                          std::atoi(argv[4]), std::atoi(argv[5]),
                          static_cast<unsigned>(std::atoi(argv[6])),
                          static_cast<unsigned>(std::atoi(argv[7])), argv[8]);
    }
    XCloseDisplay(display);
    return result;
}
