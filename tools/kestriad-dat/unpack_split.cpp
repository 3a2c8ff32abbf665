// Splitting the data file a line at a time. A section pack can write back exactly (a
// start line with a key a file name gives, body lines ending in CR LF and holding no
// other CR, the end line "@END") becomes a source; anything else is kept as it is. A
// section's body is looked at and written out as it is read; when it turns out to be
// one pack could not write (a line that is not CR LF, no end line), its source goes and
// its bytes are read again from the file and kept as text.
#include "unpack_split.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "common/command_line.h"
#include "common/files.h"
#include "console/base/format.h"
#include "features/articles/article_format.h"
#include "features/articles/data_file.h"
#include "features/articles/sections.h"
#include "file_blocks.h"
#include "folder_file.h"
#include "line_scan.h"
#include "pack.h"
#include "section_body.h"

namespace kestriad_dat {
namespace {

// A longer line is never taken for a start line, so a line held whole stays small.
constexpr std::size_t start_line_limit = 4096;
constexpr std::string_view crlf = "\r\n";
constexpr std::string_view end_line = "@END\r\n";

// The key of a start line pack can write, or nothing: the text after its first "@!" up
// to a blank or control byte, which pack takes and a file name gives back (no "/", and
// no "." since a source's key ends at the first dot).
std::optional<std::string> start_key(std::string_view line) {
  if (line.size() > start_line_limit || !line.ends_with(crlf)) return std::nullopt;
  line.remove_suffix(crlf.size());
  if (line.find('\r') != std::string_view::npos) return std::nullopt;
  const std::size_t marker = line.find(articles::start_marker);
  if (marker == std::string_view::npos) return std::nullopt;
  std::size_t end = marker + articles::start_marker.size();
  while (end < line.size() && static_cast<unsigned char>(line[end]) > ' ') ++end;
  std::string key(line.substr(marker + 2, end - marker - 2));
  if (!check_key(key) || key.find_first_of("/.") != std::string::npos) return std::nullopt;
  return key;
}

class Splitter {
 public:
  // size is the data file's, which no file of the folder but order.list outgrows.
  Splitter(int fd, const std::string& path, const std::string& folder, std::uint64_t size,
           Split& split)
      : fd_(fd), path_(path), folder_(folder), split_(split), out_(size) {}

  console::Status take(std::string_view block) {
    if (tail_) return tail_->add(block);
    const std::size_t stop = std::min(block.find(console::ctrl_z), block.size());
    std::string_view text = block.substr(0, stop);
    sum_ = articles::raw_content_sum(text, sum_);
    block_ = text;
    console::Status taken = take_text(text);
    // The body read so far goes out; its lines are looked at before the next block.
    if (taken && mode_ == Mode::section) {
      taken = body_.add(text.substr(static_cast<std::size_t>(body_written_to_ - offset_)));
      body_written_to_ = offset_ + text.size();
    }
    offset_ += text.size();
    if (taken && stop < block.size()) {
      taken = finish_text();
      if (taken) taken = open_tail(block.substr(stop + 1));
    }
    return taken;
  }

  console::Status finish() {
    console::Status done = tail_ ? tail_->close() : finish_text();
    if (!done) return done;
    if (tail_) order_ += std::string(tail_word) + tail_file_name + "\n";
    const std::string expected = std::to_string(articles::checksum_for(content_sum(sum_))) + "\r\n";
    if (first_line_ != expected) {
      split_.warnings.push_back(console::format(
          "1: line 1 is not the checksum line pack writes (\"%s\"): pack of the folder writes "
          "that line in its place",
          expected.substr(0, expected.size() - 2)));
    }
    console::Expected<FolderFile> order = create(order_list_name);
    if (!order) return order.status();
    if (console::Status added = order->add(order_); !added) return added;
    return order->close();
  }

 private:
  enum class Mode { first_line, text, section };

