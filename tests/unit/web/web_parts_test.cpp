// The web layer's pure parts: the listening address, the Origin rule, the fixed asset
// table and the form of each answer, and the theme's colours.
#include <gtest/gtest.h>

#include <string>

#include "web/asset_reply.h"
#include "web/assets.h"
#include "web/http_answer.h"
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
    // This must stop the test on failure, since the next lines read through the result.
    ASSERT_TRUE(address.ok()) << c.text << ": " << address.why();
    EXPECT_EQ(address->host, c.host) << c.text;
    EXPECT_EQ(address->port, c.port) << c.text;
  }
}

TEST(ListenAddress, RefusesWhatIsNoAddressAndPort) {
  // Only literal addresses count, so localhost:80 is refused. An IPv6 address needs its brackets,
  // because in ::1:80 the port can't be told from the address, and an IPv4 address may not have
  // them. 65536 is one past the last port.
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
  // A query after the path doesn't stop the match: /?reload=1 finds an asset just as / does.
  for (const char* path : {"/", "/page.js", "/page.css", "/theme.js", "/xterm.js", "/xterm.css",
                           "/xterm-licence.txt", "/?reload=1"}) {
    const web::Asset* asset = web::find_asset(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_FALSE(asset->body.empty()) << path;
  }
  // Lookup takes the path as it stands, with no decoding, case folding or tidying of slashes, so
  // each of these near misses gives null.
  for (const char* path :
       {"", "/index.html", "/../page.js", "/%2e%2e/page.js", "//page.js", "/xterm/xterm.js",
        "/page.js/", "/PAGE.JS", "/etc/passwd", "/assets/index.html", "page.js"}) {
    EXPECT_EQ(web::find_asset(path), nullptr) << path;
  }
  // The page offers its rows to screen readers.
  EXPECT_NE(web::find_asset("/page.js")->body.find("screenReaderMode: true"),
            std::string_view::npos);
  EXPECT_EQ(web::busy_text(3), "All 3 nodes are busy, try again in a while.");
  EXPECT_EQ(web::busy_text(1), "The one node is busy, try again in a while.");
}

TEST(Assets, EachHasItsCompressedFormAndATagOfItsBytes) {
  for (const char* path : {"/", "/page.js", "/spoken.js", "/page.css", "/xterm.js", "/xterm.css",
                           "/favicon.svg", "/favicon.ico"}) {
    const web::Asset* asset = web::find_asset(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_FALSE(asset->gzip_body.empty()) << path;
    EXPECT_LT(asset->gzip_body.size(), asset->body.size()) << path;
    // gzip's magic bytes: the form was made by the build, not left out.
    EXPECT_EQ(asset->gzip_body.substr(0, 2), "\x1f\x8b") << path;
    EXPECT_EQ(asset->etag.size(), 18u) << path;
  }
  // Different bytes give different tags, while the two favicon paths share one.
  EXPECT_NE(web::find_asset("/page.js")->etag, web::find_asset("/page.css")->etag);
  EXPECT_EQ(web::find_asset("/favicon.ico")->etag, web::find_asset("/favicon.svg")->etag);
  // The colour theme is made at start and small: it goes as it is.
  EXPECT_TRUE(web::find_asset("/theme.js")->gzip_body.empty());
}

TEST(AssetReply, GzipOnlyWhereTheBrowserTakesIt) {
  struct Case {
    const char* accept_encoding;
    bool gzip;
  };
  // Codings are compared as whole names without regard to case, so GZIP counts and x-gzip doesn't.
  // A weight of zero, written 0 or 0.0, is a refusal, and an empty field gets the plain form.
  for (const Case& c :
       {Case{"gzip, deflate, br", true}, Case{"br;q=1.0, GZIP;q=0.5", true}, Case{"*", true},
        Case{" gzip ", true}, Case{"", false}, Case{"identity", false}, Case{"gzip;q=0", false},
        Case{"gzip;q=0.0", false}, Case{"x-gzip", false}, Case{"deflate, br", false}}) {
    EXPECT_EQ(web::accepts_gzip(c.accept_encoding), c.gzip) << c.accept_encoding;
  }
}

TEST(AssetReply, NotModifiedOnlyForTheTagOfTheFormSent) {
  const web::Asset& page = *web::find_asset("/page.js");
  // The empty last argument stands for a request without a tag, so both replies carry a body, and
  // their tags feed the table below.
  const web::AssetReply gzip = web::reply_for(page, "gzip", "");
  const web::AssetReply plain = web::reply_for(page, "", "");
  EXPECT_TRUE(gzip.gzip);
  EXPECT_EQ(gzip.body, page.gzip_body);
  EXPECT_FALSE(plain.gzip);
  EXPECT_EQ(plain.body, page.body);
  // Each form needs its own tag, or a browser holding one form could be told that the other is
  // unchanged.
  EXPECT_NE(gzip.etag, plain.etag);
  EXPECT_FALSE(gzip.not_modified);
  struct Case {
    std::string accept_encoding, if_none_match;
    bool not_modified;
  };
  // The tag may come with the weak prefix W/, inside a list, or as * for whatever is held. The tag
  // of the other form doesn't match, even though it belongs to the same asset.
  for (const Case& c :
       {Case{"gzip", gzip.etag, true}, Case{"", plain.etag, true},
        Case{"gzip", "W/" + gzip.etag, true}, Case{"gzip", "\"other\", " + gzip.etag, true},
        Case{"gzip", "*", true}, Case{"gzip", plain.etag, false}, Case{"", gzip.etag, false},
        Case{"gzip", "\"other\"", false}}) {
    EXPECT_EQ(web::reply_for(page, c.accept_encoding, c.if_none_match).not_modified, c.not_modified)
        << c.accept_encoding << " / " << c.if_none_match;
  }
}

TEST(Theme, ThePalettesColoursInAnsiOrder) {
  // Colours are written as six lower-case hex digits with leading zeros kept: 0 gives #000000, not
  // #0.
  EXPECT_EQ(web::css_colour(0x000000), "#000000");
  EXPECT_EQ(web::css_colour(0xAA5500), "#aa5500");
  EXPECT_EQ(web::css_colour(0x5555FF), "#5555ff");
  const std::string theme = web::theme_script();
  // ANSI red is VGA 4, ANSI blue VGA 1, ANSI yellow VGA 6 (brown), bright yellow VGA 14.
  for (const char* colour :
       {"  red: '#aa0000'", "  blue: '#0000aa'", "  yellow: '#aa5500'", "  brightYellow: '#ffff55'",
        "  background: '#000000'", "  foreground: '#aaaaaa'"}) {
    // The search includes the indent and quotes, so a change to the script's layout fails here
    // even when the colours are right.
    EXPECT_NE(theme.find(colour), std::string::npos) << colour;
  }
}

}  // namespace
