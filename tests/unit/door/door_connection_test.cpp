// The built program as a door on the connections it is started over with --stdio: a
// caller's own telnet socket, as behind inetd (the door speaks telnet and asks for
// character mode), and plain bytes over a local socket pair or a pair of pipes, as a
// front end of the same machine runs it. On each: Enter sent as CR NUL, CR LF or CR is
// one key, a telnet command inside a key's sequence leaves the key whole, and a 0xFF
// glyph reaches the caller as the byte it is. On a line the caller does not read, no
// frame queues behind the one on its way, and the latest screen goes once it is read;
// a caller who types on but reads nothing is ended all the same. And a browser tab's
// door, as the web server starts it, over its packets of keys.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/far_terminal.h"
#include "support/headless.h"

namespace {

// Long enough for any machine; only a door that never answers ever waits this long.
constexpr int longest_wait_ms = 20'000;

void must(bool done, const char* what) {
  if (!done) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// slow_tcp: telnet over TCP to a caller whose receive buffer is tiny, as a slow line's is.
// packets: a browser tab's link as the web server makes it: the keys as packets, one a
// message, the screen back as a stream.
enum class Link { tcp, slow_tcp, socket_pair, pipes, packets };

// The door's standard input and output, and the caller's ends of the same link.
struct Ends {
  int door_in, door_out, caller_in, caller_out;
};

Ends open_link(Link link) {
  if (link == Link::pipes) {
    int keys[2], screen[2];
    must(::pipe2(keys, O_CLOEXEC) == 0 && ::pipe2(screen, O_CLOEXEC) == 0, "pipe");
    return {keys[0], screen[1], screen[0], keys[1]};
  }
  if (link == Link::packets) {
    int keys[2], screen[2];
    must(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, keys) == 0 &&
             ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, screen) == 0,
         "socketpair");
    return {keys[0], screen[0], screen[1], keys[1]};
  }
  if (link == Link::socket_pair) {
    int pair[2];
    must(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0, "socketpair");
    return {pair[0], pair[0], pair[1], pair[1]};
  }
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  auto* name = reinterpret_cast<sockaddr*>(&address);
  must(::bind(listener, name, size) == 0 && ::listen(listener, 1) == 0 &&
           ::getsockname(listener, name, &size) == 0,
       "listen");
  const int caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int tiny = 2048;
  must(link != Link::slow_tcp ||
           ::setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &tiny, sizeof tiny) == 0,
       "SO_RCVBUF");
  must(::connect(caller, name, size) == 0, "connect");
  const int door = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  must(door >= 0, "accept");
  ::close(listener);
  return {door, door, caller, caller};
}

// What the caller's telnet makes of the door's bytes: the commands apart, IAC IAC the
// byte 0xFF.
struct TelnetReader {
  enum class State { data, command, option, subnegotiation, subnegotiation_command };
  State state = State::data;
  std::vector<std::string> commands;

  std::string data(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      switch (state) {
        case State::data:
          if (byte == 0xFF) {
            state = State::command;
          } else {
            out += c;
          }
          break;
        case State::command:
          state = State::data;
          if (byte == 0xFF) {
            out += c;
          } else if (byte == 0xFA) {
            state = State::subnegotiation;
          } else {
            commands.push_back(std::string("\xFF") + c);
            if (byte >= 0xFB) state = State::option;
          }
          break;
        case State::option:
          commands.back() += c;
          state = State::data;
          break;
        case State::subnegotiation:
          if (byte == 0xFF) state = State::subnegotiation_command;
          break;
        case State::subnegotiation_command:
          state = byte == 0xF0 ? State::data : State::subnegotiation;
          break;
      }
    }
    return out;
  }
};