  console::Status take_text(std::string_view text) {
    for (std::size_t from = 0; from < text.size();) {
      // The body lines up to the next that holds "@" (which may end the section) or is
      // not as pack writes it go out together; that one is taken alone, below.
      if (mode_ == Mode::section && carried_.empty() && !long_line_ && !long_body_line_) {
        const BodyLines run = crlf_body_lines(text, from, '@');
        line_number_ += run.count;
        from = run.end;
        if (from == text.size()) break;
      }
      const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
      if (found == nullptr) return carry(text.substr(from), offset_ + from);
      const auto to = static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) + 1;
      console::Status taken;
      if (long_body_line_) {
        taken = end_long_body_line(text.substr(from, to - from), offset_ + to);
      } else if (carried_.empty()) {
        taken = take_line(text.substr(from, to - from), offset_ + from);
      } else {
        carried_.append(text.substr(from, to - from));
        taken = take_line(carried_, carried_at_);
        carried_.clear();
      }
      if (!taken) return taken;
      from = to;
    }
    return {};
  }

  // The start of a line whose end is in a later block; one too long to be a start line
  // is taken as text now, or, in a section's body, followed without being held.
  console::Status carry(std::string_view part, std::uint64_t at) {
    if (long_line_) return append_text(part, line_number_ + 1);
    if (long_body_line_) return follow_long_body_line(part, at + part.size());
    if (carried_.empty()) carried_at_ = at;
    carried_.append(part);
    if (carried_.size() <= start_line_limit) return {};
    const std::string line = std::move(carried_);
    carried_.clear();
    if (mode_ == Mode::section) {
      long_body_line_ = true;
      long_body_cr_ = false;
      return follow_long_body_line(line, at + part.size());
    }
    long_line_ = true;
    if (mode_ == Mode::first_line) return take_first_line(line);
    return append_text(line, line_number_ + 1);
  }

  // More of a body line too long to hold, up to offset end: all that is kept of it is
  // whether it is as pack writes it so far (a CR only as its last byte). One that is not
  // makes the section text, up to here, and the rest of the line goes after it.
  console::Status follow_long_body_line(std::string_view part, std::uint64_t end) {
    if (part.empty()) return {};
    const std::size_t cr = part.find('\r');
    if (!long_body_cr_ && (cr == std::string_view::npos || cr == part.size() - 1)) {
      long_body_cr_ = part.back() == '\r';
      return {};
    }
    long_body_line_ = false;
    long_line_ = true;
    return keep_section_as_text(end);
  }

  // The last of a long body line, its line feed at offset end - 1.
  console::Status end_long_body_line(std::string_view last, std::uint64_t end) {
    long_body_line_ = false;
    ++line_number_;
    const bool sound = last.size() == 1
                           ? long_body_cr_
                           : !long_body_cr_ && last[last.size() - 2] == '\r' &&
                                 std::memchr(last.data(), '\r', last.size() - 2) == nullptr;
    return sound ? console::Status() : keep_section_as_text(end);
  }

  console::Status take_line(std::string_view line, std::uint64_t at) {
    ++line_number_;
    if (long_line_) {
      long_line_ = false;
      return append_text(line, line_number_);
    }
    if (mode_ == Mode::first_line) return take_first_line(line);
    if (mode_ == Mode::section) {
      if (line == end_line) return end_section(at);
      if (line.size() >= 2 && line.ends_with(crlf) &&
          std::memchr(line.data(), '\r', line.size() - 2) == nullptr) {
        return {};  // a body line, written with the rest of its block
      }
      if (console::Status kept = keep_section_as_text(at); !kept) return kept;
      return append_text(line, line_number_);
    }
    if (std::optional<std::string> key = start_key(line)) return start_section(*key, line, at);
    return append_text(line, line_number_);
  }

