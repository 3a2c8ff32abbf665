// DOOR32.SYS as BBSes write it, and each way one can be wrong: every malformed file is
// refused with a line that names what is wrong, and nothing of it is used.
#include "door/drop_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/headless.h"

namespace {

using door::ConnectionType;
using door::DropFile;
using door::DropFileError;
using testing_support::ScratchDirectory;
using testing_support::write_file;

// An open descriptor for the handle line, and one known to be closed.
struct Handles {
  int open_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int closed_fd = [] {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
  }();
  ~Handles() { ::close(open_fd); }
};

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
  ASSERT_TRUE(std::holds_alternative<DropFile>(result)) << std::get<DropFileError>(result).message;
  const DropFile& drop = std::get<DropFile>(result);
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
  write_file("door32.sys", lines(each, "\n") + "\x1A garbage\x01");
  const auto result = door::read_drop_file("door32.sys");
  ASSERT_TRUE(std::holds_alternative<DropFile>(result)) << std::get<DropFileError>(result).message;
  EXPECT_EQ(std::get<DropFile>(result).minutes_left, 57);
}

TEST(DropFile, LocalConnectionNeedsNoOpenHandle) {
  ScratchDirectory scratch;
  Handles handles;
  write_file("door32.sys", lines(with_line(good_lines(handles.closed_fd), 1, "0")));
  const auto result = door::read_drop_file("door32.sys");
  ASSERT_TRUE(std::holds_alternative<DropFile>(result));
  EXPECT_EQ(std::get<DropFile>(result).connection, ConnectionType::local);
}

TEST(DropFile, FindsTheFileInAFolderOrUnderTheOtherLetterCase) {
  ScratchDirectory scratch;
  Handles handles;
  ASSERT_EQ(::mkdir("node", 0700), 0);
  write_file("node/DOOR32.SYS", lines(good_lines(handles.open_fd)));
  for (const char* given : {"node", "node/", "node/door32.sys", "node/Door32.Sys"}) {
    const auto result = door::read_drop_file(given);
    ASSERT_TRUE(std::holds_alternative<DropFile>(result))
        << given << ": " << std::get<DropFileError>(result).message;
    EXPECT_EQ(std::get<DropFile>(result).node, 3) << given;
  }
}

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
  ten.pop_back();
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
    ASSERT_TRUE(std::holds_alternative<DropFileError>(result)) << c.name;
    const std::string& message = std::get<DropFileError>(result).message;
    EXPECT_NE(message.find(c.message_part), std::string::npos) << c.name << ": " << message;
    EXPECT_EQ(message.rfind("door32.sys: ", 0), 0u) << c.name << ": " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << c.name;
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
    ASSERT_TRUE(std::holds_alternative<DropFileError>(result)) << path;
    EXPECT_NE(std::get<DropFileError>(result).message.find(part), std::string::npos) << path;
  }
}

}  // namespace
