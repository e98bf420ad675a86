/*
 * Opens a GDI window, routes its messages to the object that owns it and draws frames into its
 * pictures. make() comes first; WM_SIZE lays the pictures out, present() draws what changed in
 * them, and WM_PAINT repaints everything from their bitmaps. The drawing shares dc_, and stops
 * once window_ is null, after destroy() or WM_NCDESTROY.
 */
#include "gdi_window.h"

#include "windows_system.h"

namespace host::windows {

bool GdiWindow::make(const Make& make, std::string& error) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // The window keeps one DC of its own for life, so dc_ can be fetched once in make() and used
    // for every frame.
    window_class.style = CS_OWNDC;
    window_class.lpfnWndProc = &GdiWindow::procedure;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.hCursor = make.cursor;
    window_class.lpszClassName = make.class_name;
    // A second window of the same class finds it registered already, which is no failure.
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        error = "cannot register the window's class: " + last_error();
        return false;
    }
    const RECT& r = make.place;
    // `this` travels as the creation parameter: procedure() takes it from WM_NCCREATE and stores
    // it with the window.
    window_ =
        CreateWindowExW(make.extended_style, make.class_name, L"intro", make.style, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, make.parent, nullptr, instance, this);
    if (!window_) {
        error = "cannot open a window: " + last_error();
        return false;
    }
    dc_ = GetDC(window_);
    return true;
}

void GdiWindow::destroy() {
    pictures_.clear();
    if (window_) DestroyWindow(window_);  // WM_NCDESTROY forgets it
    window_ = nullptr;
    dc_ = nullptr;
}

LRESULT CALLBACK GdiWindow::procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<GdiWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // While CreateWindowExW runs, window_ is still null, so messages sent by then, an early
    // WM_SIZE among them, get the default handling and not a half-made object.
    if (self && self->window_ == window) return self->handle(message, w, l);
    return DefWindowProcW(window, message, w, l);
}

LRESULT GdiWindow::handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_SIZE:
            lay_out();
            return 0;
        case WM_NCDESTROY: {
            // The handle is copied because the default handling below still needs it after window_
            // is cleared; gone() already sees the object without a window.
            HWND window = window_;
            window_ = nullptr;
            dc_ = nullptr;
            gone();
            return DefWindowProcW(window, message, w, l);
        }
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT paints it all
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(window_, &paint);
            paint_all();
            EndPaint(window_, &paint);
            return 0;
        }
        default:
            return DefWindowProcW(window_, message, w, l);
    }
}

void GdiWindow::lay_out() {
    std::vector<RECT> parts = picture_parts();
    // Pictures that remain keep their bitmaps, which place() reuses where the size is the same;
    // new slots are null until filled below.
    pictures_.resize(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!pictures_[i]) pictures_[i] = std::make_unique<GdiPicture>();
        pictures_[i]->place(dc_, parts[i]);
    }
}

void GdiWindow::paint_all() {
    RECT client{};
    GetClientRect(window_, &client);
    // The picture areas are cut out of the black fill so that they do not flicker. The DC outlives
    // this call, so the clipping has to be restored, or the pictures' own copies would be clipped
    // away.
    int saved = SaveDC(dc_);
    for (const auto& picture : pictures_) {
        const desktop::Area& a = picture->area();
        if (a.width > 0 && a.height > 0) {
            ExcludeClipRect(dc_, a.x, a.y, a.x + a.width, a.y + a.height);
        }
    }
    FillRect(dc_, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(dc_, saved);
    for (const auto& picture : pictures_)
        picture->paint(dc_);
    GdiFlush();
}

void GdiWindow::measure_pace() {
    if (measured_) return;
    measured_ = true;
    pace_.measure([this] { paint_all(); });
}

void GdiWindow::present(const virtual_pc::Frame& frame) {
    desktop::Stopwatch watch(times_.timed);
    // Paced by the clock, the window's messages are read as they come while it waits for the
    // next frame (sleep.h); paced by the display, here.
    if (pace_.paced()) dispatch_messages();
    if (window_) before_frame();
    times_.events_ns += watch.lap();
    // Messages dispatched above can destroy the window, so window_ is tested again here.
    if (window_) {
        for (const auto& picture : pictures_)
            picture->draw(dc_, frame, times_, watch);
    }
    // Without a window the wait still runs, by the clock alone, so a show paced by refreshes keeps
    // its speed.
    pace_.wait(window_);
    ++times_.frames;
}

}  // namespace host::windows