  // Line 1 is the checksum line as far as the program's check reads it, 79 characters
  // with its line feed; the rest of a longer line is content, kept as text.
  console::Status take_first_line(std::string_view line) {
    mode_ = Mode::text;
    std::size_t characters = 0, end = 0;
    for (; end < line.size() && characters < articles::checksum_line_limit; ++end) {
      characters += line[end] != '\r';
    }
    while (end < line.size() && line[end] == '\r') ++end;
    first_line_ = line.substr(0, std::min(end, start_line_limit));
    first_line_sum_ = articles::raw_content_sum(line.substr(0, end));
    return end < line.size() ? append_text(line.substr(end), 1) : console::Status();
  }

  std::int32_t content_sum(std::int32_t sum) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) -
                                     static_cast<std::uint32_t>(first_line_sum_));
  }

  console::Status start_section(const std::string& key, std::string_view line, std::uint64_t at) {
    if (console::Status closed = close_text(); !closed) return closed;
    const int copies = ++sections_of_[key];
    const std::string folder =
        copies == 1 ? "" : console::format("again-%d/", static_cast<long long>(copies));
    if (!folder.empty() && ::mkdir((folder_ + "/" + folder).c_str(), 0777) != 0 &&
        errno != EEXIST) {
      return console::Failure{"cannot make " + tools::escaped(folder_ + "/" + folder) + ": " +
                              tools::system_failure().why};
    }
    section_name_ = folder + key + (articles::is_typed_key(key) ? ".ans" : ".txt");
    section_start_.assign(line.substr(0, line.size() - 2));
    section_key_ = key;
    section_at_ = at;
    body_at_ = at + line.size();
    section_line_ = line_number_;
    mode_ = Mode::section;
    body_written_to_ = body_at_;
    return body_.open(folder_ + "/" + section_name_);
  }

  // The end line stands at offset at: in this block, or begun in the one before, whose
  // bytes have gone out with the body.
  console::Status end_section(std::uint64_t at) {
    mode_ = Mode::text;
    std::uint64_t written_of_end = 0;
    if (at >= body_written_to_) {
      const std::size_t from = static_cast<std::size_t>(body_written_to_ - offset_);
      if (console::Status added = body_.add(block_.substr(from, at - body_written_to_)); !added) {
        return added;
      }
    } else {
      std::string begun(end_line.substr(0, static_cast<std::size_t>(body_written_to_ - at)));
      std::erase(begun, '\r');
      written_of_end = begun.size();
    }
    if (console::Status closed = body_.close(written_of_end); !closed) return closed;
    const std::size_t slash = section_name_.rfind('/') + 1;
    if (section_start_ != std::string(articles::start_marker) + section_key_) {
      const std::string name = section_name_.substr(0, slash) + section_key_ + ".start";
      console::Expected<FolderFile> start = create(name);
      if (!start) return start.status();
      if (console::Status added = start->add(section_start_ + "\n"); !added) return added;
      if (console::Status closed = start->close(); !closed) return closed;
      order_ += std::string(start_word) + name + "\n";
    }
    // order.list leaves out a line starting with "#".
    order_ += (section_name_.starts_with('#') ? "./" : "") + section_name_ + "\n";
    return {};
  }

  // The section begun at offset at is one pack could not write: its bytes so far go
  // into the text as they are in the file.
  console::Status keep_section_as_text(std::uint64_t until) {
    mode_ = Mode::text;
    body_.discard();
    // An again-N folder made for it alone goes with it.
    if (--sections_of_[section_key_] > 0) {
      ::rmdir((folder_ + "/" + section_name_.substr(0, section_name_.rfind('/'))).c_str());
    }
    reread_.fit(until - section_at_);
    for (std::uint64_t at = section_at_; at < until;) {
      const console::Expected<std::string_view> bytes = read_block(fd_, path_, reread_, at);
      if (!bytes) return bytes.status();
      if (bytes->empty()) return grew_shorter(path_);
      const std::string_view kept = bytes->substr(0, static_cast<std::size_t>(until - at));
      if (console::Status added = append_text(kept, section_line_); !added) return added;
      at += kept.size();
    }
    return {};
  }

  // Bytes kept as they are; line is where they begin, for the warning about a new text.
  console::Status append_text(std::string_view bytes, std::size_t line) {
    if (!text_) {
      const std::string name = console::format("text-%d.raw", static_cast<long long>(++texts_));
      console::Expected<FolderFile> text = create(name);
      if (!text) return text.status();
      text_.emplace(std::move(*text));
      order_ += std::string(text_word) + name + "\n";
      split_.warnings.push_back(
          console::format("%d: lines pack does not write as a section are kept as they are in %s",
                          static_cast<long long>(line), name));
    }
    return text_->add(bytes);
  }

  console::Status close_text() {
    if (!text_) return {};
    console::Status closed = text_->close();
    text_.reset();
    return closed;
  }

  // The end of the text the program reads: a last line without its line feed, a section
  // with no end line.
  console::Status finish_text() {
    if (!carried_.empty() || long_line_) {
      const std::string line = std::move(carried_);
      carried_.clear();
      if (mode_ == Mode::first_line) {
        if (console::Status taken = take_first_line(line); !taken) return taken;
      } else {
        if (mode_ == Mode::section) {
          if (console::Status kept = keep_section_as_text(carried_at_); !kept) return kept;
        }
        if (console::Status kept = append_text(line, line_number_ + 1); !kept) return kept;
      }
    }
    if (mode_ == Mode::section) {
      if (console::Status kept = keep_section_as_text(offset_); !kept) return kept;
    }
    return close_text();
  }

  console::Status open_tail(std::string_view first) {
    console::Expected<FolderFile> tail = create(tail_file_name);
    if (!tail) return tail.status();
    tail_.emplace(std::move(*tail));
    return tail_->add(first);
  }

  console::Expected<FolderFile> create(const std::string& name) {
    return FolderFile::create(folder_ + "/" + name, out_);
  }

  int fd_;
  const std::string& path_;
  const std::string& folder_;
  Split& split_;
  Mode mode_ = Mode::first_line;
  std::uint64_t offset_ = 0;  // of the block's first byte in the file
  std::string carried_;
  std::uint64_t carried_at_ = 0;
  bool long_line_ = false;  // the rest of a line too long to hold goes to the text
  // A body line too long to hold, as pack writes it so far, and whether its last byte
  // so far is a CR.
  bool long_body_line_ = false, long_body_cr_ = false;
  std::size_t line_number_ = 0;
  std::int32_t sum_ = 0;  // of everything up to the first Ctrl-Z, as the program reads it
  std::int32_t first_line_sum_ = 0;
  std::string first_line_;
  // The folder's files are written one at a time (a text is closed before a section
  // starts, the start file is written once the body is closed, the tail once the text
  // is, order.list last), so one buffer serves them all; the body has its own.
  OutputBuffer out_;
  std::optional<FolderFile> text_, tail_;
  std::string_view block_;  // the text of the block being taken, from offset_ on
  SectionBody body_;
  Block reread_;  // for a section's bytes read again while the block being taken is held
  std::uint64_t body_written_to_ = 0;  // the offset the body has gone out up to
  std::string section_name_, section_start_, section_key_;
  std::uint64_t section_at_ = 0, body_at_ = 0;
  std::size_t section_line_ = 0;
  std::map<std::string, int> sections_of_;
  int texts_ = 0;
  std::string order_ = "# The parts in the order pack takes them.\n";
};

}  // namespace

console::Expected<Split> split_data_file(const std::string& path, const std::string& folder) {
  console::Expected<File> in = open_source(path);
  if (!in) return console::Failure{in.why()};
  const int fd = fileno(in->get());
  Split split;
  Splitter splitter(fd, path, folder, size_of(fd).value_or(OutputBuffer::write_size), split);
  Block block;
  console::Status read =
      for_each_block(fd, path, block, [&](std::string_view bytes) { return splitter.take(bytes); });
  if (read) read = splitter.finish();
  if (!read) return console::Failure{read.why()};
  return split;
}

}  // namespace kestriad_dat
