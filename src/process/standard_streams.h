// Standard input, output and error kept where they belong.
#pragma once

namespace host {

// Opens /dev/null on whichever of fds 0, 1 and 2 is closed, so that no file or connection the
// program opens later takes its number (the credit line would be written into it). Standard
// output is opened there for reading only: writing it fails (EBADF), as writing a closed one
// does, and the program says so. First thing in main, before any other file is opened.
void keep_standard_streams();

}  // namespace host
