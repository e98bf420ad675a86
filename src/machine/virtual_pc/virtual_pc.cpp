#include "virtual_pc.h"

#include <algorithm>
#include <cstring>

#include <pc.h>

#include "default_palette.h"

namespace virtual_pc {

namespace {

using pc::dac_data_port;
using pc::dac_read_index_port;
using pc::dac_write_index_port;
using pc::input_status_port;
using pc::keyboard_data_port;
constexpr uint8_t status_blanking = 0x01;
constexpr uint8_t status_retrace = pc::vertical_retrace_bit;

// Thrown through the guest's frames to end a run; the intro holds no resources to release.
struct Terminated {
    uint8_t return_code;
};
struct Stopped {};

}  // namespace

VirtualPc::VirtualPc(Clock& clock, Display& display, Console& console)
    : clock_(clock), display_(display), console_(console) {}

VirtualPc::~VirtualPc() {
    if (bridge::active == this) {
        bridge::active = nullptr;
        bridge::video_memory = nullptr;
        bridge::changed_words = nullptr;
    }
}

void VirtualPc::make_active() {
    bridge::active = this;
    bridge::video_memory = video_memory_;
    bridge::changed_words = changes_.changed_words();
}

VirtualPc::Result VirtualPc::run(void (*program)()) {
    make_active();
    Result result{false, 0, 0};
    try {
        program();
    } catch (const Terminated& t) {
        result.terminated = true;
        result.return_code = t.return_code;
    } catch (const Stopped&) {
    }
    if (display_open_) {
        display_open_ = false;
        display_.close();
    }
    result.frames = frame_;
    return result;
}

void VirtualPc::schedule_key(uint32_t frame, uint8_t scan_code) {
    auto at =
        std::upper_bound(scheduled_keys_.begin() + static_cast<std::ptrdiff_t>(next_scheduled_key_),
                         scheduled_keys_.end(), frame,
                         [](uint32_t f, const ScheduledKey& key) { return f < key.frame; });
    scheduled_keys_.insert(at, ScheduledKey{frame, scan_code});
}

void VirtualPc::post_key(uint8_t scan_code) {
    std::lock_guard lock(posted_keys_mutex_);
    posted_keys_.push_back(scan_code);
    keys_posted_ = true;
}

void VirtualPc::set_video_mode(uint8_t mode) {
    video_mode_ = mode;
    if (mode == pc::mode_13h) {
        std::memset(video_memory_, 0, sizeof video_memory_);
        changes_.mark_all();
        dac_.load(default_palette);
        dac_written_ = true;
        dac_.set_write_index(0);
        if (!display_open_) {
            display_open_ = true;
            display_.open();
        }
        // The beam starts once the display is there: opening a window takes the host longer
        // than a frame, and the first retraces would otherwise all be due at once.
        beam_origin_ = clock_.now();
        next_retrace_ = beam_origin_ + retrace_start;
        frame_ = 0;
    } else if (display_open_) {
        display_open_ = false;
        display_.close();
    }
}

void VirtualPc::set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb) {
    dac_written_ = true;
    for (uint16_t i = 0; i < count; ++i) {
        dac_.set_register(static_cast<uint8_t>(first + i), rgb[3 * i], rgb[3 * i + 1],
                          rgb[3 * i + 2]);
    }
}

uint8_t VirtualPc::read_port(uint16_t port) {
    switch (port) {
        case input_status_port:
            return read_input_status();
        case keyboard_data_port:
            return keyboard_latch_;
        case dac_data_port:
            return dac_.read_data();
        case dac_write_index_port:
            return dac_.write_index();
        case dac_read_index_port:
            return dac_.state();
        default:
            return 0xFF;  // nothing answers
    }
}

void VirtualPc::write_port(uint16_t port, uint8_t value) {
    switch (port) {
        case dac_write_index_port:
            dac_.set_write_index(value);
            break;
        case dac_read_index_port:
            dac_.set_read_index(value);
            break;
        case dac_data_port:
            dac_written_ = true;
            dac_.write_data(value);
            break;
        default:
            break;
    }
}

