// An SSH server of the test's own on 127.0.0.1: Debian's sshd with its own host key, settings,
// port and authorized key, all in a temporary folder, taking the test's user with that key only.
// The client is reached through a slow link (link_limiter as ssh's ProxyCommand), as people
// watch the intro on a machine elsewhere.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop.h"
#include "scratch_dir.h"

namespace testing_pc {

class SshServer {
  public:
    // `limiter`: the link_limiter program.
    explicit SshServer(const std::string& limiter);
    SshServer(const SshServer&) = delete;
    SshServer& operator=(const SshServer&) = delete;
    ~SshServer();

    // Whether it started and takes connections; else why not.
    bool ready() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // ssh's arguments that run `command` (a shell command line) on it in a terminal, with
    // what comes back limited to `bytes_per_second` (0: as fast as it goes).
    std::vector<std::string> ssh_arguments(const std::string& command, int bytes_per_second) const;

  private:
    ScratchDir dir_;
    std::string limiter_;
    int port_ = 0;
    std::string error_;
    std::unique_ptr<BackgroundProgram> sshd_;
};

// A shell's word for `text`, in single quotes.
std::string shell_quoted(const std::string& text);

}  // namespace testing_pc
