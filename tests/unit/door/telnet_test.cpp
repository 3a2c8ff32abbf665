// Telnet on a caller's socket: commands and subnegotiations never reach the keys; on a
// plain connection every byte is a key byte; Enter comes as one CR however the other
// side sends it; and each case holds when the bytes come split at every byte.
#include "door/telnet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds each row of one table to door::TelnetFilter twice, once in a single take call and once a
// byte at a time through a second filter, and wants the same keys both ways. The second pass holds
// only if the filter keeps its place between calls, in the middle of a command or between a CR and
// the byte after it. A row whose last value is false runs the filter as a plain connection. The
// outgoing side, telnet_escaped, is checked on its own.
struct Case {
  const char* name;
  std::string in;
  std::string keys;
  bool telnet = true;
};

const std::string iac = "\xFF";

// The form std::string(text, count) keeps a NUL that a bare literal would end at: a, CR, NUL, b is
// 4 bytes. In "command between CR and LF" the CR must be remembered across the command, so that
// the LF adds no second Enter.
const Case cases[] = {
    {"plain text passes", "abc", "abc"},
    {"option commands stripped",
     iac + "\xFB\x01" + "a" + iac + "\xFD\x03" + iac + "\xFC\x18" + iac + "\xFE\x1F" + "b", "ab"},
    {"two-byte commands stripped", iac + "\xF1" + "x" + iac + "\xF9" + iac + "\xF6" + "y", "xy"},
    {"subnegotiation stripped", "a" + iac + "\xFA\x18\x00VT100" + iac + "\xF0" + "b", "ab"},
    {"IAC IAC inside a subnegotiation stays inside",
     "a" + iac + "\xFA\x1F" + iac + iac + "\x50" + iac + "\xF0" + "b", "ab"},
    {"IAC IAC is one 0xFF byte", "a" + iac + iac + "b",
     "a\xFF"
     "b"},
    {"CR LF is one Enter", "a\r\nb", "a\rb"},
    {"CR NUL is one Enter", std::string("a\r\0b", 4), "a\rb"},
    {"lone CR is Enter", "a\rb", "a\rb"},
    {"two Enters as CR LF", "\r\n\r\n", "\r\r"},
    {"LF alone passes", "a\nb", "a\nb"},
    {"lone NUL is a no-op", std::string("a\0b\0\0", 5), "ab"},
    {"CR NUL NUL is one Enter", std::string("\r\0\0a", 4), "\ra"},
    {"command between CR and LF", "\r" + iac + "\xF1" + "\n", "\r"},
    {"escape sequence untouched", "\x1B[A\x1BOP", "\x1B[A\x1BOP"},
    {"command inside an escape sequence", "\x1B[" + iac + "\xFD\x01" + "B", "\x1B[B"},
    {"plain: CR LF is one Enter", "a\r\nb", "a\rb", false},
    {"plain: CR NUL is one Enter", std::string("a\r\0b", 4), "a\rb", false},
    {"plain: lone CR and LF pass", "\r\ra\nb", "\r\ra\nb", false},
    {"plain: lone NUL passes", std::string("a\0b", 3), std::string("a\0b", 3), false},
    {"plain: 0xFF bytes are data", iac + "\xF1" + iac + iac + "\xFB\x01",
     iac + "\xF1" + iac + iac + "\xFB\x01", false},
};

TEST(TelnetFilter, StripsTheProtocolFromTheKeys) {
  for (const Case& c : cases) {
    door::TelnetFilter whole(c.telnet);
    EXPECT_EQ(whole.take(c.in), c.keys) << c.name;
    door::TelnetFilter split(c.telnet);
    std::string keys;
    for (char byte : c.in) keys += split.take(std::string(1, byte));
    EXPECT_EQ(keys, c.keys) << c.name << " (one byte a read)";
  }
}

TEST(TelnetOutput, DoublesEach0xFFAndNothingElse) {
  EXPECT_EQ(door::telnet_escaped("a\xFF"
                                 "b\xFF\xFF"),
            "a\xFF\xFF"
            "b\xFF\xFF\xFF\xFF");
  // Bytes 0 to 254, stopping one short of 0xFF; CR, LF and NUL are among them and must go out
  // unchanged too.
  const std::string all_others = [] {
    std::string bytes;
    for (int b = 0; b < 255; ++b) bytes += static_cast<char>(b);
    return bytes;
  }();
  EXPECT_EQ(door::telnet_escaped(all_others), all_others);
}

}  // namespace
