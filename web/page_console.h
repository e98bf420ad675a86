// What the intro prints through DOS: onto the page's text screen and into the browser console.
#pragma once

#include "display.h"

namespace web {

class PageConsole final : public host::Console {
  public:
    void write(const char* bytes, size_t count) override;
};

}  // namespace web
