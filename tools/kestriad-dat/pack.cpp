// Packing section sources into KESTRIAD.DAT. The source's bytes go in as they are
// (code page 437), CR bytes dropped as the program's reader drops them, and the
// checksum line is the one the program's check accepts.
#include "pack.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "common/command_line.h"
#include "common/files.h"
#include "console/format.h"
#include "console/text_file.h"
#include "features/articles/data_file.h"
#include "features/articles/sections.h"

namespace kestriad_dat {
namespace {

// The program forms "@!" + key in a 20-byte buffer.
constexpr std::size_t key_limit = 17;
constexpr char ctrl_z = 0x1A;

}  // namespace

std::string key_problem(const std::string& key) {
  if (key.empty()) return "the file name gives no key (the key is the name up to its first dot)";
  if (key.size() > key_limit) {
    return "the key \"" + tools::escaped(key) + "\" is longer than 17 characters";
  }
  for (char c : key) {
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F || c == '@') {
      return "the key \"" + tools::escaped(key) +
             "\" holds a blank, a control byte, a byte over 126 or \"@\"";
    }
  }
  return {};
}

namespace {

bool read_source(const std::string& path, std::string& bytes, std::string& why) {
  std::optional<std::string> read = tools::read_regular_file(path, why);
  if (read) bytes = std::move(*read);
  return read.has_value();
}

}  // namespace

std::string key_of_source(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.substr(0, name.find('.'));
}

PackList read_order_list(const std::string& folder, std::string& error) {
  PackList list;
  const std::string path = (std::filesystem::path(folder) / order_list_name).string();
  std::string why;
  const std::optional<std::string> text = tools::read_regular_file(path, why);
  if (!text) {
    error = "cannot read " + path + ": " + why;
    return list;
  }
  std::size_t number = 0;
  for (std::size_t from = 0; from < text->size();) {
    std::size_t to = text->find('\n', from);
    if (to == std::string::npos) to = text->size();
    std::string line = text->substr(from, to - from);
    from = to + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.starts_with('#')) continue;
    const bool is_tail = line.starts_with(tail_word);
    const std::string name = is_tail ? line.substr(tail_word.size()) : line;
    const std::filesystem::path relative(name);
    if (name.empty() || relative.is_absolute() ||
        std::find(relative.begin(), relative.end(), "..") != relative.end()) {
      error = console::format("%s:%d: \"%s\" is no file name inside the folder", path,
                              static_cast<long long>(number), tools::escaped(line));
      return list;
    }
    const std::string inside = (std::filesystem::path(folder) / name).string();
    if (is_tail && list.tail) {
      error = console::format("%s:%d: a second tail line", path, static_cast<long long>(number));
      return list;
    }
    if (is_tail) {
      list.tail = inside;
    } else {
      list.sources.push_back(inside);
    }
  }
  return list;
}

PackResult pack_sources(const PackList& list, const std::string& output) {
  const std::vector<std::string>& sources = list.sources;
  PackResult result;
  std::string content;
  std::size_t line = 2;  // line 1 is the checksum line
  for (const std::string& path : sources) {
    const std::string key = key_of_source(path);
    if (std::string problem = key_problem(key); !problem.empty()) {
      result.error = path + ": " + problem;
      return result;
    }
    std::string bytes, why;
    if (!read_source(path, bytes, why)) {
      result.error = "cannot read " + path + ": " + why;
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

  std::string tail;
  if (list.tail) {
    std::string why;
    if (!read_source(*list.tail, tail, why)) {
      result.error = "cannot read " + *list.tail + ": " + why;
      return result;
    }
  }
  const std::string failed =
      tools::replace_file_with(output, [&](const std::string& temporary, std::string& why) {
        {
          console::TextWriter out(temporary.c_str(), console::TextWriter::Mode::replace);
          if (!out.is_open()) return false;
          out.print("%d\n", articles::checksum_for(articles::content_sum(content)));
          out.write(content);
          if (!out.close()) return false;
        }
        if (list.tail) {
          // Bytes the readers never reach go in as they are, without line-end changes.
          std::FILE* file = std::fopen(temporary.c_str(), "ab");
          const bool written = file != nullptr && std::fputc(ctrl_z, file) != EOF &&
                               std::fwrite(tail.data(), 1, tail.size(), file) == tail.size();
          if (file == nullptr || std::fclose(file) != 0 || !written) return false;
        }
        // Read back as the program will: a short write shows as a mismatch.
        if (!articles::read_checksum(temporary.c_str()).sound()) {
          why = "it would not read back whole";
          return false;
        }
        return true;
      });
  if (!failed.empty()) result.error = "cannot write " + output + ": " + failed;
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
