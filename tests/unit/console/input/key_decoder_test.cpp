// Terminal bytes to BIOS key words: the forms xterm, VTE, tmux, screen, rxvt and the
// Linux console send, whole or split over reads, unknown sequences swallowed, and the
// lone Escape told from a sequence by its delay.
#include "console/input/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "console/input/keys.h"

namespace {

using console::KeyDecoder;
using Keys = std::vector<std::uint16_t>;

// In milliseconds, far past the longest delay given to a decoder in these tests (300), so expiring
// at this time settles whatever is still pending.
constexpr std::uint64_t long_after = 1'000'000;

// A test name from a case's description.
std::string test_name(const char* description) {
  // GoogleTest takes only letters, digits and underscores in a parameterised test's name, so "F1,
  // SS3" becomes "F1__SS3".
  std::string name;
  // The cast in the loop keeps a negative char out of isalnum, whose argument must fit an unsigned
  // char or be EOF.
  for (char c : std::string(description))
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// Takes the keys oldest first and leaves the buffer empty, so a test can go on feeding the same
// decoder and see only what came later.
Keys drain(KeyDecoder& decoder) {
  Keys keys;
  while (decoder.has_key()) keys.push_back(decoder.take_key());
  return keys;
}

struct Case {
  // Must stay distinct after test_name has replaced punctuation with underscores, since two tests
  // of one suite cannot share a name.
  const char* name;
  // A std::string and not a plain literal because a case may hold a zero byte: Ctrl-@ is built by
  // length, where a literal would end at the zero and feed nothing.
  std::string bytes;
  // Scan code in the high byte, character in the low one: 0x1E61 is scan code 1E with 'a' (61),
  // and 0x4800 is Up, which has no character. An empty list means the bytes are swallowed.
  Keys keys;
};

// Each row runs through three tests, so its keys must hold for one read, for single bytes 1 ms
// apart and for a read of whole keys. A row expecting more than fifteen keys would overflow the
// decoder's buffer. Some literals are split because a hex escape takes in every hex digit after
// it: "\x1B" followed directly by "5q" would be read as one escape, 1B5.
const Case cases[] = {
    {"lower-case letter", "a", {0x1E61}},
    {"capital letter", "A", {0x1E41}},
    {"digit", "1", {0x0231}},
    {"shifted punctuation", "~", {0x297E}},
    {"space", " ", {0x3920}},
    {"carriage return is Enter", "\r", {0x1C0D}},
    {"line feed is Enter", "\n", {0x1C0D}},
    {"tab", "\t", {0x0F09}},
    {"delete byte is Backspace", "\x7F", {0x0E08}},
    {"backspace byte", "\x08", {0x0E08}},
    {"Ctrl-A", "\x01", {0x1E01}},
    {"Ctrl-C", "\x03", {0x2E03}},
    {"Ctrl-Z", "\x1A", {0x2C1A}},
    {"Ctrl-@", std::string(1, '\0'), {0x0300}},
    {"Ctrl-backslash", "\x1C", {0x2B1C}},
    {"lone Escape", "\x1B", {0x011B}},
    {"two Escapes", "\x1B\x1B", {0x011B, 0x011B}},
    {"Escape before Enter", "\x1B\r", {0x011B, 0x1C0D}},
    {"Escape before a sequence", "\x1B\x1B[A", {0x011B, 0x4800}},
    {"up", "\x1B[A", {0x4800}},
    {"down", "\x1B[B", {0x5000}},
    {"right", "\x1B[C", {0x4D00}},
    {"left", "\x1B[D", {0x4B00}},
    {"up in application mode", "\x1BOA", {0x4800}},
    {"left in application mode", "\x1BOD", {0x4B00}},
    {"home, xterm", "\x1B[H", {0x4700}},
    {"home, application mode", "\x1BOH", {0x4700}},
    {"home, vt220 and tmux", "\x1B[1~", {0x4700}},
    {"home, rxvt", "\x1B[7~", {0x4700}},
    {"end, xterm", "\x1B[F", {0x4F00}},
    {"end, application mode", "\x1BOF", {0x4F00}},
    {"end, vt220 and tmux", "\x1B[4~", {0x4F00}},
    {"end, rxvt", "\x1B[8~", {0x4F00}},
    {"insert", "\x1B[2~", {0x5200}},
    {"delete", "\x1B[3~", {0x5300}},
    {"page up", "\x1B[5~", {0x4900}},
    {"page down", "\x1B[6~", {0x5100}},
    {"F1, SS3", "\x1BOP", {0x3B00}},
    {"F4, SS3", "\x1BOS", {0x3E00}},
    {"F1, vt220", "\x1B[11~", {0x3B00}},
    {"F4, vt220", "\x1B[14~", {0x3E00}},
    {"F1, Linux console", "\x1B[[A", {0x3B00}},
    {"F5, Linux console", "\x1B[[E", {0x3F00}},
    {"F5", "\x1B[15~", {0x3F00}},
    {"F6", "\x1B[17~", {0x4000}},
    {"F7", "\x1B[18~", {0x4100}},
    {"F8", "\x1B[19~", {0x4200}},
    {"F9", "\x1B[20~", {0x4300}},
    {"F10", "\x1B[21~", {0x4400}},
    {"F11", "\x1B[23~", {0x8500}},
    {"F12", "\x1B[24~", {0x8600}},
    {"Shift-Up is Up", "\x1B[1;2A", {0x4800}},
    {"Ctrl-Up", "\x1B[1;5A", {0x8D00}},
    {"Ctrl-Left", "\x1B[1;5D", {0x7300}},
    {"Ctrl-Shift-Right counts as Ctrl", "\x1B[1;6C", {0x7400}},
    {"Alt-Left", "\x1B[1;3D", {0x9B00}},
    {"Ctrl-Page Up", "\x1B[5;5~", {0x8400}},
    {"Shift-F1", "\x1B[1;2P", {0x5400}},
    {"Ctrl-F5", "\x1B[15;5~", {0x6200}},
    {"Alt-F10", "\x1B[21;3~", {0x7100}},
    {"Ctrl-F1, older xterm", "\x1BO5P", {0x5E00}},
    {"Shift-Up, rxvt", "\x1B[a", {0x4800}},
    {"Ctrl-Left, rxvt", "\x1BOd", {0x7300}},
    {"Ctrl-Home, rxvt", "\x1B[7^", {0x7700}},
    {"Shift-Insert, rxvt", "\x1B[2$", {0x5200}},
    {"Ctrl-Shift-End, rxvt", "\x1B[8@", {0x7500}},
    {"Ctrl-F1, rxvt", "\x1B[11^", {0x5E00}},
    {"keypad Enter", "\x1BOM", {0x1C0D}},
    {"keypad 0", "\x1BOp", {0x0B30}},
    {"keypad plus", "\x1BOk", {0x0D2B}},
    {"Shift-Tab", "\x1B[Z", {0x0F00}},
    {"text around a key", "ab\x1B[Acd", {0x1E61, 0x3062, 0x4800, 0x2E63, 0x2064}},
    {"bracketed paste marker swallowed", "\x1B[200~", {}},
    {"device attributes reply swallowed", "\x1B[?1;2c", {}},
    {"mouse report swallowed", "\x1B[<0;12;5M", {}},
    {"unknown final swallowed", "\x1B[99X", {}},
    {"unknown number swallowed", "\x1B[99~", {}},
    {"unknown SS3 swallowed", "\x1BOz", {}},
    {"unknown Linux console key swallowed", "\x1B[[Z", {}},
    {"Escape then a letter typed ahead", "\x1Bx", {0x011B, 0x2D78}},
    {"Escape then a space typed ahead", "\x1B ", {0x011B, 0x3920}},
    {"Escape then a digit and a letter",
     "\x1B"
     "5q",
     {0x011B, 0x0635, 0x1071}},
    {"Escape, Escape, letter", "\x1B\x1Bk", {0x011B, 0x011B, 0x256B}},
    {"Escape then a control byte", "\x1B\x01", {0x011B, 0x1E01}},
    {"old-style mouse report swallowed whole", "\x1B[M !!", {}},
    {"old-style mouse report of any bytes", "\x1B[M\x1B[A", {}},
    {"key after an old-style mouse report",
     "\x1B[M#\xff\x80"
     "b",
     {0x3062}},
    {"ESC [ M with a parameter is no mouse report", "\x1B[2Mab", {0x1E61, 0x3062}},
    {"too many parameters swallowed", "\x1B[1;2;3;4;5A", {}},
    {"intermediate byte swallowed", "\x1B[1 q", {}},
    {"sub-parameters swallowed", "\x1B[1:2A", {}},
    {"huge parameter swallowed", "\x1B[99999999999~", {}},
    {"sequence cut by a control byte", "\x1B[1\ra", {0x1C0D, 0x1E61}},
    {"sequence cut by a new sequence", "\x1B[1\x1B[B", {0x5000}},
    {"unfinished sequence dropped", "\x1B[1;5", {}},
    {"UTF-8 e acute", "\xC3\xA9", {0x0082}},
    {"UTF-8 u umlaut", "\xC3\xBC", {0x0081}},
    {"UTF-8 light shade", "\xE2\x96\x91", {0x00B0}},
    {"UTF-8 no-break space", "\xC2\xA0", {0x00FF}},
    {"UTF-8 smiley picture is no typed character", "\xE2\x98\xBA", {}},
    {"UTF-8 euro sign dropped", "\xE2\x82\xAC", {}},
    {"UTF-8 four bytes dropped", "\xF0\x9F\x98\x80", {}},
    {"stray continuation byte dropped", "\x80", {}},
    {"invalid byte dropped", "\xFF", {}},
    {"broken character dropped, next byte kept",
     "\xC3"
     "a",
     {0x1E61}},
    {"unfinished character dropped", "\xE2\x96", {}},
};

class KeyDecoderCases : public ::testing::TestWithParam<Case> {};

// The whole case arrives at time 0, so a sequence is complete before its delay can matter.
TEST_P(KeyDecoderCases, InOneRead) {
  KeyDecoder decoder;
  decoder.feed(GetParam().bytes, 0);
  // Needed for rows that end in the middle of something: a lone Escape becomes a key only here,
  // and an unfinished "\x1B[1;5" is dropped here.
  decoder.expire(long_after);
  EXPECT_EQ(drain(decoder), GetParam().keys);
}

TEST_P(KeyDecoderCases, OneByteAMillisecondApart) {
  KeyDecoder decoder;
  std::uint64_t now = 0;
  // The first byte is read at 0 and each later one 1 ms after the last. Up therefore arrives at 0,
  // 1 and 2, and since every row is shorter than 25 bytes, it ends within the default delay of 25
  // ms.
  for (char byte : GetParam().bytes) decoder.feed(std::string(1, byte), now++);
  decoder.expire(long_after);
  EXPECT_EQ(drain(decoder), GetParam().keys);
}

// Whole keys in each read, as a browser's messages: the same keys, and nothing left to
// wait for at the end of the read.
TEST_P(KeyDecoderCases, InOneReadOfWholeKeys) {
  // With a delay as long as 300 ms and no call to expire, an Escape can become a key only because
  // the read has ended.
  KeyDecoder decoder(300);
  decoder.feed_whole_keys(GetParam().bytes, 0);
  // Asked before the keys are taken: -1 means that no bytes wait for a delay, not that the buffer
  // is empty.
  EXPECT_EQ(decoder.ms_until_expiry(0), -1);
  EXPECT_EQ(drain(decoder), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(Bytes, KeyDecoderCases, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // The lone Escape row thus runs as
                           // Bytes/KeyDecoderCases.InOneRead/lone_Escape, a name that can be given
                           // to a test filter.
                           return test_name(info.param.name);
                         });

// Read at 100 with the default 25 ms, the Escape is due at 125. At 124 it is still held with 1 ms
// to go, and at exactly 125 it is a key, so the limit itself counts as expired.
TEST(KeyDecoderTiming, LoneEscapeWaitsOutItsDelay) {
  KeyDecoder decoder;
  decoder.feed("\x1B", 100);
  EXPECT_EQ(decoder.ms_until_expiry(100), 25);
  decoder.expire(124);
  EXPECT_FALSE(decoder.has_key());
  EXPECT_EQ(decoder.ms_until_expiry(124), 1);
  decoder.expire(125);
  EXPECT_EQ(drain(decoder), Keys{0x011B});
  EXPECT_EQ(decoder.ms_until_expiry(125), -1);
}

struct TimedCase {
  const char* name;
  int escape_delay_ms;
  std::uint64_t second_read_ms;  // "\x1B" is read at 0, "[A" at this time
  Keys keys;
};

class KeyDecoderSplitEscape : public ::testing::TestWithParam<TimedCase> {};

// The same three bytes are one Up or three separate keys, depending on whether the second read
// comes within the delay of the first.
TEST_P(KeyDecoderSplitEscape, RestOfSequenceInALaterRead) {
  KeyDecoder decoder(GetParam().escape_delay_ms);
  decoder.feed("\x1B", 0);
  // No expire comes between the reads, so feed itself has to settle an overdue Escape from the
  // time it is given. With a delay of 25 and a read at 30, the Escape comes out first, then '['
  // and 'A' as typed characters.
  decoder.feed("[A", GetParam().second_read_ms);
  decoder.expire(long_after);
  EXPECT_EQ(drain(decoder), GetParam().keys);
}

// The row with 60 ms lies past the default of 25 but within its own 100, so it passes only if the
// constructor's delay is used.
INSTANTIATE_TEST_SUITE_P(
    Delays, KeyDecoderSplitEscape,
    ::testing::Values(TimedCase{"within the delay", 25, 10, {0x4800}},
                      TimedCase{"after the delay", 25, 30, {0x011B, 0x1A5B, 0x1E41}},
                      TimedCase{"within a longer user delay", 100, 60, {0x4800}},
                      TimedCase{"no delay at all", 0, 1, {0x011B, 0x1A5B, 0x1E41}}),
    [](const ::testing::TestParamInfo<TimedCase>& info) { return test_name(info.param.name); });

TEST(KeyDecoderTiming, ALoneEscapeInAReadOfWholeKeysIsEscapeAtOnce) {
  KeyDecoder decoder(300);
  decoder.feed_whole_keys("\x1B", 100);
  EXPECT_EQ(drain(decoder), Keys{0x011B});
  // The next read starts afresh: its sequence is a key of its own.
  decoder.feed_whole_keys("\x1B[A", 101);
  // Nothing is drained since the previous read, so the keys of both reads are expected together
  // and in order.
  decoder.feed_whole_keys("\x1B\x1B", 102);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(drain(decoder), (Keys{0x4800, 0x011B, 0x011B}));
}

TEST(KeyDecoderTiming, UnfinishedSequenceTimesOutWithoutStrayCharacters) {
  KeyDecoder decoder;
  decoder.feed("\x1B[1;5", 0);
  // Drops the whole sequence at its limit. Were it still pending, the x at 26 would be taken as
  // its final byte; were its tail let through, '[', '1', ';' and '5' would appear before the x.
  decoder.expire(25);
  decoder.feed("x", 26);
  EXPECT_EQ(drain(decoder), Keys{0x2D78});
}

TEST(KeyDecoderTiming, NothingPendingNeedsNoWait) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.ms_until_expiry(0), -1);
  // A complete sequence leaves no delay running, even though its key has not been taken yet.
  decoder.feed("\x1B[A", 0);
  EXPECT_EQ(decoder.ms_until_expiry(0), -1);
}

struct DelaySetting {
  const char* setting;
  int delay_ms;
};

class EscapeDelaySetting : public ::testing::TestWithParam<DelaySetting> {};

TEST_P(EscapeDelaySetting, ReadFromEscdelay) {
  EXPECT_EQ(console::escape_delay_from(GetParam().setting), GetParam().delay_ms);
}

// Null, empty, negative and partly numeric settings fall back to 25, while 0 is a valid delay.
// 99999 is cut to 10000, but the much longer run of nines gives the default and not the cap.
INSTANTIATE_TEST_SUITE_P(Values, EscapeDelaySetting,
                         ::testing::Values(DelaySetting{nullptr, 25}, DelaySetting{"", 25},
                                           DelaySetting{"10", 10}, DelaySetting{"0", 0},
                                           DelaySetting{"250", 250}, DelaySetting{"abc", 25},
                                           DelaySetting{"-5", 25}, DelaySetting{"12ms", 25},
                                           DelaySetting{"99999", 10000},
                                           DelaySetting{"99999999999999", 25}));

}  // namespace

