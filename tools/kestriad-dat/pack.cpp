// Packing section sources into KESTRIAD.DAT. The source's bytes go in as they are
// (code page 437), CR bytes dropped as the program's reader drops them, and the
// checksum line is the one the program's check accepts.
#include "pack.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

bool read_source(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

std::string key_of_source(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.substr(0, name.find('.'));
}

PackResult pack_sources(const std::vector<std::string>& sources, const std::string& output) {
  PackResult result;
  std::string content;
  std::size_t line = 2;  // line 1 is the checksum line
  for (const std::string& path : sources) {
    const std::string key = key_of_source(path);
    if (std::string problem = check_key(key); !problem.empty()) {
      result.error = path + ": " + problem;
      return result;
    }
    std::string bytes;
    if (!read_source(path, bytes)) {
      result.error = "cannot read " + path;
      return result;
    }
    std::string body;
    std::size_t source_line = 1;
    for (char c : bytes) {
      if (c == '\r') continue;
      if (c == ctrl_z) {
        result.error = console::format("%s:%d: a Ctrl-Z byte, where the program stops reading",
                                       path, static_cast<long long>(source_line));
        return result;
      }
      body += c;
      if (c == '\n') ++source_line;
    }
    if (!body.empty() && body.back() != '\n') body += '\n';

    PackedSource placed{path, line, 0};
    std::size_t from = 0;
    for (std::size_t n = 1; from < body.size(); ++n) {
      const std::size_t to = body.find('\n', from);
      const std::string_view text(body.data() + from, to - from);
      if (text.find(articles::end_marker) != std::string_view::npos) {
        result.warnings.push_back(
            console::format("%s:%d: holds \"@END\": the section ends here when read", path,
                            static_cast<long long>(n)));
      }
      if (text.find(articles::start_marker) != std::string_view::npos) {
        result.warnings.push_back(
            console::format("%s:%d: holds \"@!\": a lookup may take it for a start line", path,
                            static_cast<long long>(n)));
      }
      from = to + 1;
      ++placed.body_lines;
    }
    content += std::string(articles::start_marker) + key + "\n" + body +
               std::string(articles::end_marker) + "\n";
    line += placed.body_lines + 2;
    result.sources.push_back(placed);
  }

  console::TextWriter out(output.c_str(), console::TextWriter::Mode::replace);
  if (!out.is_open()) {
    result.error = "cannot write " + output;
    return result;
  }
  out.print("%d\n", articles::checksum_for(articles::content_sum(content)));
  out.write(content);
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