// The beam follows the clock. Each retrace that has begun by now is delivered first; then the
// clock is let run to the next edge of the retrace bit, since a guest polling this port can
// see nothing change before then. On the stepped clock that makes one wait for the retrace
// two reads; on the wall clock the guest sleeps instead of spinning.
uint8_t VirtualPc::read_input_status() {
    uint64_t now = clock_.now();
    while (now >= next_retrace_) {
        next_retrace_ += dots_per_frame;
        begin_retrace();
    }
    uint64_t position = (now - beam_origin_) % dots_per_frame;
    uint8_t status = 0;
    if (position / dots_per_line >= shown_lines ||
        position % dots_per_line >= shown_dots_per_line) {
        status |= status_blanking;
    }
    uint64_t next_edge;
    if (position < retrace_start) {
        next_edge = now + (retrace_start - position);
    } else if (position < retrace_end) {
        status |= status_retrace;
        next_edge = now + (retrace_end - position);
    } else {
        next_edge = now + (dots_per_frame - position) + retrace_start;
    }
    clock_.idle_until(next_edge);
    return status;
}

void VirtualPc::begin_retrace() {
    if (frame_ >= frame_limit_ || stop_requested_) throw Stopped{};
    ++frame_;
    latch_keys();
    // A new palette changes every pixel's colour.
    if (dac_written_) {
        dac_written_ = false;
        if (std::memcmp(presented_dac_, dac_.registers_rgb(), Dac::bytes) != 0) {
            std::memcpy(presented_dac_, dac_.registers_rgb(), Dac::bytes);
            changes_.mark_all();
        }
    }
    if (display_open_) {
        display_.present(Frame{frame_, video_memory_, dac_.registers_rgb(), changes_});
    }
    changes_.clear();
}

void VirtualPc::latch_keys() {
    while (next_scheduled_key_ < scheduled_keys_.size() &&
           scheduled_keys_[next_scheduled_key_].frame <= frame_) {
        pending_keys_.push_back(scheduled_keys_[next_scheduled_key_++].scan_code);
    }
    if (keys_posted_) {
        std::lock_guard lock(posted_keys_mutex_);
        pending_keys_.insert(pending_keys_.end(), posted_keys_.begin(), posted_keys_.end());
        posted_keys_.clear();
        keys_posted_ = false;
    }
    if (interrupt_flag_ && !pending_keys_.empty()) {
        keyboard_latch_ = pending_keys_.back();
        pending_keys_.clear();
    }
}

void VirtualPc::move_video_memory(uint16_t dst, uint16_t src, uint16_t count) {
    if (uint32_t{dst} + count <= video_memory_bytes &&
        uint32_t{src} + count <= video_memory_bytes && dst <= src) {
        // Towards lower offsets each byte takes the value its source holds before the move.
        changes_.mark_differences(dst, video_memory_ + dst, video_memory_ + src, count);
        std::memmove(video_memory_ + dst, video_memory_ + src, count);
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {  // ascending, wrapping within the segment
        uint8_t& byte = video_memory_[static_cast<uint16_t>(dst + i)];
        uint8_t value = video_memory_[static_cast<uint16_t>(src + i)];
        if (byte != value) changes_.mark(static_cast<uint16_t>(dst + i));
        byte = value;
    }
}

void VirtualPc::display_string(const char* text) {
    // Up to the "$", and never past the end of the program's 64 KiB segment.
    size_t length = 0;
    while (length < 0x10000 && text[length] != '$')
        ++length;
    console_.write(text, length);
}

void VirtualPc::terminate(uint8_t return_code) {
    if (display_open_) {
        display_open_ = false;
        display_.close();
    }
    if (exit_handler_) exit_handler_(return_code);
    throw Terminated{return_code};
}

}  // namespace virtual_pc
