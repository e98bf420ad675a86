// The keys as the keyboard controller receives them from the terminal's bytes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "eventually.h"
#include "key_reader.h"

namespace {

using host::terminal::KeyReader;
using testing_pc::eventually;

struct RecordingInput final : virtual_pc::Input {
    std::mutex mutex;
    std::vector<uint8_t> codes;
    void key(uint8_t code) override {
        std::lock_guard lock(mutex);
        codes.push_back(code);
    }
    void quit() override {}
    std::vector<uint8_t> seen() {
        std::lock_guard lock(mutex);
        return codes;
    }
};

class KeyReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe(pipe_), 0);
        reader_.emplace(pipe_[0], input_);
        reader_->start();
    }
    void TearDown() override {
        reader_.reset();
        close(pipe_[0]);
        close(pipe_[1]);
    }
    void type(const std::string& bytes) {
        ASSERT_EQ(write(pipe_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Waits until `count` codes have come, and a little longer to see that no more come.
    std::vector<uint8_t> codes_after_a_while(size_t count) {
        eventually(5, [&] { return input_.seen().size() >= count; });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return input_.seen();
    }

    int pipe_[2] = {-1, -1};
    RecordingInput input_;
    std::optional<KeyReader> reader_;
};

using Codes = std::vector<uint8_t>;

TEST_F(KeyReaderTest, EachKeyIsPressedThenReleased) {
    type("\x1b[A");  // Up: an extended key
    EXPECT_EQ(codes_after_a_while(4), (Codes{0xE0, 0x48, 0xE0, 0xC8}));
    type("ab");  // the next key comes: the first is released before it
    EXPECT_EQ(codes_after_a_while(8), (Codes{0xE0, 0x48, 0xE0, 0xC8, 0x1E, 0x9E, 0x30, 0xB0}));
}

TEST_F(KeyReaderTest, EscIsPressedAndHeldAndNothingComesAfterIt) {
    type("a\x1b");
    EXPECT_EQ(codes_after_a_while(3), (Codes{0x1E, 0x9E, 0x01}));
    type("b\x1b[B\x1b");
    EXPECT_EQ(codes_after_a_while(3), (Codes{0x1E, 0x9E, 0x01}));
}

// A sequence split over two reads, as over a slow link, is still one key.
TEST_F(KeyReaderTest, SequenceInTwoPartsIsNotEsc) {
    type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    type("[15~");  // F5
    EXPECT_EQ(codes_after_a_while(2), (Codes{0x3F, 0xBF}));
}

// A terminal that sends a string without end: ESC _ G, then bytes that keep coming, never
// pausing long enough for the wait on Esc to run out, `count` pieces of `piece` bytes, each
// after 2 ms; `typed_after` that, the Esc key, if any. What reaches the keyboard.
std::vector<uint8_t> keys_through_a_flood(size_t piece, int count, int typed_after_ms,
                                          const std::string& typed) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    auto type = [&](const std::string& bytes) {
        EXPECT_EQ(write(pipe_fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    };
    RecordingInput input;
    {
        KeyReader reader(pipe_fds[0], input);
        reader.start();
        std::thread flood([&] {
            type("\x1b_G");
            for (int i = 0; i < count; ++i) {
                type(std::string(piece, 'A'));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(typed_after_ms));
        type(typed);
        flood.join();
        eventually(5, [&] { return !input.seen().empty(); });
    }
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return input.seen();
}

bool holds(const std::vector<uint8_t>& codes, uint8_t code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// An Esc typed into it still ends the show, inside the string and once it is dropped for its
// length.
TEST(KeyReader, EscGetsThroughAStringThatNeverEnds) {
    EXPECT_TRUE(holds(keys_through_a_flood(64, 1000, 100, "\x1b"), 0x01));
    EXPECT_TRUE(holds(keys_through_a_flood(64, 1000, 1200, "\x1b"), 0x01));
}

// Still coming 500 ms after it began, well short of the bound on its length (at most 3000
// bytes, over at least 1.5 s), it is dropped: the bytes after it are keys.
TEST(KeyReader, AStringReadForTooLongIsDroppedAndTheBytesAfterItAreKeys) {
    EXPECT_TRUE(holds(keys_through_a_flood(4, 750, 0, ""), 0x1E));  // A
}

volatile sig_atomic_t interrupts = 0;

TEST_F(KeyReaderTest, CtrlCIsRaisedAsSigint) {
    struct sigaction action {
    }, previous{};
    action.sa_handler = [](int) { interrupts = interrupts + 1; };
    sigaction(SIGINT, &action, &previous);
    type("\x03\x03");
    EXPECT_TRUE(eventually(5, [] { return interrupts == 2; }));
    EXPECT_EQ(codes_after_a_while(0), Codes{});
    sigaction(SIGINT, &previous, nullptr);
}

volatile sig_atomic_t last_signal = 0;

// Ctrl+Backslash and Ctrl+Z too, as the terminal would raise them. Ctrl+Z stops the whole
// process group, as a shell's job: here the test's group of its own.
TEST_F(KeyReaderTest, CtrlBackslashAndCtrlZAreRaisedAsSigquitAndSigtstp) {
    ASSERT_EQ(setpgid(0, 0), 0);
    const std::pair<const char*, int> cases[] = {{"\x1c", SIGQUIT}, {"\x1a", SIGTSTP}};
    for (const auto& [byte, expected] : cases) {
        int signal_number = expected;  // for the lambda below
        struct sigaction action {
        }, previous{};
        action.sa_handler = [](int s) { last_signal = s; };
        sigaction(signal_number, &action, &previous);
        last_signal = 0;
        type(byte);
        EXPECT_TRUE(eventually(5, [&] { return last_signal == signal_number; })) << signal_number;
        sigaction(signal_number, &previous, nullptr);
    }
    EXPECT_EQ(codes_after_a_while(0), Codes{});
}

// What was read before the reader started (while the terminal was asked what it can show) is
// taken first: the keys in it count, the answers do not. The device attributes that come later
// are told, one for each; they are no keys either.
TEST(KeyReader, TakesWhatWasHeardBeforeFirstAndTellsLaterAnswers) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    RecordingInput input;
    std::atomic<int> answers = 0;
    {
        KeyReader reader(pipe_fds[0], input, [&] { ++answers; });
        reader.start("x\x1b[?62;4c\x1b");
        EXPECT_TRUE(eventually(5, [&] { return input.seen().size() >= 3; }));
        const std::string later = "\x1b[?62;4c\x1b[?62;4c";
        ASSERT_EQ(write(pipe_fds[1], later.data(), later.size()), ssize_t(later.size()));
        EXPECT_TRUE(eventually(5, [&] { return answers == 2; }));
        EXPECT_EQ(input.seen(), (Codes{0x2D, 0xAD, 0x01}));
    }
    EXPECT_EQ(answers, 2);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
}

}  // namespace
