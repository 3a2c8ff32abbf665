// Packing section sources into KESTRIAD.DAT. The source's bytes go in as they are
// (code page 437), CR bytes dropped as the program's reader drops them, and the
// checksum line is the one the program's check accepts. The checksum comes first in the
// file, so the sources are read twice: once to check them and sum what will be written,
// once to write it; each a block at a time, so no more of a source is held than a block.
#include "pack.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/command_line.h"
#include "common/files.h"
#include "common/leaving.h"
#include "console/base/format.h"
#include "console/files/file_system.h"
#include "features/articles/data_file.h"
#include "features/articles/sections.h"
#include "file_blocks.h"
#include "line_scan.h"

namespace kestriad_dat {
namespace {

// The program forms "@!" + key in a 20-byte buffer.
constexpr std::size_t key_limit = 17;
constexpr char ctrl_z = 0x1A;

std::int32_t line_sum(std::string_view text, std::int32_t sum = 0) {
  return articles::content_sum("\n", articles::content_sum(text, sum));
}

// A source's lines as pack counts and warns about them, followed a block at a time: the
// markers a line holds once its CR bytes are dropped, and where it stands.
class SourceScan {
 public:
  SourceScan(const std::string& path, std::vector<std::string>& warnings)
      : path_(path), warnings_(warnings) {}

  console::Status take(std::string_view block) {
    if (const void* stop = std::memchr(block.data(), ctrl_z, block.size())) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(stop) - block.data());
      return console::Failure{console::format(
          "%s:%d: a Ctrl-Z byte, where the program stops reading", tools::escaped(path_),
          static_cast<long long>(line_ + count_line_feeds(block.substr(0, at))))};
    }
    sum_ = articles::raw_content_sum(block, sum_);
    // Most lines hold no "@": only from one on is a line looked at byte by byte.
    std::size_t from = 0;
    for (std::size_t at; (at = block.find('@', from)) != std::string_view::npos; from = at + 1) {
      pass(block.substr(from, at - from));
      follow_marker('@');
    }
    pass(block.substr(from));
    return {};
  }

  std::size_t line_feeds() const { return line_ - 1; }
  // The sum of the bytes as they are read, CR bytes left out.
  std::int32_t raw_sum() const { return sum_; }
  // The lines of the source, a last one without its line feed included.
  std::size_t lines() const { return line_ - 1 + (open_line_ ? 1 : 0); }
  // The sum of the lines as pack writes them, each with its line feed.
  std::int32_t sum() const { return open_line_ ? articles::content_sum("\n", sum_) : sum_; }

 private:
  // Bytes that hold no "@": they go on with a marker begun, and their line feeds end
  // lines and any marker.
  void pass(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && marker_ != 0 && bytes[i] != '\n'; ++i) {
      follow_marker(bytes[i]);
    }
    if (const void* last = memrchr(bytes.data(), '\n', bytes.size())) {
      line_ += count_line_feeds(bytes);
      warned_end_ = warned_start_ = false;
      marker_ = 0;
      open_line_ = false;
      bytes.remove_prefix(static_cast<std::size_t>(static_cast<const char*>(last) - bytes.data()) +
                          1);
    }
    open_line_ = open_line_ || bytes.find_first_not_of('\r') != std::string_view::npos;
  }

  // One byte of a possible marker, "@!" or "@END", CR bytes between its letters dropped
  // as the program's reader drops them.
  void follow_marker(char c) {
    static constexpr std::string_view end = "@END";
    if (c == '\r') return;
    if (c == '@') {
      marker_ = 1;
      open_line_ = true;
    } else if (marker_ == 1 && c == '!') {
      marker_ = 0;
      warn(warned_start_, "holds \"@!\": a lookup may take it for a start line");
    } else if (c == end[marker_]) {
      if (++marker_ == end.size()) {
        marker_ = 0;
        warn(warned_end_, "holds \"@END\": the section ends here when read");
      }
    } else {
      marker_ = 0;
    }
  }

  void warn(bool& warned, const char* text) {
    if (warned) return;
    warned = true;
    warnings_.push_back(
        console::format("%s:%d: %s", tools::escaped(path_), static_cast<long long>(line_), text));
  }

  const std::string& path_;
  std::vector<std::string>& warnings_;
  std::int32_t sum_ = 0;
  std::size_t line_ = 1;
  bool open_line_ = false;  // bytes other than CR since the last line feed
  std::size_t marker_ = 0;  // bytes of a marker matched so far in this line
  bool warned_end_ = false, warned_start_ = false;
};

std::int32_t add_sums(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The start line a section is written with: "@!KEY" for the key its file name gives, or
// the one line of its own start file, which must hold that.
console::Expected<std::string> start_line_of(const PackPart& part) {
  const std::string key = key_of_source(part.path);
  if (const console::Status taken = check_key(key); !taken) {
    return console::Failure{tools::escaped(part.path) + ": " + taken.why()};
  }
  std::string start = std::string(articles::start_marker) + key;
  if (!part.start_path) return start;
  const std::string& path = *part.start_path;
  console::Expected<std::string> bytes = tools::read_regular_file(path);
  if (!bytes) return console::Failure{"cannot read " + tools::escaped(path) + ": " + bytes.why()};
  std::string line;
  for (char c : *bytes) {
    if (c != '\r') line += c;
  }
  if (line.ends_with('\n')) line.pop_back();
  if (line.find('\n') != std::string::npos || line.find(ctrl_z) != std::string::npos) {
    return console::Failure{tools::escaped(path) + ": a start line is one line, without a Ctrl-Z"};
  }
  if (line.find(start) == std::string::npos) {
    return console::Failure{tools::escaped(path) + ": does not hold \"" + tools::escaped(start) +
                            "\", the start line of " + tools::escaped(part.path)};
  }
  return line;
}

}  // namespace

