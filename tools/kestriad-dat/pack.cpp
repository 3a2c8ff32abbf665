// Packing section sources into KESTRIAD.DAT. The source's bytes go in as they are
// (code page 437), CR bytes dropped as the program's reader drops them, and the
// checksum line is the one the program's check accepts. The checksum comes first in the
// file, so the sources are read twice: once to check them, sum what will be written and
// learn where in the file each part will stand, once to write it; each a block at a
// time, so no more of a source is held than a block.
#include "pack.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/command_line.h"
#include "common/files.h"
#include "console/base/format.h"
#include "features/articles/data_file.h"
#include "features/articles/sections.h"
#include "file_blocks.h"
#include "line_scan.h"
#include "source_scan.h"

namespace kestriad_dat {
namespace {

std::int32_t line_sum(std::string_view text, std::int32_t sum = 0) {
  return articles::content_sum("\n", articles::content_sum(text, sum));
}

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
  if (line.find('\n') != std::string::npos || line.find(console::ctrl_z) != std::string::npos) {
    return console::Failure{tools::escaped(path) + ": a start line is one line, without a Ctrl-Z"};
  }
  if (line.find(start) == std::string::npos) {
    return console::Failure{tools::escaped(path) + ": does not hold \"" + tools::escaped(start) +
                            "\", the start line of " + tools::escaped(part.path)};
  }
  return line;
}

// What the first pass learns of a part: whether pack takes it, and if so what it adds
// to the file.
struct PartPlan {
  console::Status problem;
  std::string start;  // a section's start line
  std::vector<std::string> warnings;
  std::int32_t sum = 0;
  std::uint64_t size = 0;
  std::size_t lines = 0;  // a section's body lines, the line feeds of a text
};

// The part's start line, if it is a section.
PartPlan start_plan(const PackPart& part) {
  PartPlan plan;
  if (part.kind != PackPart::Kind::section) return plan;
  console::Expected<std::string> own = start_line_of(part);
  if (own) {
    plan.start = std::move(*own);
  } else {
    plan.problem = console::Failure{own.why()};
  }
  return plan;
}

// The rest of the plan, from a scan of the part, once it has its start line.
void plan_part(const PackPart& part, PartPlan& plan, Block& block) {
  if (!plan.problem) return;
  const bool section = part.kind == PackPart::Kind::section;
  std::vector<std::string> ignored;
  SourceScan scan(part.path, section ? plan.warnings : ignored);
  plan.problem =
      for_each_block(part.path, block, [&](std::string_view bytes) { return scan.take(bytes); });
  if (section) {
    plan.sum = line_sum(articles::end_marker, add_sums(line_sum(plan.start), scan.sum()));
    plan.size = plan.start.size() + 2 + scan.size() + articles::end_marker.size() + 2;
    plan.lines = scan.lines();
  } else {
    plan.sum = scan.raw_sum();
    plan.size = scan.raw_size();
    plan.lines = scan.line_feeds();
  }
}

struct PartWrite {
  console::Status done;
  std::size_t lone_crs = 0;
};

PartWrite write_part(const PackPart& part, const PartPlan& plan, Block& block, OutputBuffer& out) {
  PartWrite write;
  const bool section = part.kind == PackPart::Kind::section;
  if (section) write.done = out.add(plan.start + "\r\n");
  bool after_cr = false, open_line = false;
  if (write.done) {
    write.done = for_each_block(part.path, block, [&](std::string_view bytes) {
      if (!section) return out.add(bytes);
      if (console::Status room = out.make_room(2 * bytes.size() + copy_overrun); !room) {
        return room;
      }
      char* to = out.end();
      write.lone_crs += append_as_crlf(bytes, to, after_cr);
      out.grown_to(to);
      // A line is open after the last line feed unless only CR bytes follow it.
      const std::size_t last = bytes.rfind('\n');
      if (last != std::string_view::npos) open_line = false;
      const std::size_t after = last == std::string_view::npos ? 0 : last + 1;
      open_line = open_line || bytes.find_first_not_of('\r', after) != std::string_view::npos;
      return out.send_if_full();
    });
  }
  if (write.done && section) write.done = out.add(open_line ? "\r\n@END\r\n" : "@END\r\n");
  return write;
}

}  // namespace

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

std::string key_of_source(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.substr(0, name.find('.'));
}

console::Expected<PackResult> pack_sources(const PackList& list, const std::string& output) {
  Block block;
  std::vector<PartPlan> plans;
  for (const PackPart& part : list.parts) {
    PartPlan& plan = plans.emplace_back(start_plan(part));
    plan_part(part, plan, block);
    if (!plan.problem) return console::Failure{plan.problem.why()};
  }
  PackResult result;
  std::int32_t sum = 0;
  std::size_t line = 2;  // line 1 is the checksum line
  std::uint64_t size = 0;
  for (std::size_t k = 0; k < plans.size(); ++k) {
    const PartPlan& plan = plans[k];
    result.warnings.insert(result.warnings.end(), plan.warnings.begin(), plan.warnings.end());
    sum = add_sums(sum, plan.sum);
    if (list.parts[k].kind == PackPart::Kind::section) {
      result.sources.push_back({list.parts[k].path, line, plan.lines});
      line += plan.lines + 2;
    } else {
      line += plan.lines;
    }
    size += plan.size;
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
      const PartWrite write = write_part(list.parts[k], plans[k], block, out);
      if (!write.done) return write.done;
      if (write.lone_crs > 0) {
        result.warnings.push_back(console::format(
            "%s: %d CR bytes without a line feed after them: the program drops them, so the "
            "lines they end run together",
            tools::escaped(list.parts[k].path), static_cast<long long>(write.lone_crs)));
      }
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
