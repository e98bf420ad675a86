// Windows programs under Wine for the tests, in the prefix of the test run (WINE_PREFIX,
// made by wine_prefix.sh), each test with a Wine server of its own: started with the test's
// first program, ended with it, so that Wine's desktop process is always on the test's X
// server.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop.h"
#include "run_program.h"

namespace testing_pc {

class Wine {
  public:
    Wine();
    Wine(const Wine&) = delete;
    Wine& operator=(const Wine&) = delete;
    // Ends the Wine server and every Windows program still running.
    ~Wine();

    // Runs `exe` to its end (within a minute), its output collected.
    ProgramResult run(const std::string& exe, const std::vector<std::string>& args) const;
    // Starts `exe` on the X server `display`, with `env` besides Wine's own settings.
    std::unique_ptr<BackgroundProgram> start(const std::string& exe,
                                             const std::vector<std::string>& args,
                                             const std::string& display,
                                             const Environment& env = {}) const;
};

// The Windows path of a path of this system, as Wine's drive Z: holds it: Z:\tmp\x.
std::string windows_path(const std::string& path);

}  // namespace testing_pc
