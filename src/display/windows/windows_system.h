// What the windows here ask of Windows beyond drawing: calls looked up as the program runs
// (older Windows and Wine lack some), the monitors' scale, the last error in words.
#pragma once

#include <windows.h>

#include <string>

namespace host::windows {

inline constexpr UINT standard_dpi = 96;

// A function of user32.dll, or null where this Windows has none of that name.
template <class Function>
Function user32_function(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// The scale of the monitor `window` is on, in dots an inch (96 where Windows cannot say).
UINT dpi_of(HWND window);

// Makes the program aware of each monitor's own scale where Windows has that (per monitor,
// version 2, then version 1, then Windows 8.1's), else of the whole desktop's. Once, before
// the first window.
void become_dpi_aware();

// The monitor `window` is on (the primary one where it is on none).
MONITORINFO monitor_of(HWND window);

// GetLastError() in Windows' words, one line without a full stop.
std::string last_error();

}  // namespace host::windows

namespace host::windows {

// Every message waiting for this thread's windows, handed to their window procedures. Not
// translated to characters: nothing here reads them, and an Alt+key character that no menu
// takes makes Windows beep.
void dispatch_messages();

}  // namespace host::windows
