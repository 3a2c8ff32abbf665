// DOOR32.SYS as BBSes write it, and each way one can be wrong: every malformed file is
// refused with a line that names what is wrong, and nothing of it is used; so is a
// handle that is not the kind of connection its type names.
#include "door/drop_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/headless.h"

namespace {

using door::ConnectionType;
using door::DropFile;
using testing_support::ScratchDirectory;
using testing_support::write_file;

// A socket for the handle line of a telnet connection, and a descriptor known to be
// closed.
struct Handles {
  // Declared before open_fd because members are initialised in declaration order: open_fd's
  // initialiser makes the pair and writes it here. The other way round, the -1 values would
  // overwrite the two descriptors just made.
  int sockets[2] = {-1, -1};
  // The comma operator runs socketpair first and then yields the first socket, so open_fd is a
  // second name for sockets[0] and not a descriptor of its own.
  int open_fd = (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), sockets[0]);
  // A number that was valid a moment ago and is free again. The system hands out the lowest free
  // number, so a test that counts on this one being closed must not open something and keep it
  // open before the drop file is read.
  int closed_fd = [] {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
  }();
  // Only the pair is closed. open_fd is one of the two, and closed_fd may by now be the number of
  // some other descriptor.
  ~Handles() {
    ::close(sockets[0]);
    ::close(sockets[1]);
  }
};

// The end goes after each line, the last one too, so eleven entries give eleven terminated lines
// and an empty vector gives an empty file.
std::string lines(const std::vector<std::string>& each, const char* end = "\r\n") {
  std::string text;
  for (const auto& line : each) text += line + end;
  return text;
}

std::vector<std::string> good_lines(int handle) {
  return {"2",        std::to_string(handle),
          "115200",   "Mystic 1.12",
          "42",       "Ada Lovelace",
          "countess", "30",
          "57",       "1",
          "3"};
}

// Lines count from 1, as in the refusal messages, so line must be between 1 and the number of
// entries; 0 would index far outside the vector. The vector is taken by value, which leaves the
// caller's good lines as they were for the next case.
std::vector<std::string> with_line(std::vector<std::string> each, std::size_t line,
                                   std::string value) {
  each[line - 1] = std::move(value);
  return each;
}

TEST(DropFile, ReadsEveryFieldTheDoorUses) {
  ScratchDirectory scratch;
  Handles handles;
  write_file("door32.sys", lines(good_lines(handles.open_fd)));
  const auto result = door::read_drop_file("door32.sys");
  // The text after the assertion is evaluated only when it fails, so why() is asked only of a
  // refusal.
  ASSERT_TRUE(result) << result.why();
  const DropFile& drop = *result;
  EXPECT_EQ(drop.connection, ConnectionType::telnet);
  EXPECT_EQ(drop.handle, handles.open_fd);
  EXPECT_EQ(drop.real_name, "Ada Lovelace");
  EXPECT_EQ(drop.alias, "countess");
  EXPECT_EQ(drop.minutes_left, 57);
  EXPECT_EQ(drop.emulation, 1);
  EXPECT_EQ(drop.node, 3);
}

TEST(DropFile, TakesLineFeedsBlanksExtraLinesAndACtrlZEnd) {
  ScratchDirectory scratch;
  Handles handles;
  auto each = good_lines(handles.open_fd);
  each[8] = " 57 \t";
  each.push_back("a twelfth line some BBS adds");
  // The 0x01 behind the Ctrl-Z is a control byte like those in the "binary bytes" case below, so
  // this file is taken only if reading stops at the 0x1A.
  write_file("door32.sys", lines(each, "\n") + "\x1A garbage\x01");
  const auto result = door::read_drop_file("door32.sys");
  ASSERT_TRUE(result) << result.why();
  EXPECT_EQ(result->minutes_left, 57);
}

TEST(DropFile, LocalConnectionNeedsNoOpenHandle) {
  ScratchDirectory scratch;
  Handles handles;
  write_file("door32.sys", lines(with_line(good_lines(handles.closed_fd), 1, "0")));
  const auto result = door::read_drop_file("door32.sys");
  ASSERT_TRUE(result) << result.why();
  EXPECT_EQ(result->connection, ConnectionType::local);
}

