#include "wine.h"

#include <cstdlib>

namespace testing_pc {

namespace {

const Environment wine_environment{
    {"WINEPREFIX", WINE_PREFIX}, {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}};

void end_server() {
    run_program("/usr/bin/timeout", {"30", "wineserver", "-k"});
    run_program("/usr/bin/timeout", {"30", "wineserver", "-w"});
}

}  // namespace

Wine::Wine() {
    for (const auto& [name, value] : wine_environment)
        setenv(name.c_str(), value.c_str(), 1);
}

Wine::~Wine() {
    end_server();
}

ProgramResult Wine::run(const std::string& exe, const std::vector<std::string>& args) const {
    std::vector<std::string> command{"60", "wine", exe};
    command.insert(command.end(), args.begin(), args.end());
    unsetenv("DISPLAY");
    return run_program("/usr/bin/timeout", command);
}

std::unique_ptr<BackgroundProgram> Wine::start(const std::string& exe,
                                               const std::vector<std::string>& args,
                                               const std::string& display,
                                               const Environment& env) const {
    std::vector<std::string> command{exe};
    command.insert(command.end(), args.begin(), args.end());
    Environment all = wine_environment;
    all.insert(all.end(), env.begin(), env.end());
    return std::make_unique<BackgroundProgram>("/usr/bin/wine", command, display, all);
}

std::string windows_path(const std::string& path) {
    std::string windows = "Z:" + path;
    for (char& c : windows) {
        if (c == '/') c = '\\';
    }
    return windows;
}

}  // namespace testing_pc
