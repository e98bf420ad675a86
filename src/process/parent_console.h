// The console of the program that started this one, for a program of Windows' GUI subsystem:
// such a program gets no console of its own, so none flashes up when Explorer starts it, and
// started from cmd.exe or PowerShell it writes on theirs.
#pragma once

#include <string>

namespace host {

// Attaches to the parent's console where there is one. Then stdout and stderr write where
// they were given (a pipe, a file) or else on that console; without either, stdout writes
// into nothing and errors go to a message box. Both in binary mode. First thing in main.
void attach_parent_console();

// `line` (one line, no newline), prefixed with "intro: ", on stderr; in a message box where
// nobody would see stderr.
void say_error(const std::string& line);

}  // namespace host