// kestriad --stdio on one end of a link, the test the caller on the other.
class Door {
 public:
  Door(Link link, int node, const char* option = nullptr,
       console::render::GlyphEncoding glyphs = console::render::GlyphEncoding::cp437)
      : ends_(open_link(link)),
        telnet_(link == Link::tcp || link == Link::slow_tcp),
        caller_(glyphs) {
    pid_ = ::fork();
    must(pid_ >= 0, "fork");
    if (pid_ == 0) {
      ::dup2(ends_.door_in, STDIN_FILENO);
      ::dup2(ends_.door_out, STDOUT_FILENO);
      // The node folders in the test's own folder (the variable is only taken whole).
      ::setenv("XDG_STATE_HOME", std::filesystem::absolute("state").c_str(), 1);
      ::setenv("KESTRIAD", "/Q", 1);
      const std::string node_option = "--node=" + std::to_string(node);
      ::execl(KESTRIAD_PATH, "kestriad", "--stdio", node_option.c_str(), option, nullptr);
      ::_exit(127);
    }
    ::close(ends_.door_in);
    if (ends_.door_out != ends_.door_in) ::close(ends_.door_out);
  }
  ~Door() {
    hang_up();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  void type(const std::string& bytes) {
    must(
        ::write(ends_.caller_out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
        "write");
  }

  // Reads until the caller's screen shows the text (or, gone, no longer shows it).
  void read_until(const std::string& text, bool gone = false) {
    const bool failed_before = ::testing::Test::HasFatalFailure();
    while (caller_.shows(text) == gone) {
      ASSERT_TRUE(wait_for_bytes())
          << "the caller's screen " << (gone ? "kept" : "never showed") << " \"" << text << "\"";
      char bytes[4096];
      const ssize_t count = ::read(ends_.caller_in, bytes, sizeof bytes);
      ASSERT_GT(count, 0) << "the door went before showing \"" << text << "\"";
      const std::string chunk(bytes, static_cast<std::size_t>(count));
      raw_ += chunk;
      caller_.feed(telnet_ ? telnet_reader_.data(chunk) : chunk);
      if (!failed_before && ::testing::Test::HasFatalFailure()) return;
    }
  }

  bool wait_for_bytes() const {
    pollfd ready{ends_.caller_in, POLLIN, 0};
    return ::poll(&ready, 1, longest_wait_ms) == 1;
  }
  // The bytes sent to the caller that the caller has not read.
  int unread() const {
    int count = -1;
    must(::ioctl(ends_.caller_in, FIONREAD, &count) == 0, "FIONREAD");
    return count;
  }

  // Reads what the door sent until it closed the line.
  void read_to_end() {
    char bytes[4096];
    for (ssize_t count;
         wait_for_bytes() && (count = ::read(ends_.caller_in, bytes, sizeof bytes)) > 0;) {
      raw_.append(bytes, static_cast<std::size_t>(count));
    }
  }

  // Closes the caller's side, as a caller who hangs up; the door's end as it ended.
  int hang_up() {
    if (ends_.caller_in < 0) return -1;
    ::close(ends_.caller_in);
    if (ends_.caller_out != ends_.caller_in) ::close(ends_.caller_out);
    ends_.caller_in = ends_.caller_out = -1;
    return end_status();
  }

  // How the door ended (a wait status), or -1 when it has not ended after a long while;
  // the caller types the key every tenth of a second meanwhile, if one is given.
  int end_status(const std::string& typing = {}) {
    // A door that has just ended leaves no reader: a key typed then fails, harmlessly.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    const int status = wait_for_end(typing);
    ::sigaction(SIGPIPE, &before, nullptr);
    return status;
  }
  int wait_for_end(const std::string& typing) {
    int status = 0;
    for (int waited_ms = 0; waited_ms < longest_wait_ms; waited_ms += 10) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      if (!typing.empty() && waited_ms % 100 == 0) {
        [[maybe_unused]] const ssize_t sent =
            ::write(ends_.caller_out, typing.data(), typing.size());
      }
      ::poll(nullptr, 0, 10);
    }
    return -1;
  }

  // How often the door has gone to sleep in a wait so far (a wait woken and entered
  // again counts once more).
  long sleeps() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);) {
      if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    }
    return -1;
  }

  const std::string& raw() const { return raw_; }
  const testing_support::FarTerminal& caller() const { return caller_; }
  const std::vector<std::string>& telnet_commands() const { return telnet_reader_.commands; }

 private:
  Ends ends_;
  bool telnet_;
  pid_t pid_ = -1;
  std::string raw_;
  TelnetReader telnet_reader_;
  testing_support::FarTerminal caller_;
};

