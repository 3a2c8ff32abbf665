// Packing section sources into KESTRIAD.DAT. The source's bytes go in as they are
// (code page 437), CR bytes dropped as the program's reader drops them, and the
// checksum line is the one the program's check accepts. The checksum comes first in the
// file, so the sources are read twice: once to check them, sum what will be written and
// learn where in the file each part will stand, once to write it; each a block at a
// time, so no more of a source is held than a block.
#include "pack.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "common/command_line.h"
#include "common/files.h"
#include "console/base/format.h"
#include "console/files/text_file.h"
#include "features/articles/data_file.h"
#include "file_blocks.h"
#include "line_scan.h"

namespace kestriad_dat {
namespace {

std::int32_t line_sum(std::string_view text, std::int32_t sum = 0) {
  return articles::content_sum("\n", articles::content_sum(text, sum));
}

std::int32_t add_sums(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The start line a section is written with: "@!KEY" for the key its file name gives (the
// name up to its first dot), or the one line of its own start file, which must hold that.
console::Expected<std::string> start_line_of(const PackPart& part) {
  const std::string name = std::filesystem::path(part.path).filename().string();
  const std::string key = name.substr(0, name.find('.'));
  if (const console::Status taken = check_key(key); !taken) {
    return console::Failure{tools::escaped(part.path) + ": " + taken.why()};
  }
  std::string start = std::string(articles::start_marker) + key;
  if (!part.start_path) return start;
  const std::string& path = *part.start_path;
  console::Expected<std::string> bytes = tools::read_regular_file(path);
  if (!bytes) return console::Failure{"cannot read " + tools::escaped(path) + ": " + bytes.why()};
  std::string line = std::move(*bytes);
  std::erase(line, '\r');
  if (line.ends_with('\n')) line.pop_back();
  if (line.find('\n') != std::string::npos || line.find(console::ctrl_z) != std::string::npos) {
    return console::Failure{tools::escaped(path) + ": a start line is one line, without a Ctrl-Z"};
  }
  if (line.find(start) == std::string::npos) {
    return console::Failure{tools::escaped(path) + ": does not hold \"" + tools::escaped(start) +
                            "\", the start line of " + tools::escaped(part.path)};
  }
  return line;
}

// What the first reading of a part finds it adds to the file.
struct Plan {
  std::string start;  // a section's start line
  std::int32_t sum = 0;
  std::uint64_t size = 0;
  std::size_t lines = 0;  // a section's body lines, the line feeds of a text
};

console::Expected<Plan> plan_part(const PackPart& part, Block& block,
                                  std::vector<std::string>& warnings) {
  Plan plan;
  const bool section = part.kind == PackPart::Kind::section;
  if (section) {
    console::Expected<std::string> start = start_line_of(part);
    if (!start) return console::Failure{start.why()};
    plan.start = std::move(*start);
  }
  std::vector<std::string> ignored;
  SourceScan scan{part.path, section ? warnings : ignored};
  const console::Status read =
      for_each_block(part.path, block, [&](std::string_view bytes) { return scan.take(bytes); });
  if (!read) return console::Failure{read.why()};
  if (!section) return Plan{{}, scan.raw_sum, scan.raw_size, scan.line_feeds};
  plan.sum = line_sum(articles::end_marker, add_sums(line_sum(plan.start), scan.sum()));
  plan.size = plan.start.size() + 2 + scan.size() + articles::end_marker.size() + 2;
  plan.lines = scan.lines();
  return plan;
}

// A section as its start line, its lines with CR bytes dropped and each line feed sent
// as CR LF, and its end line; a text as it is.
console::Status write_part(const PackPart& part, const Plan& plan, Block& block, OutputBuffer& out,
                           std::vector<std::string>& warnings) {
  if (part.kind != PackPart::Kind::section) {
    return for_each_block(part.path, block, [&](std::string_view bytes) { return out.add(bytes); });
  }
  if (console::Status sent = out.add(plan.start + "\r\n"); !sent) return sent;
  bool after_cr = false, open_line = false;
  std::size_t lone_crs = 0;
  const console::Status written = for_each_block(part.path, block, [&](std::string_view bytes) {
    if (console::Status room = out.make_room(2 * bytes.size() + copy_overrun); !room) return room;
    char* to = out.end();
    lone_crs += append_as_crlf(bytes, to, after_cr);
    out.grown_to(to);
    // A line is open after the last line feed unless only CR bytes follow it.
    const std::size_t last = bytes.rfind('\n');
    const std::size_t after = last == std::string_view::npos ? 0 : last + 1;
    open_line = (open_line && after == 0) || bytes.find_first_not_of('\r', after) != bytes.npos;
    return out.send_if_full();
  });
  if (!written) return written;
  if (lone_crs > 0) {
    warnings.push_back(console::format(
        "%s: %d CR bytes without a line feed after them: the program drops them, so the "
        "lines they end run together",
        tools::escaped(part.path), lone_crs));
  }
  return out.add((open_line ? "\r\n" : "") + std::string(articles::end_marker) + "\r\n");
}

}  // namespace

console::Status SourceScan::take(std::string_view block) {
  if (const void* stop = std::memchr(block.data(), console::ctrl_z, block.size())) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(stop) - block.data());
    return console::Failure{console::format(
        "%s:%d: a Ctrl-Z byte, where the program stops reading", tools::escaped(path),
        line_feeds + 1 + count_byte(block.substr(0, at), '\n'))};
  }
  raw_sum = articles::raw_content_sum(block, raw_sum);
  raw_size += block.size();
  crs += count_byte(block, '\r');
  // Most lines hold no "@": up to the next one, and while no marker is under way, only
  // line ends are looked for.
  for (std::size_t at = 0; at < block.size();) {
    if (marker == 0) {
      const std::size_t next = std::min(block.find('@', at), block.size());
      std::string_view plain = block.substr(at, next - at);
      if (const std::size_t ends = count_byte(plain, '\n')) {
        line_feeds += ends;
        warned_start = warned_end = open_line = false;
        plain.remove_prefix(plain.rfind('\n') + 1);
      }
      open_line = open_line || plain.find_first_not_of('\r') != std::string_view::npos;
      if ((at = next) == block.size()) break;
    }
    follow(block[at++]);
  }
  return {};
}

// One byte of a line where a marker, "@!" or "@END", may be under way; CR bytes between
// its letters are dropped as the program's reader drops them.
void SourceScan::follow(char c) {
  constexpr std::string_view end = articles::end_marker;
  const auto warn = [&](bool& warned, const char* text) {
    if (std::exchange(warned, true)) return;
    warnings.push_back(console::format("%s:%d: %s", tools::escaped(path), line_feeds + 1, text));
  };
  if (c == '\r') return;
  open_line = c != '\n';
  if (c == '\n') {
    ++line_feeds;
    warned_start = warned_end = false;
    marker = 0;
  } else if (c == '@') {
    marker = 1;
  } else if (marker == 1 && c == '!') {
    marker = 0;
    warn(warned_start, "holds \"@!\": a lookup may take it for a start line");
  } else if (c == end[marker]) {
    if (++marker < end.size()) return;
    marker = 0;
    warn(warned_end, "holds \"@END\": the section ends here when read");
  } else {
    marker = 0;
  }
}

std::int32_t SourceScan::sum() const {
  return open_line ? articles::content_sum("\n", raw_sum) : raw_sum;
}

console::Status check_key(const std::string& key) {
  if (key.empty()) {
    return console::Failure{"the file name gives no key (the key is the name up to its first dot)"};
  }
  if (key.size() > articles::key_limit) {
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

console::Expected<PackResult> pack_sources(const PackList& list, const std::string& output) {
  Block block;
  PackResult result;
  std::vector<Plan> plans;
  std::int32_t sum = 0;
  std::size_t line = 2;  // line 1 is the checksum line
  std::uint64_t size = 0;
  for (const PackPart& part : list.parts) {
    console::Expected<Plan> plan = plan_part(part, block, result.warnings);
    if (!plan) return console::Failure{plan.why()};
    sum = add_sums(sum, plan->sum);
    size += plan->size;
    if (part.kind == PackPart::Kind::section) {
      result.sources.push_back({part.path, line, plan->lines});
      line += 2;
    }
    line += plan->lines;
    plans.push_back(std::move(*plan));
  }
  std::error_code no_size;
  std::uint64_t tail_size = 0;
  if (list.tail) {
    if (console::Status readable = tools::check_regular_file(*list.tail); !readable) {
      return console::Failure{"cannot read " + tools::escaped(*list.tail) + ": " + readable.why()};
    }
    tail_size = 1 + std::filesystem::file_size(*list.tail, no_size);
  }

  // Second pass: the same bytes written, and surveyed as they go out (the warnings about
  // the file, its sum again: a source that changed since the first pass would make a
  // file that fails its check).
  const std::string checksum_line = std::to_string(articles::checksum_for(sum)) + "\r\n";
  const console::Status written = tools::replace_file_with(output, [&](std::FILE* file) {
    const int fd = fileno(file);
    tools::reserve_room(fd, 0, checksum_line.size() + size + tail_size);
    OutputBuffer out;
    out.start(fd);
    SurveyReader reader;
    out.watch([&](std::string_view bytes) { reader.take(bytes); });
    if (console::Status sent = out.add(checksum_line); !sent) return sent;
    for (std::size_t k = 0; k < plans.size(); ++k) {
      const console::Status sent = write_part(list.parts[k], plans[k], block, out, result.warnings);
      if (!sent) return sent;
    }
    if (console::Status sent = out.send(); !sent) return sent;
    out.watch(nullptr);
    result.survey = reader.finish();
    if (out.sent() != checksum_line.size() + size || result.survey.checksum.sum != sum) {
      return console::Status(console::Failure{"a source changed while it was packed"});
    }
    if (list.tail) {
      // Bytes the readers never reach go in as they are, without line-end changes.
      if (console::Status sent = out.add(std::string_view(&console::ctrl_z, 1)); !sent) {
        return sent;
      }
      const console::Status copied =
          for_each_block(*list.tail, block, [&](std::string_view bytes) { return out.add(bytes); });
      if (!copied) return copied;
    }
    return out.send();
  });
  if (!written) {
    return console::Failure{"cannot write " + tools::escaped(output) + ": " + written.why()};
  }
  return result;
}

std::string where_in_sources(const PackResult& packed, const std::string& output,
                             std::size_t line) {
  for (const PackedSource& source : packed.sources) {
    if (line > source.start_line && line <= source.start_line + source.body_lines) {
      return console::format("%s:%d", tools::escaped(source.path), line - source.start_line);
    }
    if (line == source.start_line || line == source.start_line + source.body_lines + 1) {
      return tools::escaped(source.path);
    }
  }
  return console::format("%s:%d", tools::escaped(output), line);
}

}  // namespace kestriad_dat
