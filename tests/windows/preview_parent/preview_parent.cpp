// preview-parent.exe, for the tests of intro.scr /p: a window as the screen saver's settings
// dialog has one, a 152x112 child inside it for the preview, at (120, 130) on the screen. It
// prints the child's handle in decimal on a line of its own, then, whenever it changes, what
// lies in that child ("inside: CLASS WIDTHxHEIGHT", or "inside: nothing"). When its window is
// closed (WM_CLOSE), it destroys it, child and all, prints "destroyed" and goes on for 30 s,
// so that the preview sees its window go while the process is still there.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

HWND top = nullptr;
HWND preview = nullptr;
char inside[200] = "";

// What lies in the preview now, said where it changed.
void look_inside() {
    char now[200] = "inside: nothing\n";
    if (HWND child = GetWindow(preview, GW_CHILD)) {
        char name[100] = "";
        RECT r{};
        GetClassNameA(child, name, sizeof name);
        GetWindowRect(child, &r);
        std::snprintf(now, sizeof now, "inside: %s %ldx%ld\n", name, r.right - r.left,
                      r.bottom - r.top);
    }
    if (std::strcmp(now, inside) != 0) {
        std::strcpy(inside, now);
        std::fputs(inside, stdout);
        std::fflush(stdout);
    }
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_TIMER && window == top) {
        look_inside();
        return 0;
    }
    if (message == WM_CLOSE && window == top) {
        DestroyWindow(top);
        std::printf("destroyed\n");
        std::fflush(stdout);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY);  // lines end in \n alone
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    window_class.lpszClassName = L"preview-parent";
    RegisterClassW(&window_class);
    top = CreateWindowExW(0, L"preview-parent", L"preview parent", WS_POPUP | WS_VISIBLE, 100, 100,
                          300, 200, nullptr, nullptr, instance, nullptr);
    preview = top ? CreateWindowExW(0, L"preview-parent", L"preview", WS_CHILD | WS_VISIBLE, 20, 30,
                                    152, 112, top, nullptr, instance, nullptr)
                  : nullptr;
    if (!preview) return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(preview)));
    std::fflush(stdout);
    SetTimer(top, 1, 50, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0 && IsWindow(top))
        DispatchMessageW(&message);
    // Its windows gone, the process stays a while.
    for (DWORD end = GetTickCount() + 30'000; GetTickCount() < end;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    return 0;
}
