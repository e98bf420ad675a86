#include "windows_window.h"

#include <algorithm>
#include <stdexcept>

#include "full_screen_key.h"
#include "gdi_window.h"
#include "key_messages.h"
#include "window_size.h"
#include "windows_system.h"

namespace host::windows {

namespace {

// The window's frame, windowed; full screen it has none.
constexpr LONG_PTR framed_style = WS_OVERLAPPEDWINDOW;
constexpr LONG_PTR full_screen_style = WS_POPUP;

// The outer rectangle of a window whose client area is `client`, with the frame drawn at `dpi`.
RECT framed(RECT client, UINT dpi) {
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static auto adjust = user32_function<AdjustForDpi>("AdjustWindowRectExForDpi");
    auto style = static_cast<DWORD>(framed_style);
    if (!adjust || !adjust(&client, style, FALSE, 0, dpi))
        AdjustWindowRectEx(&client, style, FALSE, 0);
    return client;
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

// intro.exe's window: full screen at start, Alt+Enter to a window with a frame and back; keys
// to the virtual PC, the close button as Esc.
class OwnWindow final : public GdiWindow {
  public:
    explicit OwnWindow(virtual_pc::Input& input) : input_(input) {}

    bool create(std::string& error) {
        Make make{L"intro", static_cast<DWORD>(full_screen_style), 0, RECT{0, 0, 640, 480}};
        make.cursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        if (!this->make(make, error)) return false;
        windowed_rect_ = first_window_rect(window_);
        return true;
    }

    void open() override {
        std::string error;
        if (!window_ && !create(error)) throw std::runtime_error(error);
        set_full_screen(true);
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        dispatch_messages();
        measure_pace();
    }

  private:
    LRESULT handle(UINT message, WPARAM w, LPARAM l) override {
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
            case WM_SETCURSOR:
                if (full_screen_ && LOWORD(l) == HTCLIENT) {  // as on the PC, no pointer
                    SetCursor(nullptr);
                    return TRUE;
                }
                break;
            default:
                return GdiWindow::handle(message, w, l);
        }
        return DefWindowProcW(window_, message, w, l);
    }

    std::vector<RECT> picture_parts() override {
        RECT client{};
        GetClientRect(window_, &client);
        return {client};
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

    virtual_pc::Input& input_;
    bool full_screen_ = false;
    RECT windowed_rect_{};
    desktop::FullScreenKey full_screen_key_;
};

}  // namespace

std::unique_ptr<desktop::Window> open_window(virtual_pc::Input& input, std::string& error) {
    become_dpi_aware();
    auto window = std::make_unique<OwnWindow>(input);
    if (!window->create(error)) return nullptr;
    return window;
}

}  // namespace host::windows
