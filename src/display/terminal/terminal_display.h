// The virtual PC's display in a text terminal: the 4:3 picture fitted to the terminal and
// fitted again when it is resized, as real pixels where the terminal shows graphics (kitty's
// or sixel), as half blocks where it does not. Mode 13h takes the terminal over (raw input,
// alternate screen, hidden cursor), asks it what it can show, and mode 03h gives it back as
// it was found.
//
// Frames are painted on a thread of their own, each against the picture last written, so a
// slow terminal gets fewer frames instead of slowing the show down. Where the terminal answered
// the questions it was asked at the start, each frame is followed by the question for its
// device attributes, which it answers once it has taken everything before: the next frame
// waits for that answer (one frame on its way, two while they are small), so that however
// slowly the link between them carries the picture (a slow SSH connection, whose buffers
// would otherwise fill up with frames), the terminal shows the newest frame and nothing
// queues on the way.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "key_input.h"
#include "key_reader.h"
#include "picture_encoder.h"
#include "terminal_files.h"
#include "terminal_modes.h"
#include "terminal_query.h"
#include "video_out.h"
#include "wake_up.h"

namespace host::terminal {

class TerminalDisplay final : public virtual_pc::Display {
  public:
    // Keys from `in_fd` (or from the controlling terminal, see TerminalFiles) go to `input`,
    // the picture to `out_fd`. `farewell` is printed after the terminal is given back when the
    // program is ended at once (see end_suddenly).
    TerminalDisplay(int in_fd, int out_fd, virtual_pc::Input& input, std::string_view farewell);
    ~TerminalDisplay() override;

    void open() override;
    void present(const virtual_pc::Frame& frame) override;
    void close() override;

    // For a signal handler about to end the program: drops what the terminal has not read,
    // gives it back and prints the farewell, when a terminal display is open; never waits long
    // on a terminal that has stopped reading. Async-signal-safe. The display does it by itself
    // on SIGHUP and SIGQUIT, and on SIGINT and SIGTERM when the program leaves them to their
    // default; and it gives the terminal back if the program crashes.
    //
    // Ctrl+Z (SIGTSTP) gives the terminal back and stops the program; when it goes on, the
    // terminal is taken over again and the picture drawn whole. The virtual PC's time stands
    // still meanwhile (see WallClock).
    static void end_suddenly();

  private:
    struct Painter;
    void paint_frames();
    bool take_work(Painter& p);
    bool take_stops_and_resizes(Painter& p);
    void send_frame(Painter& p);
    bool may_send(const Painter& p) const;
    // Gives the terminal back, stops, and takes it over again once continued.
    void suspend();
    TerminalGeometry geometry() const;
    // The bytes written that the terminal has not read yet; -1 where it does not say.
    int unread_output() const;
    // Writes `bytes` in pieces, giving up between two when the display closes (or the program
    // ends at once).
    // `whole`: all of them written.
    bool write_unless_closing(const std::string& bytes, bool& whole);
    // The key reader heard the answer to a frame's question.
    void frame_answered();

    TerminalFiles files_;
    std::string_view farewell_;
    TerminalModes modes_;
    KeyReader keys_;
    bool open_ = false;
    PictureMode mode_ = PictureMode::blocks;
    std::string note_;  // why the picture was not what it might have been, said at the end
    TerminalAbilities abilities_;

    std::mutex mutex_;
    WakeUp wake_up_;                             // the painter's: a frame, the end, a signal
    std::condition_variable answered_;           // the answers, for the waits at a stop and the end
    bool painter_awaits_answer_ = false;         // a frame waits for the terminal's answer
    std::vector<uint8_t> pending_;               // the newest frame: screen, then DAC
    virtual_pc::ScreenChanges pending_changes_;  // since the frame the painter took last
    bool fresh_ = false;
    bool closing_ = false;
    bool paced_ = false;      // frames wait for the terminal's answers
    uint64_t answers_ = 0;    // the frames' questions answered
    uint64_t questions_ = 0;  // and asked
    std::atomic<bool> stop_writing_ = false;
    std::thread painter_;
};

// Why there is no terminal display on stdin and stdout: stdout is not a terminal, or one that
// cannot show a picture (TERM=dumb); empty where there is one. Nothing is written to it.
std::string why_no_terminal();

// The terminal display on stdin and stdout; nothing, and `why` says why (why_no_terminal), when
// there is none. Nothing is written to it then.
std::unique_ptr<virtual_pc::Display> open_terminal(virtual_pc::Input& input,
                                                   std::string_view farewell, std::string& why);

}  // namespace host::terminal
