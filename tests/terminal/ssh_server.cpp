/*
 * Runs a private sshd on the loopback address and builds the ssh command line that reaches it. The
 * constructor makes the keys, writes the files that let the two sides recognise each other, then
 * starts sshd on a port picked at that moment. ssh_arguments draws on the same folder, port and
 * user name, so the client's settings match the server's. Failures are kept as text in error_
 * instead of being thrown, so callers check ready() before using the arguments.
 */
#include "ssh_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "run_program.h"

namespace testing_pc {

namespace {

// A port on 127.0.0.1 that nothing listens on now.
int free_port() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    // sin_port is still 0 here, which has the kernel choose an unused port; getsockname then reads
    // the choice back into the same address. If a step fails the result stays 0.
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
    }
    // Closing releases the port, so another program can take it before sshd binds it. The
    // constructor therefore asks for a new one on each attempt.
    if (s >= 0) close(s);
    return port;
}

bool takes_connections(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool connected =
        s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (s >= 0) close(s);
    return connected;
}

// Both AllowUsers and the client's login name come from here, so they agree. A user id without a
// passwd entry gives "root".
std::string user_name() {
    passwd* user = getpwuid(getuid());
    return user ? user->pw_name : "root";
}

}  // namespace

// Nothing can be escaped inside single quotes, so each quote in the text closes the string, adds
// an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

SshServer::SshServer(const std::string& limiter) : limiter_(limiter) {
    for (const char* key : {"host_key", "client_key"}) {
        ProgramResult made = run_program("/usr/bin/ssh-keygen",
                                         {"-q", "-t", "ed25519", "-N", "", "-f", dir_.path(key)});
        if (made.exit_code != 0) {
            error_ = "ssh-keygen: " + made.err;
            return;
        }
    }
    {
        // Each unnamed stream closes at the end of its statement, so both files are complete
        // before sshd or ssh reads them.
        std::ofstream(dir_.path("authorized_keys")) << read_file(dir_.path("client_key.pub"));
        // The host key is filed under a made-up name, not an address and port, so the entry holds
        // whichever port is chosen. It must equal HostKeyAlias in ssh_arguments.
        std::ofstream(dir_.path("known_hosts"))
            << "intro-test " << read_file(dir_.path("host_key.pub"));
    }
    // sshd run by root keeps its unprivileged part in this folder, which the system makes at
    // start-up where the server is installed as a service.
    if (geteuid() == 0) mkdir("/run/sshd", 0755);
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = free_port();
        std::ofstream config(dir_.path("sshd_config"));
        config << "ListenAddress 127.0.0.1\n"
               << "Port " << port_ << "\n"
               << "HostKey " << dir_.path("host_key") << "\n"
               << "PidFile " << dir_.path("sshd.pid") << "\n"
               << "AuthorizedKeysFile " << dir_.path("authorized_keys") << "\n"
               << "AllowUsers " << user_name() << "\n"
               << "UsePAM no\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
               << "PubkeyAuthentication yes\nPermitRootLogin prohibit-password\n"
               // The folder is the test's, in /tmp, which is everyone's.
               << "StrictModes no\n"
               << "PrintMotd no\nPrintLastLog no\nX11Forwarding no\nAllowTcpForwarding no\n"
               << "AllowAgentForwarding no\nLogLevel ERROR\n";
        // Closed by hand because sshd reads the file while the stream is still in scope; buffered
        // lines could otherwise be missing.
        config.close();
        // -D keeps sshd in the foreground, so the process watched is the server itself, and -e
        // sends its log to stderr, where err() finds it.
        sshd_ = std::make_unique<BackgroundProgram>(
            "/usr/sbin/sshd", std::vector<std::string>{"-D", "-e", "-f", dir_.path("sshd_config")},
            "");
        // The wait also ends when sshd exits, to save the full time on a failed start. running()
        // is asked again because the port may be answered by some other program.
        if (wait_for(10, [&] { return !sshd_->running() || takes_connections(port_); }) &&
            sshd_->running()) {
            return;
        }
        error_ = "sshd did not start: " + sshd_->err();
        sshd_.reset();
    }
}

SshServer::~SshServer() {
    if (sshd_) sshd_->stop();
}

std::vector<std::string> SshServer::ssh_arguments(const std::string& command,
                                                  int bytes_per_second) const {
    std::vector<std::string> args{"-F",
                                  "/dev/null",
                                  "-tt",
                                  "-e",
                                  "none",
                                  "-o",
                                  "BatchMode=yes",
                                  "-o",
                                  "IdentitiesOnly=yes",
                                  "-i",
                                  dir_.path("client_key"),
                                  "-o",
                                  "UserKnownHostsFile=" + dir_.path("known_hosts"),
                                  "-o",
                                  "GlobalKnownHostsFile=/dev/null",
                                  "-o",
                                  "StrictHostKeyChecking=yes",
                                  "-o",
                                  "HostKeyAlias=intro-test",
                                  "-o",
                                  "LogLevel=ERROR",
                                  "-p",
                                  std::to_string(port_)};
    // ssh hands ProxyCommand to a shell, hence the quoted path. The limiter then makes the
    // connection, so it is given the port too.
    if (bytes_per_second > 0) {
        args.push_back("-o");
        args.push_back("ProxyCommand=" + shell_quoted(limiter_) + " " +
                       std::to_string(bytes_per_second) + " " + std::to_string(port_));
    }
    args.push_back(user_name() + "@127.0.0.1");
    args.push_back(command);
    return args;
}

}  // namespace testing_pc
