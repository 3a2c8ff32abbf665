// Reading DOOR32.SYS: a small regular text file, lines ended by CR LF or LF, each number
// whole and within its range, the handle an open descriptor of the kind its type names.
#include "door/drop_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "console/base/format.h"
#include "console/files/file_system.h"

namespace door {
namespace {

// Far more than eleven lines of names and numbers ever take; anything bigger is
// something else.
constexpr std::uintmax_t largest_drop_file = 16 * 1024;
constexpr std::size_t lines_used = 11;
constexpr std::size_t longest_name = 80;
constexpr std::size_t longest_quote = 80;  // bytes of a line a message shows

struct NumberLine {
  std::size_t line;  // 1-based
  const char* what;
  long low, high;
};
constexpr NumberLine connection_line{1, "the connection type", 0, 2};
constexpr NumberLine handle_line{2, "the connection handle", 0, 65535};
constexpr NumberLine minutes_line{9, "the minutes left", 0, 1'000'000};
constexpr NumberLine emulation_line{10, "the emulation", 0, 4};
constexpr NumberLine node_line{11, "the node number", 0, 99999};
constexpr std::size_t real_name_line = 6;
constexpr std::size_t alias_line = 7;

bool is_text(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && byte != '\r' && byte != '\n' && byte != '\t') return false;
  }
  return true;
}

std::string_view trimmed(std::string_view line) {
  constexpr std::string_view blanks = " \t\r";
  const auto first = line.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

// The whole file; the stream is closed again before the handle is looked at, so its
// descriptor can never pass for the inherited one.
// Opened as a regular file only, so a FIFO put in its place cannot hold start-up.
console::Expected<std::string> read_whole(const std::string& path) {
  const console::Failure unreadable{"the drop file cannot be read"};
  std::FILE* file = console::open_regular_file(path.c_str());
  if (file == nullptr) return unreadable;
  std::string bytes;
  char block[4096];
  for (std::size_t count; (count = std::fread(block, 1, sizeof block, file)) > 0;) {
    bytes.append(block, count);
  }
  const bool whole = std::ferror(file) == 0;
  std::fclose(file);
  if (!whole) return unreadable;
  return bytes;
}

// BBSes on Linux write the file as door32.sys, DOS-minded sysops name it DOOR32.SYS:
// a folder, or a name that is not there, is looked up with letter case ignored.
std::string drop_file_path(const char* given) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path path(given);
  if (fs::is_directory(path, error)) return console::find_file_ignoring_case("door32.sys", path);
  if (fs::exists(path, error) || !path.has_filename()) return given;
  return console::find_file_ignoring_case(
      path.filename().string(), path.has_parent_path() ? path.parent_path() : fs::path("."));
}

// A descriptor's kind, in words for the sysop.
const char* kind_of(int fd, const struct stat& status) {
  if (::isatty(fd)) return "a terminal";
  if (S_ISSOCK(status.st_mode)) return "a socket";
  if (S_ISREG(status.st_mode)) return "a regular file";
  if (S_ISDIR(status.st_mode)) return "a folder";
  if (S_ISFIFO(status.st_mode)) return "a pipe";
  return "a device that is no terminal";
}

// The door draws on the handle and reads keys from it, so anything but the connection
// the type names (a file, /dev/null, the door's own output) would take the caller's
// screens or hang the door up at once: it is refused before anything is drawn.
console::Status check_handle(const DropFile& drop) {
  struct stat status {};
  if (::fstat(drop.handle, &status) != 0) {
    return console::Failure{
        console::format("line 2 names handle %d, which is no open connection", drop.handle)};
  }
  const bool telnet = drop.connection == ConnectionType::telnet;
  if (telnet ? S_ISSOCK(status.st_mode) : ::isatty(drop.handle) != 0) return {};
  return console::Failure{console::format(
      "line 2 names handle %d, which is %s, not the caller's %s", drop.handle,
      kind_of(drop.handle, status), telnet ? "telnet socket" : "serial line (a terminal)")};
}

// A line as the sysop's message quotes it: its first bytes only, and each byte that is
// no printable ASCII (a tab, DEL, a C1 control, any high byte) and the backslash
// itself written as an escape, so the message can neither flood a log nor drive the
// terminal it is read on.
std::string quoted(std::string_view line) {
  constexpr char hex[] = "0123456789ABCDEF";
  std::string quote = "\"";
  for (const char c : line.substr(0, longest_quote)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      quote += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7F) {
      quote += {'\\', 'x', hex[byte >> 4], hex[byte & 0xF]};
    } else {
      quote += c;
    }
  }
  quote += '"';
  if (line.size() > longest_quote) {
    quote += console::format("... (%d bytes)", static_cast<int>(line.size()));
  }
  return quote;
}

// What is wrong, after the path given.
console::Failure failure_of(const char* given, const std::string& what) {
  return console::Failure{console::format("%s: %s", given, what.c_str())};
}
constexpr const char* too_big = "too big for a DOOR32.SYS drop file";

std::vector<std::string_view> split_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    lines.push_back(trimmed(bytes.substr(0, end)));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

console::Expected<DropFile> read_drop_file(const char* given) {
  const std::string path = drop_file_path(given);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return failure_of(given, "no such drop file");
  if (!S_ISREG(status.st_mode)) return failure_of(given, "the drop file is not a regular file");
  if (static_cast<std::uintmax_t>(status.st_size) > largest_drop_file) {
    return failure_of(given, too_big);
  }
  console::Expected<std::string> read = read_whole(path);
  if (!read) return failure_of(given, read.why());
  return drop_file_from_text(given, std::move(*read));
}

console::Expected<DropFile> drop_file_from_text(const char* given, std::string bytes) {
  const auto error = [&](const std::string& what) { return failure_of(given, what); };
  if (bytes.size() > largest_drop_file) return error(too_big);
  // A DOS tool may end the file with Ctrl-Z; what follows it is no part of the text.
  if (const auto eof = bytes.find('\x1A'); eof != std::string::npos) bytes.resize(eof);
  if (!is_text(bytes)) return error("not a text file, so no DOOR32.SYS drop file");
  const std::vector<std::string_view> lines = split_lines(bytes);
  if (lines.size() < lines_used) {
    return error(console::format("has %d lines; a DOOR32.SYS drop file has %d",
                                 static_cast<int>(lines.size()), static_cast<int>(lines_used)));
  }

  std::string failure;
  const auto number = [&](const NumberLine& field) -> int {
    const std::string_view text = lines[field.line - 1];
    long value = 0;
    const auto [stop, parse_error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure.empty() &&
        (text.empty() || parse_error != std::errc{} || stop != text.data() + text.size() ||
         value < field.low || value > field.high)) {
      failure = console::format("line %d (%s) is %s, not a number from %d to %d",
                                static_cast<int>(field.line), field.what, quoted(text).c_str(),
                                static_cast<int>(field.low), static_cast<int>(field.high));
    }
    return static_cast<int>(value);
  };
  const auto name = [&](std::size_t line) {
    return std::string(lines[line - 1].substr(0, longest_name));
  };

  DropFile drop;
  drop.connection = static_cast<ConnectionType>(number(connection_line));
  drop.handle = number(handle_line);
  drop.real_name = name(real_name_line);
  drop.alias = name(alias_line);
  drop.minutes_left = number(minutes_line);
  drop.emulation = number(emulation_line);
  drop.node = number(node_line);
  if (!failure.empty()) return error(failure);
  if (drop.connection != ConnectionType::local) {
    if (const console::Status handle = check_handle(drop); !handle) return error(handle.why());
  }
  return drop;
}

}  // namespace door
