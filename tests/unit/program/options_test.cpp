// The reading of the shell user's options: what each form gives, what is left for the
// switch scan, and the arguments that cannot be followed.
#include "program/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input/key_decoder.h"
#include "door/door_backend.h"
#include "web/listen_address.h"

namespace {

program::ShellOptions read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "kestriad");
  return program::read_shell_options(static_cast<int>(arguments.size()),
                                     const_cast<char**>(arguments.data()));
}

std::vector<std::string> switches_of(const program::ShellOptions& options) {
  return {options.switch_arguments.begin(), options.switch_arguments.end()};
}

TEST(ShellOptions, EachFormGivesItsOptionAndLeavesTheRestForTheSwitches) {
  struct Case {
    std::vector<const char*> arguments;
    std::vector<std::string> directories;
    std::vector<std::string> switches;
    bool help, version, sample;
  };
  const Case cases[] = {
      {{"-C", "lists", "/S"}, {"lists"}, {"/S"}, false, false, false},
      {{"-Clists"}, {"lists"}, {}, false, false, false},
      {{"--directory=lists", "--directory", "more"}, {"lists", "more"}, {}, false, false, false},
      // A value is never a switch, even when it looks like one.
      {{"-C", "/S", "/q"}, {"/S"}, {"/q"}, false, false, false},
      {{"--directory=/?"}, {"/?"}, {}, false, false, false},
      // Unknown words, near misses and an option written with a value it does not take
      // are ordinary arguments, which the switch scan ignores.
      {{"--word", "--help=yes", "-c", "x", "--directoryx=a", "-", "-hV", "-v"},
       {},
       {"--word", "--help=yes", "-c", "x", "--directoryx=a", "-", "-hV", "-v"},
       false,
       false,
       false},
      {{"/?", "--help", "--version"}, {}, {"/?"}, true, true, false},
      {{"-h"}, {}, {}, true, false, false},
      {{"-V"}, {}, {}, false, true, false},
      {{"--sample"}, {}, {}, false, false, true},
      // A beginning of a long option that no other option shares is that option.
      {{"--hel", "--vers", "--dir=a", "--direc", "b"}, {"a", "b"}, {}, true, true, false},
      {{"--sa", "/s"}, {}, {"/s"}, false, false, true},
      // "--" ends the options: what follows goes to the switch scan as it stands, a
      // second "--" too; a value that reads "--" is still a value.
      {{"-C", "a", "--", "--help", "-C", "b", "/S", "--"},
       {"a"},
       {"--help", "-C", "b", "/S", "--"},
       false,
       false,
       false},
      {{"--directory", "--", "--version"}, {"--"}, {}, false, true, false},
  };
  for (const Case& c : cases) {
    const program::ShellOptions options = read(c.arguments);
    const std::string name = c.arguments.empty() ? "" : c.arguments[0];
    EXPECT_TRUE(options.outcome.ok()) << name << ": " << options.outcome.why();
    EXPECT_EQ(options.directories, c.directories) << name;
    EXPECT_EQ(switches_of(options), c.switches) << name;
    EXPECT_EQ(options.help, c.help) << name;
    EXPECT_EQ(options.version, c.version) << name;
    EXPECT_EQ(options.sample, c.sample) << name;
  }
}

TEST(ShellOptions, ArgumentsThatCannotBeFollowedSayWhy) {
  EXPECT_EQ(read({"/S", "-C"}).outcome.why(), "option '-C' needs DIR");
  EXPECT_EQ(read({"--directory"}).outcome.why(), "option '--directory' needs DIR");
  EXPECT_EQ(read({"--node", "0"}).outcome.why(), "--node wants a number from 1 to 99999, not '0'");
  EXPECT_EQ(read({"--idle=x"}).outcome.why(), "--idle wants a number from 0 to 1440, not 'x'");
  EXPECT_EQ(read({"--door="}).outcome.why(), "--door needs PATH");
  EXPECT_NE(read({"--sample", "-C", "x"}).outcome.why().find("--sample and -C"), std::string::npos);
  EXPECT_EQ(read({"/S", "--d=x"}).outcome.why(),
            "option '--d' is ambiguous; possibilities: '--directory' '--door'");
  EXPECT_EQ(read({"--no", "3"}).outcome.why(),
            "option '--no' is ambiguous; possibilities: '--node' '--nodes'");
  // The whole name is never ambiguous, and after "--" nothing is an option.
  EXPECT_EQ(read({"--node", "3"}).door.node, 3);
  EXPECT_TRUE(read({"--", "--d"}).outcome.ok());
}

// Each default that --help states is the value the options start with.
TEST(ShellOptions, UsageStatesTheDefaultsTheOptionsStartWith) {
  const program::ShellOptions none = read({});
  const std::string text = program::usage_text();
  for (const std::string& stated :
       {"door (" + std::to_string(none.door.node) + " unless given)",
        "key (" + std::to_string(static_cast<int>(none.door.idle_minutes)) + " unless",
        "at once (" + std::to_string(none.web.nodes) + " unless given)",
        "(" + web::ListenAddress{}.host + " unless given)",
        "(" + std::to_string(console::default_escape_delay_ms) + " unless set, " +
            std::to_string(door::door_escape_delay_ms) + " in a door)"}) {
    EXPECT_NE(text.find(stated), std::string::npos) << stated;
  }
}

TEST(ShellOptions, UsageNamesEveryOptionSwitchSettingAndFileInLinesThatFit) {
  const std::string text = program::usage_text();
  for (const char* word : {"-C, --directory=DIR", "--sample", "-h, --help", "-V, --version", "/?",
                           "/Q", "/S", "KESTRIAD_PRINTER", "KESTRIAD_COLOURS", "ESCDELAY",
                           "KESTRIAD.DAT", "bbs.dat", "results.txt", "debug.dat", "temp.002"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << text.substr(start, end - start);
  }
  EXPECT_EQ(program::version_text(), "kestriad " KESTRIAD_VERSION "\n");
}

}  // namespace
