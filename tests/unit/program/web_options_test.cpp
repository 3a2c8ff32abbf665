// The web server's options: --web [ADDR:]PORT, --nodes N and --public-name NAME, and
// what they cannot be given with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program/options.h"

namespace {

// The program's name goes in front as argv[0], so callers list only the options. The cast is there
// because the reader takes main's char** while the words here are const.
program::ShellOptions read_web(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "kestriad");
  return program::read_shell_options(static_cast<int>(arguments.size()),
                                     const_cast<char**>(arguments.data()));
}

TEST(WebOptions, AddressPortAndNodes) {
  struct Case {
    std::vector<const char*> arguments;
    std::string listen;
    int nodes;
  };
  // The address is kept as the text that was given, brackets and port included. Rows without
  // --nodes expect 8, and the empty row shows that this holds with no option at all.
  const Case cases[] = {
      {{"--web", "8080"}, "8080", 8},
      {{"--web=[::1]:8080", "--nodes", "3"}, "[::1]:8080", 3},
      {{"--nodes=1", "--web", "0.0.0.0:80", "-C", "data"}, "0.0.0.0:80", 1},
      {{"--idle", "2", "--web", "127.0.0.1:0"}, "127.0.0.1:0", 8},
      {{}, "", 8},
  };
  for (const Case& c : cases) {
    const program::ShellOptions options = read_web(c.arguments);
    // A failed reading ends the test here, since the fields compared below would then mean little.
    ASSERT_TRUE(options.outcome.ok()) << c.listen << ": " << options.outcome.why();
    EXPECT_EQ(options.web.listen, c.listen);
    // An empty listen text is what stands for no web server, so wanted() must agree with it in
    // both directions.
    EXPECT_EQ(options.web.wanted(), !c.listen.empty()) << c.listen;
    EXPECT_EQ(options.web.nodes, c.nodes) << c.listen;
  }
}

TEST(WebOptions, PublicNamesGatherInTheOrderGiven) {
  // Both spellings, a separate word and a value after "=", add to the same list, and neither
  // replaces the name before it.
  const program::ShellOptions options = read_web(
      {"--public-name", "guide.example.org", "--web", "8080", "--public-name=[2001:db8::1]:443"});
  ASSERT_TRUE(options.outcome.ok()) << options.outcome.why();
  EXPECT_EQ(options.web.public_names,
            (std::vector<std::string>{"guide.example.org", "[2001:db8::1]:443"}));
}

TEST(WebOptions, RefusalsSayWhy) {
  struct Case {
    std::vector<const char*> arguments;
    const char* why;  // a part of the message
  };
  // The last two rows put the conflicting door option after and before --web, so the refusal must
  // not depend on their order.
  const Case cases[] = {
      {{"--web", "http"}, "--web wants a port from 0 to 65535, not 'http'"},
      {{"--web=localhost:80"}, "--web wants an IP address"},
      {{"--web"}, "option '--web' needs [ADDR:]PORT"},
      {{"--nodes", "0"}, "--nodes wants a number from 1 to 1000, not '0'"},
      {{"--web", "80", "--public-name", "https://guide.example.org"},
       "--public-name wants a host name such as guide.example.org"},
      {{"--web", "80", "--stdio"}, "--web starts a door for each tab itself"},
      {{"--door", "door32.sys", "--web", "80"}, "--web starts a door for each tab itself"},
  };
  for (const Case& c : cases) {
    const program::ShellOptions options = read_web(c.arguments);
    EXPECT_NE(options.outcome.why().find(c.why), std::string::npos)
        << c.why << " <> " << options.outcome.why();
  }
}

// What the web server starts each tab's door with reads back as that door's options.
TEST(WebOptions, TheDoorArgumentsOfATabReadBackAsABrowserDoor) {
  const std::vector<std::string> arguments = program::browser_door_arguments(7, 2.5);
  std::vector<const char*> words;
  // The words point into the strings of arguments, which therefore must stay alive and unchanged
  // while the words and the options read from them are in use.
  for (const std::string& argument : arguments) words.push_back(argument.c_str());
  const program::ShellOptions options = read_web(words);
  ASSERT_TRUE(options.outcome.ok()) << options.outcome.why();
  EXPECT_TRUE(options.door.stdio);
  EXPECT_TRUE(options.door.browser);
  EXPECT_EQ(options.door.node, 7);
  // Exact comparison works because 2.5 has an exact binary form, so the trip through text must
  // give back the same value.
  EXPECT_EQ(options.door.idle_minutes, 2.5);
  // Nothing is left for the switch scan, so every generated argument was taken as an option or its
  // value.
  EXPECT_TRUE(options.switch_arguments.empty());
  EXPECT_NE(read_web({"--browser"}).outcome.why().find("--browser is for a --stdio door"),
            std::string::npos);
}

}  // namespace
