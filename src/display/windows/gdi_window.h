// What the show's windows on Windows share (intro.exe's own, the screen saver's): a window of
// a class of ours with its own DC, one picture or several in its client area (one for each
// monitor it covers), each frame's changes drawn into all of them, the display's pace.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "dwm_pace.h"
#include "gdi_picture.h"
#include "stopwatch.h"
#include "window.h"

namespace host::windows {

class GdiWindow : public desktop::Window {
  public:
    GdiWindow() = default;
    GdiWindow(const GdiWindow&) = delete;
    GdiWindow& operator=(const GdiWindow&) = delete;
    // The window procedure no longer reaches this object's handle(), whose class is gone.
    ~GdiWindow() override {
        if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        destroy();
    }

    // Reads the window's messages where no wait of the clock's reads them (paced by the
    // display), draws what changed, and waits for the display where it paces the show.
    void present(const virtual_pc::Frame& frame) override;
    void close() override { destroy(); }

    double refresh_rate() const override { return pace_.rate(); }
    void pace_by_refresh(int refreshes) override { pace_.pace_by_refresh(refreshes); }
    const desktop::DrawTimes& draw_times() const override { return times_; }
    void time_drawing() override { times_.timed = true; }

  protected:
    struct Make {
        const wchar_t* class_name;
        DWORD style, extended_style;
        RECT place;
        HWND parent = nullptr;
        HCURSOR cursor = nullptr;
    };
    // Registers the class where it is not yet and makes the window, hidden unless the style
    // says WS_VISIBLE; false, with `error` saying why in one line, where it cannot.
    bool make(const Make& make, std::string& error);
    void destroy();

    // The window's messages; the ones not handled go to DefWindowProc. WM_PAINT, WM_ERASEBKGND
    // WM_SIZE (the window laid out anew) and WM_NCDESTROY are handled here.
    virtual LRESULT handle(UINT message, WPARAM w, LPARAM l);
    // The parts of the client area, for its size now, each with a picture in its 4:3 area.
    virtual std::vector<RECT> picture_parts() = 0;
    // At each frame, before anything is drawn.
    virtual void before_frame() {}
    // The window has been destroyed: by us, or by its parent.
    virtual void gone() {}

    // The pictures placed anew for the client area's size, drawn whole at the next frame.
    void lay_out();
    // Black around the pictures, and the pictures as last drawn.
    void paint_all();
    // The display's refresh rate measured, once, the window on the screen.
    void measure_pace();

    HWND window_ = nullptr;
    HDC dc_ = nullptr;  // the window's own (CS_OWNDC)

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    std::vector<std::unique_ptr<GdiPicture>> pictures_;
    desktop::DrawTimes times_;
    DwmPace pace_;
    bool measured_ = false;
};

}  // namespace host::windows
