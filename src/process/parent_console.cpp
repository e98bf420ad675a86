#include "parent_console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace host {

namespace {

bool errors_seen = false;  // stderr goes somewhere a person sees or a caller reads

// Whether the C library's stream writes to a handle: given at start (a pipe, a file, a
// console handed down), it does; a console attached later it must be opened on.
bool has_handle(std::FILE* stream) {
    intptr_t handle = _get_osfhandle(_fileno(stream));
    return handle != -1 && handle != -2 &&
           GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_UNKNOWN;
}

void connect(std::FILE* stream, bool console) {
    if (!has_handle(stream)) {
        if (!(console && std::freopen("CONOUT$", "w", stream))) std::freopen("NUL", "w", stream);
    }
    _setmode(_fileno(stream), _O_BINARY);
}

}  // namespace

void attach_parent_console() {
    bool console = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    errors_seen = console || has_handle(stderr);
    connect(stdout, console);
    connect(stderr, console);
}

void say_error(const std::string& line) {
    if (errors_seen) {
        std::fprintf(stderr, "intro: %s\n", line.c_str());
        std::fflush(stderr);
        return;
    }
    MessageBoxA(nullptr, line.c_str(), "intro", MB_OK | MB_ICONERROR);
}

}  // namespace host