// The sample data, each board's name with a 0xFF in its second place.
class DoorConnection : public ::testing::Test {
 protected:
  DoorConnection() {
    testing_support::write_file("KESTRIAD.DAT",
                                testing_support::read_file(KESTRIAD_SAMPLE_DIR "/KESTRIAD.DAT"));
    std::string boards = testing_support::read_file(KESTRIAD_SAMPLE_DIR "/bbs.dat");
    constexpr std::size_t record_size = 174;
    for (std::size_t record = 0; record + record_size <= boards.size(); record += record_size) {
      boards[record + 1] = '\xFF';
    }
    testing_support::write_file("bbs.dat", boards);
  }
  testing_support::ScratchDirectory scratch;
};

struct LinkCase {
  const char* name;
  Link link;
};
const LinkCase every_link[] = {
    {"telnet over TCP", Link::tcp},
    {"a socket pair", Link::socket_pair},
    {"pipes", Link::pipes},
};

const std::string character_mode = "\xFF\xFB\x01\xFF\xFB\x03";  // WILL ECHO, WILL SGA
const std::string enter = std::string("\r\0", 2);

TEST_F(DoorConnection, TakesEachEnterOnceAndKeysWholeAndSends0xFFAsItIs) {
  int node = 1;
  for (const LinkCase& c : every_link) {
    SCOPED_TRACE(c.name);
    const bool telnet = c.link == Link::tcp;
    Door door(c.link, node++);
    door.read_until("Please distribute this program!");
    if (telnet) {
      EXPECT_EQ(door.raw().rfind(character_mode, 0), 0u) << "no request for character mode first";
    } else {
      EXPECT_EQ(door.raw().rfind("\x1b[", 0), 0u) << "something before the first frame";
    }
    door.type("x");
    door.read_until("Complete List");
    // The caller's telnet answers the door's request, here inside a key's sequence.
    const std::string down = telnet ? "\x1b[\xFF\xFD\x01"
                                      "B"
                                    : "\x1b[B";
    door.type(down + down + down + down + enter);
    door.read_until("BBS Searcher v1.91");
    // Three Enters, each a step of the speed: 2400, 9600, 14400.
    door.type(enter + "\r\n" + "\r" + down);
    door.read_until("Require your target BBS to have adult access.");
    EXPECT_TRUE(door.caller().shows("Minimum Baud    : 14400"));
    // Back up, four more to no preference, then up to FIND.
    const std::string up = "\x1b[A";
    door.type(up + enter + enter + enter + enter + up + up + enter);
    door.read_until("###  BBS Name");
    int shown = 0;
    for (const testing_support::FarCell& cell : door.caller().cells) shown += cell.glyph == 0xFF;
    EXPECT_GT(shown, 0) << "no board name's 0xFF reached the caller";
    if (telnet) {
      EXPECT_EQ(door.telnet_commands().size(), 2u) << "an undoubled 0xFF read as a command";
    } else {
      EXPECT_EQ(door.raw().find("\xFF\xFF"), std::string::npos) << "a 0xFF doubled";
    }
    const int status = door.hang_up();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << "status " << status;
  }
}

