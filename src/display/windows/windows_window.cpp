#include "windows_window.h"

#include <dwmapi.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "frame_drawer.h"
#include "full_screen_key.h"
#include "key_messages.h"
#include "refresh_measurement.h"
#include "sleep.h"
#include "stopwatch.h"
#include "window_size.h"

namespace host::windows {

namespace {

using desktop::Area;

const wchar_t class_name[] = L"intro";
// Each rectangle is a BitBlt of its own. The show changes about 140 to 220 small ones a frame;
// joined into fewer, they hold more pixels, which cost more than the calls spared: under Wine
// at 1280x960, intro.exe takes 10.9% of a core with at most 16, 8.3% with 128, 4.5% with 512.
constexpr size_t most_rectangles = 512;
constexpr UINT standard_dpi = 96;

// The window's frame, windowed; full screen it has none.
constexpr LONG_PTR framed_style = WS_OVERLAPPEDWINDOW;
constexpr LONG_PTR full_screen_style = WS_POPUP;

template <class Function>
Function user32_function(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT dpi_of(HWND window) {
    using GetDpiForWindow = UINT(WINAPI*)(HWND);
    static auto get = user32_function<GetDpiForWindow>("GetDpiForWindow");
    UINT dpi = get ? get(window) : 0;
    return dpi ? dpi : standard_dpi;
}

// The outer rectangle of a window whose client area is `client`, with the frame drawn at `dpi`.
RECT framed(RECT client, UINT dpi) {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static auto adjust = user32_function<AdjustForDpi>("AdjustWindowRectExForDpi");
    auto style = static_cast<DWORD>(framed_style);
    if (!adjust || !adjust(&client, style, FALSE, 0, dpi))
        AdjustWindowRectEx(&client, style, FALSE, 0);
    return client;
}

MONITORINFO monitor_of(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
    return info;
}

// When not full screen, at first: the desktop's first window size (window_size.h) at the
// monitor's scale, within its work area; in the middle of the work area.
RECT first_window_rect(HWND window) {
    UINT dpi = dpi_of(window);
    RECT work = monitor_of(window).rcWork;
    const int work_width = work.right - work.left, work_height = work.bottom - work.top;
    auto [width, height] =
        desktop::first_window_size(work_width, work_height, static_cast<int>(dpi));
    RECT client{work.left + (work_width - width) / 2, work.top + (work_height - height) / 2, 0, 0};
    client.right = client.left + width;
    client.bottom = client.top + height;
    return framed(client, dpi);
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Per monitor where Windows has it, else the whole desktop's scale (Vista on).
void become_dpi_aware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    if (auto set = user32_function<SetContext>("SetProcessDpiAwarenessContext")) {
        // Per monitor, version 2 (Windows 10 1703 on: the frame scaled too), else version 1.
        for (auto context : {reinterpret_cast<HANDLE>(-4), reinterpret_cast<HANDLE>(-3)}) {
            if (set(context)) return;
        }
    }
    if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {  // Windows 8.1
        using SetAwareness = HRESULT(WINAPI*)(int);
        auto set = reinterpret_cast<SetAwareness>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
        if (set && SUCCEEDED(set(2))) return;  // PROCESS_PER_MONITOR_DPI_AWARE
    }
    SetProcessDPIAware();  // Vista: the whole desktop's scale
}

class GdiWindow final : public desktop::Window {
  public:
    explicit GdiWindow(virtual_pc::Input& input) : input_(input) {}
    GdiWindow(const GdiWindow&) = delete;
    GdiWindow& operator=(const GdiWindow&) = delete;
    ~GdiWindow() override { destroy(); }

    bool create(std::string& error) {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.style = CS_OWNDC;
        window_class.lpfnWndProc = &GdiWindow::procedure;
        window_class.hInstance = instance;
        window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
        window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        window_class.lpszClassName = class_name;
        if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            error = "cannot register the window's class: " + last_error();
            return false;
        }
        window_ = CreateWindowExW(0, class_name, L"intro", static_cast<DWORD>(full_screen_style),
                                  CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr,
                                  instance, this);
        if (!window_) {
            error = "cannot open a window: " + last_error();
            return false;
        }
        dc_ = GetDC(window_);
        windowed_rect_ = first_window_rect(window_);
        return true;
    }

    void open() override {
        std::string error;
        if (!window_ && !create(error)) throw std::runtime_error(error);
        set_full_screen(true);
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        read_messages();
        if (!measured_) {
            measured_ = true;
            refresh_rate_ = measure_refresh_rate();
        }
    }

    void close() override { destroy(); }

    void present(const virtual_pc::Frame& frame) override {
        desktop::Stopwatch watch(times_.timed);
        read_messages();
        times_.events_ns += watch.lap();
        if (window_ && area_.width > 0 && area_.height > 0) draw(frame, watch);
        wait_for_refreshes();
        ++times_.frames;
    }

    double refresh_rate() const override { return refresh_rate_; }
    void pace_by_refresh(int refreshes) override {
        refreshes_ = refresh_rate_ > 0 ? std::max(refreshes, 0) : 0;
    }

    const desktop::DrawTimes& draw_times() const override { return times_; }
    void time_drawing() override { times_.timed = true; }

  private:
    static std::string last_error() {
        DWORD code = GetLastError();
        char text[256] = {};
        DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, text, sizeof text, nullptr);
        while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                              text[length - 1] == ' ' || text[length - 1] == '.')) {
            text[--length] = '\0';
        }
        return length > 0 ? std::string(text) : "error " + std::to_string(code);
    }

    void destroy() {
        if (memory_dc_) DeleteDC(memory_dc_);
        if (bitmap_) DeleteObject(bitmap_);
        memory_dc_ = nullptr;
        bitmap_ = nullptr;
        if (window_) DestroyWindow(window_);
        window_ = nullptr;
        dc_ = nullptr;
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<GdiWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && self->window_ == window) return self->handle(message, w, l);
        return DefWindowProcW(window, message, w, l);
    }

    LRESULT handle(UINT message, WPARAM w, LPARAM l) {
        switch (message) {
            case WM_CLOSE:  // the close button, Alt+F4: as Esc, the show fades and ends
                input_.quit();
                return 0;
            case WM_SYSCOMMAND:
                // A lone Alt (or F10) would enter the window menu's loop, in which no frame is
                // shown until another key comes.
                if ((w & 0xFFF0) == SC_KEYMENU) return 0;
                break;
            case WM_KEYDOWN:
            case WM_KEYUP:
            case WM_SYSKEYDOWN:
            case WM_SYSKEYUP:
                on_key(w, l);
                break;  // and on to Windows, for Alt+F4
            case WM_KILLFOCUS:
                full_screen_key_.forget();  // no key is held in the window any more
                break;
            case WM_SIZE:
                lay_out();
                return 0;
            case WM_DPICHANGED:
                if (!full_screen_) {
                    const auto* suggested = reinterpret_cast<const RECT*>(l);
                    SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                                 suggested->right - suggested->left,
                                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
                } else {
                    set_full_screen(true);
                }
                return 0;
            case WM_DISPLAYCHANGE:
                if (full_screen_) set_full_screen(true);
                return 0;
            case WM_ERASEBKGND:
                return 1;  // WM_PAINT paints it all
            case WM_PAINT: {
                PAINTSTRUCT paint;
                BeginPaint(window_, &paint);
                paint_all();
                EndPaint(window_, &paint);
                return 0;
            }
            case WM_SETCURSOR:
                if (full_screen_ && LOWORD(l) == HTCLIENT) {  // as on the PC, no pointer
                    SetCursor(nullptr);
                    return TRUE;
                }
                break;
            default:
                break;
        }
        return DefWindowProcW(window_, message, w, l);
    }

    void read_messages() {
        MSG message;
        while (window_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Not translated to characters: nothing here reads them, and an Alt+key character
            // that no menu takes makes Windows beep.
            DispatchMessageW(&message);
        }
    }

    void on_key(WPARAM w, LPARAM l) {
        auto flags = static_cast<uint32_t>(l);
        auto key = static_cast<uint32_t>(w);
        bool pressed = !released(flags);
        // The main Enter key and the keypad's are one virtual key, told apart by the flag of
        // the extended keys.
        uint32_t name = key == VK_RETURN ? key | (flags & 1u << 24) : key;
        if (full_screen_key_.route(name, key == VK_RETURN, pressed, alt_held(flags),
                                   pc_key(key, flags), input_)) {
            set_full_screen(!full_screen_);
        }
    }

    // Full screen: no frame, over the whole monitor the window is on. Windowed: the frame, at
    // the place and size it had last.
    void set_full_screen(bool on) {
        if (!on && !full_screen_) return;
        if (on && !full_screen_ && IsWindowVisible(window_)) {
            GetWindowRect(window_, &windowed_rect_);
        }
        full_screen_ = on;
        LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
        style &= ~(framed_style | full_screen_style);
        SetWindowLongPtrW(window_, GWL_STYLE, style | (on ? full_screen_style : framed_style));
        RECT place = on ? monitor_of(window_).rcMonitor : windowed_rect_;
        SetWindowPos(window_, on ? HWND_TOP : nullptr, place.left, place.top,
                     place.right - place.left, place.bottom - place.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER | (on ? 0 : SWP_NOZORDER));
        lay_out();
        InvalidateRect(window_, nullptr, FALSE);
    }

    // The client area's size changed (or the window opened): a picture of the 4:3 area's size
    // to scale into, drawn whole at the next frame.
    void lay_out() {
        RECT client{};
        GetClientRect(window_, &client);
        drawer_.lay_out(client.right, client.bottom);
        Area area = drawer_.area();
        if (area.width == area_.width && area.height == area_.height && bitmap_) {
            area_ = area;
            return;
        }
        area_ = area;
        if (memory_dc_) DeleteDC(memory_dc_);
        if (bitmap_) DeleteObject(bitmap_);
        memory_dc_ = nullptr;
        bitmap_ = nullptr;
        if (area.width <= 0 || area.height <= 0) return;  // stays black
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = area.width;
        info.bmiHeader.biHeight = -area.height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        memory_dc_ = bitmap_ ? CreateCompatibleDC(dc_) : nullptr;
        if (!memory_dc_) {
            if (bitmap_) DeleteObject(bitmap_);
            bitmap_ = nullptr;
            area_ = Area{0, 0, 0, 0};
            return;
        }
        SelectObject(memory_dc_, bitmap_);
        pixels_ = static_cast<uint8_t*>(bits);
        std::memset(pixels_, 0,
                    static_cast<size_t>(area.width) * 4 * static_cast<size_t>(area.height));
    }

    // Black around the area, and the picture as last drawn.
    void paint_all() {
        RECT client{};
        GetClientRect(window_, &client);
        auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        const RECT bars[] = {{0, 0, client.right, area_.y},
                             {0, area_.y, area_.x, area_.y + area_.height},
                             {area_.x + area_.width, area_.y, client.right, area_.y + area_.height},
                             {0, area_.y + area_.height, client.right, client.bottom}};
        for (const RECT& bar : bars) {
            if (bar.right > bar.left && bar.bottom > bar.top) FillRect(dc_, &bar, black);
        }
        if (memory_dc_) {
            BitBlt(dc_, area_.x, area_.y, area_.width, area_.height, memory_dc_, 0, 0, SRCCOPY);
        } else {
            FillRect(dc_, &client, black);
        }
        GdiFlush();
    }

    // What changed since the last frame, scaled into the bitmap (a DIB's 32-bit pixels are
    // laid out as XRGB8888) and copied from it to the window.
    void draw(const virtual_pc::Frame& frame, desktop::Stopwatch& watch) {
        const auto& parts = drawer_.parts_of(frame, times_, watch);
        if (parts.empty()) return;  // the same picture is on the screen already
        GdiFlush();                 // the bitmap's pixels are ours again
        const auto& drawn = drawer_.scale(frame.screen, parts, pixels_, area_.width * 4);
        times_.scale_ns += watch.lap();
        for (const Area& out : drawn) {
            BitBlt(dc_, out.x, out.y, out.width, out.height, memory_dc_, out.x - area_.x,
                   out.y - area_.y, SRCCOPY);
        }
        GdiFlush();
        desktop::count_sent(drawn, times_);
        times_.upload_ns += watch.lap();
    }

    // Paced by the display: the frame is on the screen once the compositor has shown it on
    // `refreshes_` refreshes. Where it composes nothing (a minimised window) or stops waiting
    // for its refresh, a frame still lasts as long as those refreshes, by the clock, from the
    // end of the last one: the show never races.
    void wait_for_refreshes() {
        if (refreshes_ == 0) return;
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(refreshes_ / refresh_rate_));
        if (window_ && !IsIconic(window_)) {
            for (int i = 0; i < refreshes_; ++i)
                DwmFlush();
        }
        if (Clock::now() - last_frame_end_ < period / 2) sleep_until(last_frame_end_ + period);
        last_frame_end_ = Clock::now();
    }

    // Where the desktop's compositor names a refresh rate and waiting for its next composition
    // (DwmFlush) takes clearly longer than showing the black screen without it, by the rule of
    // measured_refresh_rate (refresh_measurement.h): the rate measured. Wine's DwmFlush returns at
    // once.
    double measure_refresh_rate() {
        DWM_TIMING_INFO timing{};
        timing.cbSize = sizeof timing;
        BOOL composed = FALSE;
        if (FAILED(DwmIsCompositionEnabled(&composed)) || !composed ||
            FAILED(DwmGetCompositionTimingInfo(nullptr, &timing)) ||
            timing.rateRefresh.uiNumerator == 0 || timing.rateRefresh.uiDenominator == 0) {
            return 0;
        }
        double unpaced = 1e9;
        for (int i = 0; i < 4; ++i) {
            auto start = std::chrono::steady_clock::now();
            paint_all();
            unpaced = std::min(unpaced, milliseconds_since(start));
        }
        std::vector<double> paced;
        for (int i = 0; i < 5; ++i) {
            auto start = std::chrono::steady_clock::now();
            paint_all();
            DwmFlush();
            paced.push_back(milliseconds_since(start));
        }
        return desktop::measured_refresh_rate(unpaced, paced);
    }

    virtual_pc::Input& input_;
    HWND window_ = nullptr;
    HDC dc_ = nullptr;  // the window's own (CS_OWNDC)
    bool full_screen_ = false;
    RECT windowed_rect_{};
    desktop::FullScreenKey full_screen_key_;

    Area area_{0, 0, 0, 0};  // in the client area
    HBITMAP bitmap_ = nullptr;
    HDC memory_dc_ = nullptr;
    uint8_t* pixels_ = nullptr;  // the bitmap's, the area's size, 32 bits a pixel
    desktop::FrameDrawer drawer_{most_rectangles};
    desktop::DrawTimes times_;

    std::chrono::steady_clock::time_point last_frame_end_{};  // paced by the display
    bool measured_ = false;
    double refresh_rate_ = 0;
    int refreshes_ = 0;
};

}  // namespace

std::unique_ptr<desktop::Window> open_window(virtual_pc::Input& input, std::string& error) {
    static bool dpi_aware = (become_dpi_aware(), true);
    (void)dpi_aware;
    auto window = std::make_unique<GdiWindow>(input);
    if (!window->create(error)) return nullptr;
    return window;
}

}  // namespace host::windows
