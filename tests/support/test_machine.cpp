#include "test_machine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "driver.h"

namespace testing_pc {

void RecordingDisplay::present(const virtual_pc::Frame& frame) {
    if (on_frame) on_frame(frame);
    if (!record) return;
    Shot shot{frame.number, machine && machine->interrupts_enabled(), {}, {}};
    std::copy_n(frame.dac, virtual_pc::frame_dac_bytes, shot.dac.begin());
    if (keep_screens) shot.screen.assign(frame.screen, frame.screen + virtual_pc::frame_pixels);
    shots.push_back(std::move(shot));
}

TestMachine::TestMachine() : pc(std::make_unique<virtual_pc::VirtualPc>(clock, display, console)) {
    display.machine = pc.get();
    pc->make_active();
}

virtual_pc::VirtualPc::Result TestMachine::run_intro() {
    return pc->run(intro::intro_main);
}

void TestMachine::enter_mode_13h() {
    pc->set_video_mode(0x13);
}

std::vector<uint8_t> in_fresh_process(const std::function<std::vector<uint8_t>()>& body) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::vector<uint8_t> result = body();
        size_t done = 0;
        while (done < result.size()) {
            ssize_t n = write(fds[1], result.data() + done, result.size() - done);
            if (n <= 0) _exit(3);
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::vector<uint8_t> result;
    uint8_t buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        result.insert(result.end(), buffer, buffer + n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child process failed";
    return result;
}

}  // namespace testing_pc
