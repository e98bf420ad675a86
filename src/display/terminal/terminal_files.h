// Where the terminal display reads and writes. Keys come from stdin when it is a terminal,
// else from the controlling terminal (/dev/tty, as with `intro </dev/null`), else from nowhere.
// The picture goes to stdout's terminal through a descriptor of its own that never blocks, so
// that a terminal that stops reading holds nothing up; where none can be opened, through
// stdout itself.
#pragma once

namespace host::terminal {

class TerminalFiles {
  public:
    TerminalFiles(int in_fd, int out_fd);
    ~TerminalFiles();
    TerminalFiles(const TerminalFiles&) = delete;
    TerminalFiles& operator=(const TerminalFiles&) = delete;

    int keys() const { return keys_; }      // -1 when there is no terminal to read
    int output() const { return output_; }  // stdout: its settings and its size
    int writer() const { return writer_; }  // the picture, the terminal's modes
    // The writer is stdout itself, which may block: no descriptor of its own could be opened.
    bool writer_blocks() const { return !own_writer_; }
    // The keys come from the terminal the picture goes to (which then answers questions).
    bool keys_from_output() const { return keys_from_output_; }

  private:
    int keys_ = -1, output_ = -1, writer_ = -1;
    bool own_keys_ = false, own_writer_ = false;
    bool keys_from_output_ = false;
};

}  // namespace host::terminal
