// Packing section sources into KESTRIAD.DAT. The source's bytes go in as they are
// (code page 437), CR bytes dropped as the program's reader drops them, and the
// checksum line is the one the program's check accepts.
#include "pack.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/files.h"
#include "common/leaving.h"
#include "console/base/format.h"
#include "console/files/file_system.h"
#include "console/files/text_file.h"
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

// A source's lines, CR bytes dropped and each without its line feed; a last line that
// has none is a line too. Read a block at a time, so no more than a line is held. Fails
// (error says why) on a source that is no regular file or cannot be read, and at a
// Ctrl-Z.
bool read_source_lines(const std::string& path, std::string& error,
                       const std::function<void(std::string_view line)>& on_line) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(console::open_regular_file(path.c_str()),
                                                     std::fclose);
  if (!in) {
    std::string why = tools::regular_file_problem(path);
    error = "cannot read " + path + ": " + (why.empty() ? "cannot be opened" : why);
    return false;
  }
  std::vector<char> block(64 * 1024);
  std::string line;
  std::size_t number = 1;
  for (std::size_t count; (count = std::fread(block.data(), 1, block.size(), in.get())) > 0;) {
    tools::heed_leaving_signal();
    const std::string_view bytes(block.data(), count);
    for (std::size_t from = 0; from < bytes.size();) {
      const std::size_t to = std::min(bytes.find('\n', from), bytes.size());
      const std::string_view part = bytes.substr(from, to - from);
      if (part.find(ctrl_z) != std::string_view::npos) {
        error = console::format("%s:%d: a Ctrl-Z byte, where the program stops reading", path,
                                static_cast<long long>(number));
        return false;
      }
      // The runs between CR bytes.
      for (std::size_t at = 0; at <= part.size();) {
        const std::size_t cr = std::min(part.find('\r', at), part.size());
        line.append(part.substr(at, cr - at));
        at = cr + 1;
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
    error = "cannot read " + path + ": " + std::strerror(errno);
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
  // Two passes over the sources: the first checks them and sums what will be written,
  // for the checksum line that comes first; the second writes. Neither holds more of a
  // source than a line.
  const std::vector<std::string>& sources = list.sources;
  PackResult result;
  std::int32_t sum = 0;
  const auto sum_line = [](std::string_view text, std::int32_t& total) {
    total = articles::content_sum("\n", articles::content_sum(text, total));
  };
  std::size_t line = 2;  // line 1 is the checksum line
  for (const std::string& path : sources) {
    const std::string key = key_of_source(path);
    if (std::string problem = key_problem(key); !problem.empty()) {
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
      sum_line(text, sum);
    });
    if (!read) return result;
    sum_line(std::string(articles::start_marker) + key, sum);
    sum_line(articles::end_marker, sum);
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
          out.print("%d\n", articles::checksum_for(sum));
          // Summed again as written: a source that changed since the first pass would
          // make a file that fails its check.
          std::int32_t written = 0;
          for (const PackedSource& source : result.sources) {
            const auto write_line = [&](std::string_view text) {
              out.write(text);
              out.write("\n");
              sum_line(text, written);
            };
            write_line(std::string(articles::start_marker) + key_of_source(source.path));
            if (!read_source_lines(source.path, why, write_line)) return false;
            write_line(articles::end_marker);
          }
          if (written != sum) {
            why = "a source changed while it was packed";
            return false;
          }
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
