#include "terminal_quirks.h"

namespace host::terminal {

TerminalQuirks terminal_quirks(std::string_view name) {
    // As xterm (patch 379) and foot (1.13) answer; both are seen doing so in the tests.
    const bool known = name.substr(0, 6) == "XTerm(" || name.substr(0, 5) == "foot(";
    if (known) return {true, false};
    return {};
}

}  // namespace host::terminal