console::Status check_key(const std::string& key) {
  if (key.empty()) {
    return console::Failure{"the file name gives no key (the key is the name up to its first dot)"};
  }
  if (key.size() > key_limit) {
    return console::Failure{"the key \"" + tools::escaped(key) + "\" is longer than 17 characters"};
  }
  for (char c : key) {
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F || c == '@') {
      return console::Failure{"the key \"" + tools::escaped(key) +
                              "\" holds a blank, a control byte, a byte over 126 or \"@\""};
    }
  }
  return {};
}

std::string key_of_source(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.substr(0, name.find('.'));
}

console::Expected<PackResult> pack_sources(const PackList& list, const std::string& output) {
  PackResult result;
  std::vector<char> block(block_size);
  // First pass: every part checked, its lines counted and its sum taken.
  std::int32_t sum = 0;
  std::size_t line = 2;                  // line 1 is the checksum line
  std::vector<std::string> start_lines;  // of each part; empty for text
  for (const PackPart& part : list.parts) {
    const bool section = part.kind == PackPart::Kind::section;
    std::string start;
    if (section) {
      console::Expected<std::string> own = start_line_of(part);
      if (!own) return console::Failure{own.why()};
      start = std::move(*own);
      sum = line_sum(start, sum);
    }
    std::vector<std::string> ignored;
    SourceScan scan(part.path, section ? result.warnings : ignored);
    if (console::Status read = for_each_block(
            part.path, block, [&](std::string_view bytes) { return scan.take(bytes); });
        !read) {
      return console::Failure{read.why()};
    }
    sum = add_sums(sum, section ? scan.sum() : scan.raw_sum());
    if (section) {
      result.sources.push_back({part.path, line, scan.lines()});
      sum = line_sum(articles::end_marker, sum);
      line += scan.lines() + 2;
    } else {
      line += scan.line_feeds();
    }
    start_lines.push_back(std::move(start));
  }
  if (list.tail) {
    if (console::Status readable = tools::check_regular_file(*list.tail); !readable) {
      return console::Failure{"cannot read " + tools::escaped(*list.tail) + ": " + readable.why()};
    }
  }

  // Second pass: the same bytes written, summed again as they go out: a source that
  // changed since the first pass would make a file that fails its check.
  const console::Status written = tools::replace_file_with(output, [&](std::FILE* file) {
    OutputBuffer out(fileno(file));
    const std::string checksum_line = std::to_string(articles::checksum_for(sum));
    out.pending() = checksum_line + "\r\n";
    const std::int32_t expected = add_sums(sum, line_sum(checksum_line));
    std::size_t lone_crs = 0;
    for (std::size_t k = 0; k < list.parts.size(); ++k) {
      const PackPart& part = list.parts[k];
      const bool section = part.kind == PackPart::Kind::section;
      if (section) out.pending() += start_lines[k] + "\r\n";
      bool after_cr = false, open_line = false;
      const console::Status copied = for_each_block(part.path, block, [&](std::string_view bytes) {
        if (section) {
          lone_crs += append_as_crlf(bytes, out.pending(), after_cr);
          // A line is open after the last line feed unless only CR bytes follow it.
          const std::size_t last = bytes.rfind('\n');
          if (last != std::string_view::npos) open_line = false;
          const std::size_t after = last == std::string_view::npos ? 0 : last + 1;
          open_line = open_line || bytes.find_first_not_of('\r', after) != std::string_view::npos;
        } else {
          out.pending().append(bytes);
        }
        return out.send_if_full();
      });
      if (!copied) return copied;
      if (lone_crs > 0) {
        result.warnings.push_back(console::format(
            "%s: %d CR bytes without a line feed after them: the program drops them, so the "
            "lines they end run together",
            tools::escaped(part.path), static_cast<long long>(lone_crs)));
        lone_crs = 0;
      }
      if (section) out.pending() += open_line ? "\r\n@END\r\n" : "@END\r\n";
    }
    if (console::Status sent = out.send(); !sent) return sent;
    if (out.sum() != expected)
      return console::Status(console::Failure{"a source changed while it was packed"});
    if (!list.tail) return console::Status();
    // Bytes the readers never reach go in as they are, without line-end changes.
    out.pending().push_back(ctrl_z);
    const console::Status copied = for_each_block(*list.tail, block, [&](std::string_view bytes) {
      out.pending().append(bytes);
      return out.send_if_full();
    });
    return copied ? out.send() : copied;
  });
  if (!written)
    return console::Failure{"cannot write " + tools::escaped(output) + ": " + written.why()};
  return result;
}

std::string where_in_sources(const PackResult& packed, const std::string& output,
                             std::size_t line) {
  for (const PackedSource& source : packed.sources) {
    if (line > source.start_line && line <= source.start_line + source.body_lines) {
      return console::format("%s:%d", tools::escaped(source.path),
                             static_cast<long long>(line - source.start_line));
    }
    if (line == source.start_line || line == source.start_line + source.body_lines + 1) {
      return tools::escaped(source.path);
    }
  }
  return console::format("%s:%d", tools::escaped(output), static_cast<long long>(line));
}

}  // namespace kestriad_dat
