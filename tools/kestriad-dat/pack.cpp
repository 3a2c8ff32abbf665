// Packing section sources into KESTRIAD.DAT. The source's bytes go in as they are
// (code page 437), CR bytes dropped as the program's reader drops them, and the
// checksum line is the one the program's check accepts.
#include "pack.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "console/format.h"
#include "console/text_file.h"
#include "features/articles/data_file.h"
#include "features/articles/sections.h"

namespace kestriad_dat {
namespace {

// The program forms "@!" + key in a 20-byte buffer.
constexpr std::size_t key_limit = 17;
constexpr char ctrl_z = 0x1A;

std::string check_key(const std::string& key) {
  if (key.empty()) return "the file name gives no key (the key is the name up to its first dot)";
  if (key.size() > key_limit) return "the key \"" + key + "\" is longer than 17 characters";
  for (char c : key) {
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F || c == '@') {
      return "the key \"" + key + "\" holds a blank, a control byte, a byte over 126 or \"@\"";
    }
  }
  return {};
}

// A source's lines, CR bytes dropped and each without its line feed; a last line that
// has none is a line too. Read a block at a time, so no more than a line is held. Fails
// on a source that cannot be read, or at a Ctrl-Z (error names its line).
bool read_source_lines(const std::string& path, std::string& error,
                       const std::function<void(std::string_view line)>& on_line) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::vector<char> block(64 * 1024);
  std::string line;
  std::size_t number = 1;
  for (std::size_t count; (count = std::fread(block.data(), 1, block.size(), in.get())) > 0;) {
    const std::string_view bytes(block.data(), count);
    for (std::size_t from = 0; from < bytes.size();) {
      const std::size_t to = std::min(bytes.find('\n', from), bytes.size());
      for (char c : bytes.substr(from, to - from)) {
        if (c == '\r') continue;
        if (c == ctrl_z) {
          error = console::format("%s:%d: a Ctrl-Z byte, where the program stops reading", path,
                                  static_cast<long long>(number));
          return false;
        }
        line += c;
      }
      if (to < bytes.size()) {
        on_line(line);
        line.clear();
        ++number;
      }
      from = to + 1;
    }
  }
  if (std::ferror(in.get())) {
    error = "cannot read " + path;
    return false;
  }
  if (!line.empty()) on_line(line);
  return true;
}

}  // namespace

std::string key_of_source(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.substr(0, name.find('.'));
}

PackResult pack_sources(const std::vector<std::string>& sources, const std::string& output) {
  // Two passes over the sources: the first checks them and sums what will be written,
  // for the checksum line that comes first; the second writes. Neither holds more of a
  // source than a line.
  PackResult result;
  std::int32_t sum = 0;
  const auto sum_line = [&](std::string_view line) {
    sum = articles::content_sum(line, sum);
    sum = articles::content_sum("\n", sum);
  };
  std::size_t line = 2;  // line 1 is the checksum line
  for (const std::string& path : sources) {
    const std::string key = key_of_source(path);
    if (std::string problem = check_key(key); !problem.empty()) {
      result.error = path + ": " + problem;
      return result;
    }
    PackedSource placed{path, line, 0};
    const bool read = read_source_lines(path, result.error, [&](std::string_view text) {
      const auto n = static_cast<long long>(++placed.body_lines);
      if (text.find(articles::end_marker) != std::string_view::npos) {
        result.warnings.push_back(
            console::format("%s:%d: holds \"@END\": the section ends here when read", path, n));
      }
      if (text.find(articles::start_marker) != std::string_view::npos) {
        result.warnings.push_back(
            console::format("%s:%d: holds \"@!\": a lookup may take it for a start line", path, n));
      }
      sum_line(text);
    });
    if (!read) return result;
    sum_line(std::string(articles::start_marker) + key);
    sum_line(articles::end_marker);
    line += placed.body_lines + 2;
    result.sources.push_back(placed);
  }

  console::TextWriter out(output.c_str(), console::TextWriter::Mode::replace);
  if (!out.is_open()) {
    result.error = "cannot write " + output;
    return result;
  }
  out.print("%d\n", articles::checksum_for(sum));
  // Summed again as written: a source that changed between the passes would make a
  // file that fails its check, so none is put in place.
  std::int32_t written = 0;
  for (const PackedSource& source : result.sources) {
    const std::string start = std::string(articles::start_marker) + key_of_source(source.path);
    const auto write_line = [&](std::string_view text) {
      out.write(text);
      out.write("\n");
      written = articles::content_sum("\n", articles::content_sum(text, written));
    };
    write_line(start);
    std::string problem;
    if (!read_source_lines(source.path, problem, write_line)) written = sum + 1;
    write_line(articles::end_marker);
  }
  if (written != sum) {
    out.abandon();
    result.error = "the sources changed while " + output + " was written";
    return result;
  }
  // A write that fell short never replaces the old file.
  if (!out.close()) result.error = "cannot write " + output + " whole";
  return result;
}

std::string where_in_sources(const PackResult& packed, const std::string& output,
                             std::size_t line) {
  for (const PackedSource& source : packed.sources) {
    if (line > source.start_line && line <= source.start_line + source.body_lines) {
      return console::format("%s:%d", source.path,
                             static_cast<long long>(line - source.start_line));
    }
    if (line == source.start_line || line == source.start_line + source.body_lines + 1) {
      return source.path;
    }
  }
  return console::format("%s:%d", output, static_cast<long long>(line));
}

}  // namespace kestriad_dat
