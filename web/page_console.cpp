#include "page_console.h"

#include <emscripten.h>

namespace web {

namespace {

EM_JS(void, print_on_page, (const char* bytes, size_t count), { machine.print(bytes, count); });

}  // namespace

void PageConsole::write(const char* bytes, size_t count) {
    print_on_page(bytes, count);
}

}  // namespace web
