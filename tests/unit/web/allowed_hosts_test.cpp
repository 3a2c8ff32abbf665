// The Host allow-list: the connection's own address and port, localhost, and the public
// names given for a reverse proxy; and what a --public-name may be.
#include "web/allowed_hosts.h"

#include <gtest/gtest.h>

namespace {

TEST(AllowedHosts, OwnAddressLocalhostAndPublicNames) {
  // The public names cover three forms. A name given without a port matches bare or with :443, one
  // given with a port needs exactly that port, so other.example:443 fails against 8443, and letter
  // case makes no difference. An IPv6 name keeps its brackets.
  const web::AllowedHosts hosts{8080, {"guide.example.org", "Other.Example:8443", "[2001:db8::1]"}};
  struct Case {
    const char* host;
    const char* local;  // the address the connection reached
    bool allowed;
  };
  for (const Case& c : {
           Case{"127.0.0.1:8080", "127.0.0.1", true},
           Case{"localhost:8080", "127.0.0.1", true},
           Case{"LocalHost:8080", "::1", true},
           Case{"[::1]:8080", "::1", true},
           Case{"192.168.1.5:8080", "192.168.1.5", true},  // a server on 0.0.0.0
           Case{"guide.example.org", "127.0.0.1", true},
           Case{"GUIDE.example.org:443", "127.0.0.1", true},
           Case{"other.example:8443", "127.0.0.1", true},
           Case{"[2001:db8::1]", "127.0.0.1", true},
           Case{"evil.example:8080", "127.0.0.1", false},  // a rebinding page's own name
           Case{"127.0.0.1:8081", "127.0.0.1", false},
           Case{"127.0.0.1", "127.0.0.1", false},  // port 80, not this one
           Case{"localhost", "127.0.0.1", false},
           Case{"10.0.0.1:8080", "127.0.0.1", false},
           Case{"other.example", "127.0.0.1", false},
           Case{"other.example:443", "127.0.0.1", false},
           Case{"xguide.example.org", "127.0.0.1", false},
           Case{"guide.example.org.evil.example", "127.0.0.1", false},
           Case{"guide.example.org:", "127.0.0.1", false},
           Case{"guide.example.org:x", "127.0.0.1", false},
           Case{"guide.example.org:99999", "127.0.0.1", false},
           Case{"[::1", "::1", false},
           Case{"[::1]x", "::1", false},
           Case{"", "127.0.0.1", false},
           Case{":8080", "127.0.0.1", false},
       }) {
    EXPECT_EQ(hosts.allows(c.host, c.local), c.allowed) << c.host << " on " << c.local;
  }
}

TEST(AllowedHosts, ThePortOfAPageOnPort80MayBeLeftOut) {
  // A Host field without a port means port 80 in plain HTTP, so the bare address refused on 8080
  // above is accepted here. With no public names, a foreign name still fails.
  const web::AllowedHosts hosts{80, {}};
  EXPECT_TRUE(hosts.allows("127.0.0.1", "127.0.0.1"));
  EXPECT_TRUE(hosts.allows("localhost", "127.0.0.1"));
  EXPECT_FALSE(hosts.allows("evil.example", "127.0.0.1"));
}

TEST(PublicName, AHostAsAHostFieldGivesIt) {
  for (const char* name : {"guide.example.org", "guide.example.org:8443", "localhost", "10.0.0.1",
                           "[2001:db8::1]", "[2001:db8::1]:443", "a-b.example"}) {
    EXPECT_TRUE(web::check_public_name(name).ok()) << name;
  }
  // A name is a host with an optional port: a scheme, a path, a space, a wildcard, an empty port
  // or one above 65535 is refused.
  for (const char* name : {"", "https://guide.example.org", "guide.example.org/", "a b",
                           "guide.example.org:", "guide.example.org:x", "[::1", ":443",
                           "guide.example.org:70000", "gu*de.example.org"}) {
    const auto status = web::check_public_name(name);
    ASSERT_FALSE(status.ok()) << name;
    // The message has to name the option, so that whoever starts the server knows which argument
    // to correct.
    EXPECT_NE(status.why().find("--public-name wants a host name"), std::string::npos);
  }
}

}  // namespace
