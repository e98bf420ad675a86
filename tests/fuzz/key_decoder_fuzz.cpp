// The keys from whatever a terminal sends: bytes in any pieces, pauses (the wait on Esc run
// out), sequences dropped for their age, and the terminal's answers in between. Holds, for
// every input:
// - Ctrl+C, Ctrl+Backslash and Ctrl+Z are those keys wherever they come;
// - after a pause, an answer is never a key, and a lone ESC is the Esc key;
// - no sequence is read for more than max_sequence_bytes;
// - the keyboard gets a break code for every make code, and nothing after Esc.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "key_decoder.h"
#include "key_input.h"
#include "key_presses.h"

namespace {

using host::terminal::KeyDecoder;
using host::terminal::KeyEvent;
using host::terminal::KeyPresses;

struct Recorder final : virtual_pc::Input {
    std::vector<uint8_t> codes;
    void key(uint8_t code) override { codes.push_back(code); }
    void quit() override {}
};

void check(bool holds) {
    if (!holds) std::abort();
}

// The answers to the display's questions, with numbers from the input.
std::string answer(FuzzedDataProvider& data) {
    auto n = [&] { return std::to_string(data.ConsumeIntegral<uint32_t>()); };
    switch (data.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return "\x1b[?" + n() + ";" + n() + ";4c";
        case 1: {  // OK, or an error message: printable text
            std::string message = data.ConsumeRandomLengthString(64);
            for (char& c : message)
                c = static_cast<char>(0x20 + static_cast<unsigned char>(c) % 0x5F);
            return "\x1b_Gi=31;" + message + "\x1b\\";
        }
        case 2:
            return "\x1b[6;" + n() + ";" + n() + "t";
        case 3:
            return "\x1b[4;" + n() + ";" + n() + "t";
        case 4:
            return "\x1b[?" + n() + ";0;" + n() + ";" + n() + "S";
        default:
            return "\x1b[?1;0;" + n() + "S";
    }
}

// The keyboard's codes: make and break in pairs, each break before the next make, the last
// pair broken by the end; Esc's make code last, if anywhere.
void check_codes(const std::vector<uint8_t>& codes) {
    int held = -1;  // the make code (with 0x100 for E0h) whose break is to come
    for (size_t i = 0; i < codes.size(); ++i) {
        int code = codes[i];
        if (code == 0x01) {
            check(held < 0 && i + 1 == codes.size());
            continue;
        }
        if (code == 0xE0) {
            check(i + 1 < codes.size());
            code = 0x100 | codes[++i];
        }
        if (code & 0x80) {
            check(held >= 0 && code == (held | 0x80));
            held = -1;
        } else {
            check(held < 0);
            held = code;
        }
    }
    check(held < 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    KeyDecoder decoder;
    Recorder keyboard;
    KeyPresses presses(keyboard);
    uint32_t sequence = decoder.sequence_number();
    size_t sequence_bytes = 0;
    auto feed = [&](uint8_t byte) {
        KeyEvent event = decoder.feed(byte);
        if (byte == 0x03) check(event.kind == KeyEvent::interrupt);
        if (byte == 0x1C) check(event.kind == KeyEvent::quit);
        if (byte == 0x1A) check(event.kind == KeyEvent::suspend);
        if (decoder.in_sequence()) {  // the bytes after its introducer
            if (decoder.sequence_number() != sequence) {
                sequence = decoder.sequence_number();
                sequence_bytes = 0;
            } else {
                check(++sequence_bytes <= host::terminal::max_sequence_bytes);
            }
        }
        presses.press(event);
        return event;
    };
    auto pause = [&] {
        if (decoder.waiting()) presses.press(decoder.timeout());
        check(!decoder.waiting());
    };
    while (data.remaining_bytes() > 0) {
        switch (data.ConsumeIntegralInRange(0, 5)) {
            case 0:
            case 1:  // bytes, as they come
                for (char byte : data.ConsumeRandomLengthString(8192))
                    feed(static_cast<uint8_t>(byte));
                break;
            case 2:
                pause();
                break;
            case 3:  // read for too long
                decoder.drop_sequence();
                break;
            case 4: {  // a pause, then an answer: no key
                pause();
                for (char byte : answer(data)) {
                    KeyEvent event = feed(static_cast<uint8_t>(byte));
                    check(event.kind == KeyEvent::none || event.kind == KeyEvent::attributes);
                }
                check(!decoder.in_sequence());
                break;
            }
            default:  // a pause, then Esc alone
                pause();
                check(feed(0x1B).kind == KeyEvent::none);
                KeyEvent esc = decoder.timeout();
                check(esc.kind == KeyEvent::esc);
                presses.press(esc);
                break;
        }
        presses.release();  // a key's time held ran out
    }
    pause();
    presses.release();
    check_codes(keyboard.codes);
    return 0;
}
