// A plain black window of the tests' own on an X server, as a screen saver's owner makes one
// for a program to draw into.
#pragma once

#include <string>

#include "show_checks.h"

namespace testing_pc {

class OwnWindow {
  public:
    // Mapped at `place` on the root window; id() is 0 where the server cannot be reached.
    OwnWindow(const std::string& display, Area place);
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;
    ~OwnWindow();

    unsigned long id() const { return window_; }
    void resize(int width, int height);
    void destroy();

  private:
    void* display_ = nullptr;  // the X connection
    unsigned long window_ = 0;
};

}  // namespace testing_pc
