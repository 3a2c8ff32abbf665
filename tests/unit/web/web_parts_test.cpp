// The web layer's pure parts: the listening address, the Origin rule, the fixed asset
// table, the code page 437 decoding and the theme's colours.
#include <gtest/gtest.h>

#include <string>

#include "web/assets.h"
#include "web/http_connection.h"
#include "web/listen_address.h"
#include "web/theme.h"

namespace {

TEST(ListenAddress, ReadsPortAndAddress) {
  struct Case {
    const char* text;
    const char* host;
    unsigned short port;
  };
  for (const Case& c : {Case{"8080", "127.0.0.1", 8080}, Case{"0.0.0.0:80", "0.0.0.0", 80},
                        Case{"[::1]:8080", "::1", 8080}, Case{"127.0.0.1:0", "127.0.0.1", 0},
                        Case{"10.1.2.3:65535", "10.1.2.3", 65535}}) {
    const auto address = web::parse_listen_address(c.text);
    ASSERT_TRUE(address.ok()) << c.text << ": " << address.why();
    EXPECT_EQ(address->host, c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
  }
}

TEST(ListenAddress, RefusesWhatIsNoAddressAndPort) {
  for (const char* text : {"", "http", "65536", "-1", "80x", "localhost:80", "::1:80", "[::1]",
                           "[127.0.0.1]:80", "1.2.3:80", ":80", "[::1]:"}) {
    EXPECT_FALSE(web::parse_listen_address(text).ok()) << text;
  }
}

TEST(SameOrigin, OnlyThePagesOwnSchemeHostAndPort) {
  struct Case {
    const char* origin;
    const char* host;
    bool same;
  };
  for (const Case& c :
       {Case{"http://127.0.0.1:8080", "127.0.0.1:8080", true},
        Case{"https://guide.example.org", "guide.example.org", true},
        Case{"http://127.0.0.1:8081", "127.0.0.1:8080", false},
        Case{"http://evil.example", "127.0.0.1:8080", false},
        Case{"http://127.0.0.1:8080.evil.example", "127.0.0.1:8080", false},
        Case{"null", "127.0.0.1:8080", false}, Case{"", "127.0.0.1:8080", false},
        Case{"ws://127.0.0.1:8080", "127.0.0.1:8080", false}, Case{"http://", "", false}}) {
    EXPECT_EQ(web::same_origin(c.origin, c.host), c.same) << c.origin << " for " << c.host;
  }
}

TEST(Assets, OnlyTheFixedPathsAreServed) {
  for (const char* path : {"/", "/page.js", "/page.css", "/theme.js", "/xterm.js", "/xterm.css",
                           "/xterm-licence.txt", "/?reload=1"}) {
    const web::Asset* asset = web::find_asset(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_FALSE(asset->body.empty()) << path;
  }
  for (const char* path :
       {"", "/index.html", "/../page.js", "/%2e%2e/page.js", "//page.js", "/xterm/xterm.js",
        "/page.js/", "/PAGE.JS", "/etc/passwd", "/assets/index.html", "page.js"}) {
    EXPECT_EQ(web::find_asset(path), nullptr) << path;
  }
  // The page offers its rows to screen readers.
  EXPECT_NE(web::find_asset("/page.js")->body.find("screenReaderMode: true"),
            std::string_view::npos);
  EXPECT_EQ(web::busy_text(3), "All 3 nodes are busy, try again in a while.");
}

TEST(Theme, ThePalettesColoursInAnsiOrder) {
  EXPECT_EQ(web::css_colour(0x000000), "#000000");
  EXPECT_EQ(web::css_colour(0xAA5500), "#aa5500");
  EXPECT_EQ(web::css_colour(0x5555FF), "#5555ff");
  const std::string theme = web::theme_script();
  // ANSI red is VGA 4, ANSI blue VGA 1, ANSI yellow VGA 6 (brown), bright yellow VGA 14.
  for (const char* colour :
       {"  red: '#aa0000'", "  blue: '#0000aa'", "  yellow: '#aa5500'", "  brightYellow: '#ffff55'",
        "  background: '#000000'", "  foreground: '#aaaaaa'"}) {
    EXPECT_NE(theme.find(colour), std::string::npos) << colour;
  }
}

}  // namespace
