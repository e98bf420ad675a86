// Bytes from the terminal to keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_decoder.h"

namespace {

using host::terminal::KeyDecoder;
using host::terminal::KeyEvent;

// Events that carry a kind alone: the scan code and the extended flag keep their default values,
// and these must match too, since the tests compare whole events.
constexpr KeyEvent esc{KeyEvent::esc};
constexpr KeyEvent interrupt{KeyEvent::interrupt};
constexpr KeyEvent quit{KeyEvent::quit};
constexpr KeyEvent suspend{KeyEvent::suspend};
constexpr KeyEvent attributes{KeyEvent::attributes};
constexpr KeyEvent key(uint8_t code) {
    return {KeyEvent::key, code, false};
}
// The same code with the extended flag set, for keys that have E0 in front of their code: Up is
// `ext(0x48)`, while F1 is plain `key(0x3B)`.
constexpr KeyEvent ext(uint8_t code) {
    return {KeyEvent::key, code, true};
}

// Feeds the bytes, one burst, then lets the wait for more run out.
std::vector<KeyEvent> decode(const std::string& bytes) {
    // A new decoder for each call, so that a sequence cut short in one case can't swallow the
    // start of the next.
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    for (char b : bytes) {
        KeyEvent e = decoder.feed(static_cast<uint8_t>(b));
        // One byte yields at most one event, and `none` means that the byte gave no key yet. Of
        // two Esc bytes, the first gives `none`, the second brings out the first Esc, and the
        // timeout below gives the other.
        if (e.kind != KeyEvent::none) events.push_back(e);
    }
    // A wait that runs out need not give a key: a lone ESC becomes Esc, but ESC [ is discarded and
    // adds no event.
    if (decoder.waiting()) {
        KeyEvent e = decoder.timeout();
        if (e.kind != KeyEvent::none) events.push_back(e);
    }
    // One timeout must settle whatever was pending, for every input in the tables.
    EXPECT_FALSE(decoder.waiting());
    return events;
}

// Turns events into text, so that a failed comparison shows readable codes: `ext(0x48)` becomes
// the kind's number, then ":E0 48 ". No events give an empty string, which is what the ignored
// answers are compared with.
std::string describe(const std::vector<KeyEvent>& events) {
    std::string s;
    for (const KeyEvent& e : events) {
        char buffer[16];
        snprintf(buffer, sizeof buffer, "%d:%s%02X ", int(e.kind), e.extended ? "E0 " : "",
                 e.scan_code);
        s += buffer;
    }
    return s;
}

TEST(KeyDecoder, SequencesToKeys) {
    struct Case {
        const char* name;
        // Built from a C string in the table below, so a zero byte in a literal would end the case
        // early.
        std::string bytes;
        std::vector<KeyEvent> events;
    };
    // Some literals are split in two because a hex escape takes in every hex digit after it:
    // "\x07a" would be read as one escape. In the case of Esc typed into a string, four A's follow
    // the ESC but only three become keys: the first one shows that the ESC began no sequence, and
    // is used up in bringing out Esc.
    const Case cases[] = {
        {"lone Esc", "\x1b", {esc}},
        {"Esc twice", "\x1b\x1b", {esc, esc}},
        {"Ctrl+C", "\x03", {interrupt}},
        {"Ctrl+C twice", "\x03\x03", {interrupt, interrupt}},
        {"Esc then Ctrl+C", "\x1b\x03", {interrupt}},
        {"Ctrl+Backslash", "\x1c", {quit}},
        {"Ctrl+Z", "\x1a", {suspend}},
        {"Ctrl+Y, next to it", "\x19", {key(0x15)}},
        {"up", "\x1b[A", {ext(0x48)}},
        {"down", "\x1b[B", {ext(0x50)}},
        {"right", "\x1b[C", {ext(0x4D)}},
        {"left", "\x1b[D", {ext(0x4B)}},
        {"up, application mode", "\x1bOA", {ext(0x48)}},
        {"Ctrl+left", "\x1b[1;5D", {ext(0x4B)}},
        {"F1", "\x1bOP", {key(0x3B)}},
        {"F4", "\x1bOS", {key(0x3E)}},
        {"F1, Linux console", "\x1b[[A", {key(0x3B)}},
        {"F5", "\x1b[15~", {key(0x3F)}},
        {"F10", "\x1b[21~", {key(0x44)}},
        {"F12", "\x1b[24~", {key(0x58)}},
        {"Shift+F5", "\x1b[15;2~", {key(0x3F)}},
        {"Home, End", "\x1b[H\x1b[4~", {ext(0x47), ext(0x4F)}},
        {"Delete, Page Down", "\x1b[3~\x1b[6~", {ext(0x53), ext(0x51)}},
        {"unknown sequence", "\x1b[200~", {}},
        {"sequence with intermediates", "\x1b[1 q", {}},
        {"Alt+x", "\x1bx", {key(0x2D)}},
        {"letters and digits", "aZ0", {key(0x1E), key(0x2C), key(0x0B)}},
        {"space, Enter, Tab, Backspace", " \r\t\x7f", {key(0x39), key(0x1C), key(0x0F), key(0x0E)}},
        {"Ctrl+A", "\x01", {key(0x1E)}},
        {"UTF-8 character", "\xc3\xa9", {}},
        {"cut short after CSI", "\x1b[", {}},
        {"cut short in the parameters", "\x1b[1;", {}},
        {"Esc inside a sequence starts anew", "\x1b[1\x1b", {esc}},
        {"arrows, then Esc", "\x1b[A\x1b[B\x1b", {ext(0x48), ext(0x50), esc}},
        // The terminal's answers to the display's questions, however late they come; its
        // device attributes, asked after each frame, are told apart.
        {"device attributes", "\x1b[?64;1;2;4;6;9;15;18;21;22c", {attributes}},
        {"secondary device attributes", "\x1b[>1;95;0c", {}},
        {"sixel registers and size", "\x1b[?1;0;256S\x1b[?2;0;1000;1000S", {}},
        {"cell and window size", "\x1b[6;20;10t\x1b[4;600;800t", {}},
        {"kitty graphics, ended by ST", "\x1b_Gi=31;OK\x1b\\", {}},
        {"a string ended by BEL",
         "\x1b]11;rgb:0000/0000/0000\x07"
         "a",
         {key(0x1E)}},
        {"a DCS answer", "\x1bP1$r0m\x1b\\", {}},
        {"the terminal's name", "\x1bP>|XTerm(379)\x1b\\", {}},
        {"answers, then Esc", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c\x1b", {attributes, esc}},
        {"Esc cuts a string short", "\x1b_Gi=31\x1b", {esc}},
        {"a key after a string cut short", "\x1b_G\x1b[A", {ext(0x48)}},
        // Whatever the terminal sends, these keys stay keys.
        {"Ctrl+C inside a string", "\x1b_Gi=31\x03", {interrupt}},
        {"Ctrl+Backslash inside a CSI", "\x1b[?62;\x1c", {quit}},
        {"Ctrl+Z after SS3", "\x1bO\x1a", {suspend}},
        {"Ctrl+C after the Linux console's [", "\x1b[[\x03", {interrupt}},
        {"keys after Ctrl+C cut a string short",
         "\x1b_G\x03"
         "a",
         {interrupt, key(0x1E)}},
        {"Esc typed into a string that does not end",
         "\x1b_GAAAA\x1b"
         "AAAA",
         {esc, key(0x1E), key(0x1E), key(0x1E)}},
        {"an answer after a CSI cut short", "\x1b[12\x1b[?62;4c\x1b", {attributes, esc}},
        {"an answer after SS3 cut short", "\x1bO\x1b[?62;4c", {attributes}},
        {"an answer after the Linux console's [ cut short", "\x1b[[\x1b[?62;4c", {attributes}},
        {"a key after SS3 cut short", "\x1bO a", {key(0x39), key(0x1E)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(decode(c.bytes)), describe(c.events)) << c.name;
}

// A sequence or string beyond the bound, or dropped for its age, is dropped: the bytes after
// it are keys, and while they come without a pause, an ESC among them is the Esc key.
TEST(KeyDecoder, ASequenceBeyondTheBoundIsDroppedAndTheBytesAfterItAreKeys) {
    struct Case {
        const char* name;
        std::string sequence;  // as long as the bound allows: dropped as another byte comes
    };
    const size_t bound = host::terminal::max_sequence_bytes;
    // Each entry holds exactly `bound` bytes after its two-byte opening. In the string, the G
    // counts as one of them, hence `bound - 1` A's.
    const Case cases[] = {
        {"a string that does not end", "\x1b_G" + std::string(bound - 1, 'A')},
        {"a CSI that does not end", "\x1b[" + std::string(bound, '1')},
        {"a DCS that does not end", "\x1bP" + std::string(bound, 'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The byte that goes over the bound is not lost with the sequence: it is itself read as a
        // key.
        EXPECT_EQ(describe(decode(c.sequence + "a")), describe({key(0x1E)}));
        // Elsewhere ESC and a letter are Alt with that letter, and give the letter's key. Here
        // they give Esc, and the A is used up.
        EXPECT_EQ(describe(decode(c.sequence + "\x1b"
                                               "A")),
                  describe({esc}));
        EXPECT_EQ(describe(decode(c.sequence + "\x03")), describe({interrupt}));
    }
    // Within the bound, the same string is one answer.
    EXPECT_EQ(describe(decode("\x1b_G" + std::string(bound - 3, 'A') + "\x1b\\a")),
              describe({key(0x1E)}));
}

TEST(KeyDecoder, ASequenceDroppedForItsAgeLeavesTheBytesAfterItToTheKeys) {
    KeyDecoder decoder;
    for (char b : std::string("\x1b_Gi=31;AAAA"))
        decoder.feed(static_cast<uint8_t>(b));
    // Without a sequence under way, dropping it would prove nothing.
    ASSERT_TRUE(decoder.in_sequence());
    // Kept to compare at the end: a sequence begun later must have another number, so that a
    // caller can tell it from this one.
    uint32_t number = decoder.sequence_number();
    decoder.drop_sequence();
    EXPECT_FALSE(decoder.in_sequence());
    EXPECT_EQ(decoder.feed('a'), key(0x1E));
    EXPECT_EQ(decoder.feed(0x1B).kind, KeyEvent::none);
    EXPECT_EQ(decoder.feed('A'), esc);  // among the dropped string's bytes
    // Once the terminal pauses, Alt with a key is that key again.
    EXPECT_TRUE(decoder.waiting());
    // Nothing is pending here, so no key comes out. This timeout only ends the state in which ESC
    // before a letter means Esc.
    EXPECT_EQ(decoder.timeout().kind, KeyEvent::none);
    EXPECT_FALSE(decoder.waiting());
    EXPECT_EQ(decoder.feed(0x1B).kind, KeyEvent::none);
    EXPECT_EQ(decoder.feed('a'), key(0x1E));
    EXPECT_EQ(decoder.feed(0x1B).kind, KeyEvent::none);
    // Compared with a default event as a whole, so the code and the flag must be unset too, not
    // just the kind.
    EXPECT_EQ(decoder.feed('['), KeyEvent{});
    EXPECT_NE(decoder.sequence_number(), number);
}

// An Esc is only known to be alone when no byte follows in time.
TEST(KeyDecoder, EscWaitsForTheNextByte) {
    KeyDecoder decoder;
    EXPECT_EQ(decoder.feed(0x1B).kind, KeyEvent::none);
    EXPECT_TRUE(decoder.waiting());
    EXPECT_EQ(decoder.feed('[').kind, KeyEvent::none);
    EXPECT_TRUE(decoder.waiting());
    EXPECT_EQ(decoder.feed('A'), ext(0x48));
    EXPECT_FALSE(decoder.waiting());
    // A timeout with nothing pending gives no event, so the arrow isn't followed by a stray Esc.
    EXPECT_EQ(decoder.timeout().kind, KeyEvent::none);
}

}  // namespace
