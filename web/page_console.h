// What the intro prints through DOS: onto the page's text screen and into the browser console.
#pragma once

#include "console.h"

namespace web {

class PageConsole final : public virtual_pc::Console {
  public:
    void write(const char* bytes, size_t count) override;
};

}  // namespace web