namespace {

// Fifteen keys wait at most; those typed into the full buffer are lost, later ones after
// a key was taken find room again, and an Escape settled by its delay counts as well.
TEST(KeyDecoderBuffer, HoldsFifteenKeysAndDropsWhatIsTypedIntoAFullOne) {
  KeyDecoder decoder;
  // Twenty letters, a to t: the first fifteen stay and p to t are lost, so a full buffer refuses
  // new keys and does not push out old ones.
  decoder.feed("abcdefghijklmnopqrst", 0);
  Keys expected;
  // Built with for_character so that this test depends on order and count, not on the scan codes
  // that the table above checks.
  for (char c : std::string("abcdefghijklmno")) expected.push_back(console::keys::for_character(c));
  EXPECT_EQ(drain(decoder), expected);

  decoder.feed("abcdefghijklmn", 0);  // fourteen
  // Still pending after this read, the Escape takes the last place only when expire settles it,
  // which must come before the z to fill the buffer.
  decoder.feed("\x1b", 1);
  decoder.expire(long_after);  // the Escape is the fifteenth
  decoder.feed("z", long_after);
  const Keys full = drain(decoder);
  // Stops the test on a wrong count, as back() on an empty vector is undefined.
  ASSERT_EQ(full.size(), console::key_buffer_size);
  EXPECT_EQ(full.back(), console::keys::escape);

  // Taking one key makes room for one.
  decoder.feed("abcdefghijklmno", long_after + 1);
  // Removes the a, leaving b to o: fourteen keys and one free place.
  decoder.take_key();
  // The 1 takes the free place and the 2 is lost, so o stands at index 13 and 1 at index 14.
  decoder.feed("12", long_after + 2);
  const Keys after = drain(decoder);
  ASSERT_EQ(after.size(), console::key_buffer_size);
  EXPECT_EQ(after[13], console::keys::for_character('o'));
  EXPECT_EQ(after[14], console::keys::for_character('1'));
}

}  // namespace
