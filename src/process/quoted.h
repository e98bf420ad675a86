// A value from outside (a setting, an argument, a path) as a message shows it: in single
// quotes, on one line, with nothing in it that a terminal would take for a control. Control
// characters are shown escaped, as \n, \t, \r, \e (ESC) or \xHH, and so are bytes that are not
// UTF-8 and the C1 controls; a backslash or a single quote in the value is escaped too, so
// what is shown reads back as one value. Everything else, UTF-8 text included, is as it is.
#pragma once

#include <string>
#include <string_view>

namespace host {

std::string quoted(std::string_view value);

}  // namespace host