// A browser tab's door: every glyph in UTF-8, the cursor hidden, and each packet whole
// keys, so an Escape alone in one is Escape at once. A door that waited for the rest of
// a sequence would take it and the '[' of the next packet for the start of one and
// drop both, and the article would stay.
TEST_F(DoorConnection, ABrowserDoorDrawsInUtf8AndTakesEachPacketAsWholeKeys) {
  Door door(Link::packets, 1, "--browser", console::render::GlyphEncoding::utf8);
  door.read_until("Please distribute this program!");
  door.type("x");
  door.read_until("Complete List");
  EXPECT_TRUE(door.caller().shows("\u2590  Complete List")) << "the menu's frame in UTF-8";
  EXPECT_FALSE(door.caller().cursor_visible);
  door.type("\r");
  door.read_until("ESC - exit viewer");
  door.type("\x1b");
  door.type("[");
  door.read_until("ESC - exit viewer", true);
  door.read_until("Complete List");
  EXPECT_EQ(door.raw().find("\x1b[0m\x1b[H\x1b[2J"), 0u) << "the browser profile's first frame";
}

TEST_F(DoorConnection, QueuesNoFrameBehindTheOneTheCallerHasNotRead) {
  int node = 1;
  for (const LinkCase& c : every_link) {
    if (c.link == Link::tcp) continue;  // what a TCP peer has not read is not all in view
    SCOPED_TRACE(c.name);
    Door door(c.link, node++);
    ASSERT_TRUE(door.wait_for_bytes());
    // The intro animates all the while; a key comes, and its answer is drawn.
    ::poll(nullptr, 0, 300);
    const int waiting = door.unread();
    door.type("x");
    ::poll(nullptr, 0, 300);
    EXPECT_GT(waiting, 0);
    EXPECT_EQ(door.unread(), waiting) << "frames queued behind the unread one";
    // The latest screen goes once the line is free.
    door.read_until("Complete List");
  }
}

// A caller who takes nothing is ended at the idle limit all the same, and told so
// behind the screen that waited, with the door's usual status.
TEST_F(DoorConnection, EndsACallerWhoReadsNothingAtTheIdleLimit) {
  int node = 1;
  for (const LinkCase& c : every_link) {
    if (c.link == Link::tcp) continue;
    SCOPED_TRACE(c.name);
    Door door(c.link, node++, "--idle=0.05");
    const int status = door.end_status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    door.read_to_end();
    EXPECT_NE(door.raw().find("No key for a long while, so Kestriad closes now."),
              std::string::npos);
  }
}

// A caller who types on but takes nothing of what the door sends is ended all the same:
// the frames held back for the busy line are output that waits, and the keys of a
// caller whose line has not drained for the idle limit keep no one there. On TCP the
// caller's tiny receive buffer fills first.
TEST_F(DoorConnection, EndsACallerWhoTypesOnButReadsNothing) {
  const LinkCase links[] = {
      {"telnet over TCP to a tiny receive buffer", Link::slow_tcp},
      {"a socket pair", Link::socket_pair},
      {"pipes", Link::pipes},
  };
  int node = 1;
  for (const LinkCase& c : links) {
    SCOPED_TRACE(c.name);
    Door door(c.link, node++, "--idle=0.05");
    door.type("x");  // past the intro; the menu answers every arrow with a frame
    const int status = door.end_status("\x1b[B");
    ASSERT_NE(status, -1) << "a caller who reads nothing kept the door by typing";
    // gone as one who hung up, or told at the idle limit
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "status " << status;
  }
}

// A door waiting for the caller's key at the menu sleeps until it comes: it is not
// woken again and again to look.
TEST_F(DoorConnection, SleepsAtTheMenuUntilAKeyComes) {
  Door door(Link::socket_pair, 1);
  ASSERT_TRUE(door.wait_for_bytes());
  door.type("x");
  door.read_until("Complete List");
  ::poll(nullptr, 0, 300);  // for the last of the menu's drawing
  const long before = door.sleeps();
  ::poll(nullptr, 0, 1000);
  const long after = door.sleeps();
  ASSERT_GE(before, 0);
  EXPECT_LE(after - before, 2) << "woken " << after - before << " times at rest";
  // and the key that comes is answered.
  door.type("\r");
  door.read_until("UP/DOWN - move page");
}

}  // namespace