TEST(DropFile, FindsTheFileInAFolderOrUnderTheOtherLetterCase) {
  ScratchDirectory scratch;
  Handles handles;
  ASSERT_EQ(::mkdir("node", 0700), 0);
  write_file("node/DOOR32.SYS", lines(good_lines(handles.open_fd)));
  // The first two name the folder, the last two a file whose letter case differs from the
  // DOOR32.SYS on disk.
  for (const char* given : {"node", "node/", "node/door32.sys", "node/Door32.Sys"}) {
    const auto result = door::read_drop_file(given);
    ASSERT_TRUE(result) << given << ": " << result.why();
    EXPECT_EQ(result->node, 3) << given;
  }
}

// bytes is a std::string so that a case can hold NUL bytes; message_part may stand anywhere in the
// refusal.
struct Malformed {
  const char* name;
  std::string bytes;
  const char* message_part;
};

TEST(DropFile, RefusesEachMalformedFileWithALineSayingWhy) {
  ScratchDirectory scratch;
  Handles handles;
  const auto good = good_lines(handles.open_fd);
  auto ten = good;
  // Drops the node line altogether, unlike "node missing" below, which keeps eleven lines with the
  // last one empty.
  ten.pop_back();
  // Apart from the whole-file cases, each entry spoils a single line, so the message can only be
  // about that one. The huge node has twenty digits, more than 64 bits hold. The binary case gives
  // its length because a plain literal would end at the first NUL; the 7 counts the literal's own
  // closing NUL as well.
  const Malformed cases[] = {
      {"ten lines", lines(ten), "has 10 lines; a DOOR32.SYS drop file has 11"},
      {"empty file", "", "has 0 lines"},
      {"type out of range", lines(with_line(good, 1, "3")), "line 1 (the connection type)"},
      {"type not a number", lines(with_line(good, 1, "telnet")), "line 1 (the connection type)"},
      {"empty handle", lines(with_line(good, 2, "")), "line 2 (the connection handle)"},
      {"negative handle", lines(with_line(good, 2, "-1")), "line 2 (the connection handle)"},
      {"handle with trailing junk", lines(with_line(good, 2, "5x")),
       "line 2 (the connection handle)"},
      {"closed handle", lines(with_line(good, 2, std::to_string(handles.closed_fd))),
       "which is no open connection"},
      {"minutes not a number", lines(with_line(good, 9, "lots")), "line 9 (the minutes left)"},
      {"negative minutes", lines(with_line(good, 9, "-5")), "line 9 (the minutes left)"},
      {"emulation out of range", lines(with_line(good, 10, "7")), "line 10 (the emulation)"},
      {"node missing", lines(with_line(good, 11, "")), "line 11 (the node number)"},
      {"node huge", lines(with_line(good, 11, "99999999999999999999")),
       "line 11 (the node number)"},
      {"binary bytes", std::string("2\r\n\0\x01\x02", 7) + lines(good), "not a text file"},
      {"too big", std::string(20000, '1') + "\r\n", "too big"},
  };
  for (const Malformed& c : cases) {
    write_file("door32.sys", c.bytes);
    const auto result = door::read_drop_file("door32.sys");
    ASSERT_FALSE(result) << c.name;
    const std::string& message = result.why();
    EXPECT_NE(message.find(c.message_part), std::string::npos) << c.name << ": " << message;
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message begins with the path as it was given.
    EXPECT_EQ(message.rfind("door32.sys: ", 0), 0u) << c.name << ": " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << c.name;
  }
}

