#include "saver_window.h"

#include <windowsx.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "gdi_window.h"
#include "windows_system.h"

namespace host::windows {

namespace {

// How far the mouse may move from where it was when the show began before the show ends:
// Windows moves it by nothing or a pixel as the screen saver starts, a hand on the mouse more.
constexpr int mouse_slack = 4;
// How often the preview looks whether its parent is still there, besides being told: about
// twice a second.
constexpr uint32_t parent_check_frames = 35;

// /s: over every monitor, ended by whoever comes back to the computer.
class SaverWindow final : public GdiWindow {
  public:
    explicit SaverWindow(virtual_pc::Input& input) : input_(input) {}

    bool create(std::string& error) {
        return make(Make{L"intro screen saver", WS_POPUP, WS_EX_TOPMOST, virtual_screen()}, error);
    }

    void open() override {
        std::string error;
        if (!window_ && !create(error)) throw std::runtime_error(error);
        place();
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        if (!GetCursorPos(&start_)) start_ = POINT{0, 0};
        dispatch_messages();
        measure_pace();
    }

  private:
    static RECT virtual_screen() {
        const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    }

    // Over the whole virtual screen, on top.
    void place() {
        RECT r = virtual_screen();
        SetWindowPos(window_, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOACTIVATE);
        lay_out();
        InvalidateRect(window_, nullptr, FALSE);
    }

    // Each monitor's part of the window's client area.
    std::vector<RECT> picture_parts() override {
        struct Found {
            POINT origin;
            std::vector<RECT> parts;
        } found{{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)}, {}};
        auto add = [](HMONITOR, HDC, RECT* r, LPARAM data) -> BOOL {
            auto& into = *reinterpret_cast<Found*>(data);
            RECT part = *r;
            OffsetRect(&part, -into.origin.x, -into.origin.y);
            into.parts.push_back(part);
            return TRUE;
        };
        EnumDisplayMonitors(nullptr, nullptr, add, reinterpret_cast<LPARAM>(&found));
        if (found.parts.empty()) {
            RECT client{};
            GetClientRect(window_, &client);
            found.parts.push_back(client);
        }
        return found.parts;
    }

    LRESULT handle(UINT message, WPARAM w, LPARAM l) override {
        switch (message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_XBUTTONDOWN:
            case WM_CLOSE:
                input_.quit();
                return 0;
            case WM_MOUSEMOVE: {
                POINT at{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                ClientToScreen(window_, &at);
                if (std::abs(at.x - start_.x) > mouse_slack ||
                    std::abs(at.y - start_.y) > mouse_slack) {
                    input_.quit();
                }
                return 0;
            }
            case WM_ACTIVATEAPP:
                if (!w) input_.quit();  // another program came to the front
                return 0;
            case WM_SYSCOMMAND:
                // Not a screen saver over this one; no window menu.
                if ((w & 0xFFF0) == SC_SCREENSAVE || (w & 0xFFF0) == SC_KEYMENU) return 0;
                break;
            case WM_SETCURSOR:
                SetCursor(nullptr);
                return TRUE;
            case WM_DISPLAYCHANGE:
                place();
                return 0;
            default:
                break;
        }
        return GdiWindow::handle(message, w, l);
    }

    virtual_pc::Input& input_;
    POINT start_{0, 0};
};

// /p HWND: inside the settings dialog's preview.
class PreviewWindow final : public GdiWindow {
  public:
    PreviewWindow(virtual_pc::Input& input, HWND parent) : input_(input), parent_(parent) {}

    bool create(std::string& error) {
        RECT client{};
        if (!IsWindow(parent_) || !GetClientRect(parent_, &client)) {
            error = "the preview's window is not there";
            return false;
        }
        Make make{L"intro preview", WS_CHILD | WS_DISABLED, 0, client, parent_};
        return this->make(make, error);
    }

    void open() override {
        std::string error;
        if (!window_ && !create(error)) throw std::runtime_error(error);
        lay_out();
        ShowWindow(window_, SW_SHOWNA);
        dispatch_messages();
        measure_pace();
    }

  private:
    std::vector<RECT> picture_parts() override {
        RECT client{};
        GetClientRect(window_, &client);
        return {client};
    }

    // Told by WM_NCDESTROY where the parent is destroyed; besides, a look now and then, for a
    // parent whose process ended and a parent of another size.
    void before_frame() override {
        if (++frames_ % parent_check_frames != 0) return;
        RECT now{}, ours{};
        if (!IsWindow(parent_) || !GetClientRect(parent_, &now)) {
            input_.quit();
            return;
        }
        GetClientRect(window_, &ours);
        if (now.right != ours.right || now.bottom != ours.bottom) {
            SetWindowPos(window_, nullptr, 0, 0, now.right, now.bottom,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    void gone() override { input_.quit(); }

    LRESULT handle(UINT message, WPARAM w, LPARAM l) override {
        if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;  // the dialog keeps the focus
        return GdiWindow::handle(message, w, l);
    }

    virtual_pc::Input& input_;
    HWND parent_;
    uint32_t frames_ = 0;
};

}  // namespace

std::unique_ptr<desktop::Window> open_saver_window(virtual_pc::Input& input, std::string& error) {
    become_dpi_aware();
    auto window = std::make_unique<SaverWindow>(input);
    if (!window->create(error)) return nullptr;
    return window;
}

std::unique_ptr<desktop::Window> open_preview_window(virtual_pc::Input& input, HWND parent,
                                                     std::string& error) {
    become_dpi_aware();
    auto window = std::make_unique<PreviewWindow>(input, parent);
    if (!window->create(error)) return nullptr;
    return window;
}

}  // namespace host::windows