// A refusal quotes the line it refuses, but at most 80 bytes of it, and each byte that
// could drive the sysop's terminal (or is no ASCII) as an escape.
TEST(DropFile, QuotesAShortPartOfABadLineWithOddBytesEscaped) {
  ScratchDirectory scratch;
  Handles handles;
  const std::string x79(79, 'x');
  // The limit counts bytes of the line, not characters of the quote: 79 x and two 0xFF are 81
  // bytes, so the quote holds the x's and one \xFF, then the dots and the full length. Exactly 80
  // bytes get no dots. The "5\x9B" literal is split because the hex escape would otherwise swallow
  // the 2. A backslash is doubled so that it can't be taken for the start of an escape.
  const std::pair<std::string, std::string> cases[] = {
      {"lots", "\"lots\", not"},
      {std::string(15000, '1'), "\"" + std::string(80, '1') + "\"... (15000 bytes), not"},
      {std::string(80, 'x'), "\"" + std::string(80, 'x') + "\", not"},
      {x79 + "\xFF\xFF", "\"" + x79 + "\\xFF\"... (81 bytes), not"},
      {"5\x9B"
       "2J",
       "\"5\\x9B2J\", not"},
      {"\xC3\xA9t\xC3\xA9", "\"\\xC3\\xA9t\\xC3\\xA9\", not"},
      {"1\t2\r3\x7F", "\"1\\x092\\x0D3\\x7F\", not"},
      {"a\\b", "\"a\\\\b\", not"},
  };
  for (const auto& [line, quote] : cases) {
    write_file("door32.sys", lines(with_line(good_lines(handles.open_fd), 9, line)));
    const auto result = door::read_drop_file("door32.sys");
    ASSERT_FALSE(result) << quote;
    // The ", not" that ends each expected quote pins down where the quoting stops; without it a
    // longer quote could pass.
    EXPECT_NE(result.why().find("line 9 (the minutes left) is " + quote), std::string::npos)
        << result.why();
  }
}

TEST(DropFile, RefusesWhatIsNoRegularFile) {
  ScratchDirectory scratch;
  ASSERT_EQ(::mkdir("a folder", 0700), 0);
  ASSERT_EQ(::mkfifo("a pipe", 0600), 0);
  const std::pair<const char*, const char*> cases[] = {
      {"missing", "no such drop file"},
      {"a folder", "no such drop file"},  // it holds no door32.sys
      {"a pipe", "not a regular file"},   // opening it would wait for a writer forever
  };
  for (const auto& [path, part] : cases) {
    const auto result = door::read_drop_file(path);
    ASSERT_FALSE(result) << path;
    EXPECT_NE(result.why().find(part), std::string::npos) << path;
  }
}

// Open descriptors of each kind: a telnet handle must be a socket, a serial one a
// terminal; anything else is refused with a line naming what the handle is.
TEST(DropFile, TakesAHandleOnlyOfTheKindItsTypeNames) {
  ScratchDirectory scratch;
  Handles handles;
  write_file("a file", "");
  const int file = ::open("a file", O_RDWR | O_CLOEXEC);
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  int master = -1, terminal = -1;
  // Gives both ends of a pseudo-terminal. The cases use the terminal end as the serial line, and
  // the master stays open until the last of them is done.
  ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  struct Case {
    const char* type;
    int handle;
    const char* refusal;  // nullptr: taken
  };
  const Case cases[] = {
      {"2", handles.open_fd, nullptr},
      {"1", terminal, nullptr},
      {"2", file, "which is a regular file, not the caller's telnet socket"},
      {"2", null, "which is a device that is no terminal, not the caller's telnet socket"},
      {"2", pipe_ends[1], "which is a pipe, not the caller's telnet socket"},
      {"2", terminal, "which is a terminal, not the caller's telnet socket"},
      {"1", handles.open_fd, "which is a socket, not the caller's serial line"},
      {"1", file, "which is a regular file, not the caller's serial line"},
      {"1", null, "which is a device that is no terminal, not the caller's serial line"},
  };
  for (const Case& c : cases) {
    write_file("door32.sys", lines(with_line(good_lines(c.handle), 1, c.type)));
    const auto result = door::read_drop_file("door32.sys");
    const std::string name = std::string("type ") + c.type + ", handle " + std::to_string(c.handle);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(result) << name << ": " << result.why();
      EXPECT_EQ(result->handle, c.handle) << name;
      continue;
    }
    ASSERT_FALSE(result) << name;
    EXPECT_NE(
        result.why().find("line 2 names handle " + std::to_string(c.handle) + ", " + c.refusal),
        std::string::npos)
        << name << ": " << result.why();
  }
  // The socket pair is left out, as the destructor of Handles closes it.
  for (const int fd : {file, null, pipe_ends[0], pipe_ends[1], master, terminal}) ::close(fd);
}

}  // namespace
