// Splitting the data file a line at a time. A section pack can write back exactly (a
// start line with a key a file name gives, body lines ending in CR LF and holding no
// other CR, the end line "@END") becomes a source; anything else is kept as it is. A
// section's body is written out as it is read; when it turns out to be one pack could
// not write (a line that is not CR LF, no end line), its source goes and its bytes are
// read again from the file and kept as text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "common/command_line.h"
#include "common/files.h"
#include "console/base/format.h"
#include "console/files/text_file.h"
#include "features/articles/article_format.h"
#include "file_blocks.h"
#include "line_scan.h"
#include "pack.h"
#include "unpack.h"

namespace kestriad_dat {
namespace {

// A longer line is never taken for a start line, so a line held whole stays small.
constexpr std::size_t start_line_limit = 4096;
// The end line as pack writes it: the marker, then a DOS line end.
const std::string end_line = std::string(articles::end_marker) + "\r\n";
constexpr const char* tail_file_name = "after-ctrl-z.bin";

// The key of a start line pack can write, or nothing: the text after its first "@!" up
// to a blank or control byte, which pack takes and a file name gives back (no "/", and
// no "." since a source's key ends at the first dot).
std::optional<std::string> start_key(std::string_view line) {
  if (line.size() > start_line_limit || !line.ends_with("\r\n")) return std::nullopt;
  line.remove_suffix(2);
  const std::size_t marker = line.find(articles::start_marker);
  if (marker == std::string_view::npos || line.find('\r') != std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t end = marker + articles::start_marker.size();
  while (end < line.size() && static_cast<unsigned char>(line[end]) > ' ') ++end;
  std::string key(line.substr(marker + 2, end - marker - 2));
  if (!check_key(key) || key.find_first_of("/.") != std::string::npos) return std::nullopt;
  return key;
}

// The folder's files are written one at a time (a text is closed before a section
// starts, a start file is written once its source is closed, the tail once the text
// is), so one writer and its buffer serve them all; order.list has one of its own.
class FolderWriter {
 public:
  explicit FolderWriter(const std::string& folder) : folder_(folder) {}
  ~FolderWriter() { discard(); }

  console::Status open(const std::string& name) {
    path_ = folder_ + "/" + name;
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) return checked(tools::system_failure());
    out_.start(fd_);
    return {};
  }
  console::Status add(std::string_view bytes) { return checked(out_.add(bytes)); }
  console::Status add_without_crs(std::string_view bytes) {
    console::Status room = out_.make_room(bytes.size() + copy_overrun);
    if (room) out_.grown_to(drop_crs(bytes, out_.end()));
    return checked(room ? out_.send_if_full() : room);
  }
  console::Status close() {
    console::Status sent = checked(out_.send());
    if (::close(std::exchange(fd_, -1)) != 0 && sent) sent = checked(tools::system_failure());
    return sent;
  }
  // Closes the file, and removes it, unsent.
  void discard() {
    if (fd_ < 0) return;
    ::close(std::exchange(fd_, -1));
    ::unlink(path_.c_str());
  }

 private:
  console::Status checked(console::Status status) const {
    if (status) return status;
    return console::Failure{"cannot write " + tools::escaped(path_) + ": " + status.why()};
  }

  const std::string& folder_;
  int fd_ = -1;
  std::string path_;
  OutputBuffer out_;
};

class Splitter {
 public:
  Splitter(int fd, const std::string& path, const std::string& folder)
      : fd_(fd), path_(path), folder_(folder), out_(folder), list_(folder) {}

  std::vector<std::string> warnings;

  console::Status take(std::string_view block) {
    if (in_tail_) return out_.add(block);
    const std::size_t stop = std::min(block.find(console::ctrl_z), block.size());
    const std::string_view text = block.substr(0, stop);
    sum_ = articles::raw_content_sum(text, sum_);
    console::Status taken = take_text(text);
    offset_ += text.size();
    if (!taken || stop == block.size()) return taken;
    if (console::Status ended = finish_text(); !ended) return ended;
    in_tail_ = true;
    console::Status tail = list_.add(std::string(tail_word) + tail_file_name + "\n");
    if (tail) tail = out_.open(tail_file_name);
    return tail ? out_.add(block.substr(stop + 1)) : tail;
  }

  console::Status finish() {
    if (console::Status done = in_tail_ ? out_.close() : finish_text(); !done) return done;
    const std::int32_t sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum_) -
                                                       static_cast<std::uint32_t>(first_sum_));
    const std::string expected = std::to_string(articles::checksum_for(sum));
    if (first_line_ != expected + "\r\n") {
      warnings.push_back(console::format(
          "1: line 1 is not the checksum line pack writes (\"%s\"): pack of the folder writes "
          "that line in its place",
          expected));
    }
    return list_.close();
  }

  // order.list is written as the parts are found, so that a file of many sections costs
  // no memory for it.
  console::Status start() {
    console::Status opened = list_.open(order_list_name);
    return opened ? list_.add("# The parts in the order pack takes them.\n") : opened;
  }

 private:
  enum class Mode { first_line, text, section };

  // The lines of a section's body that need no look one by one (up to the next holding
  // "@", which may end the section) go out in runs; every other line is taken in the
  // pieces the blocks cut it into.
  console::Status take_text(std::string_view text) {
    for (std::size_t from = 0; from < text.size();) {
      if (mode_ == Mode::section && line_size_ == 0) {
        const BodyLines run = crlf_body_lines(text, from, '@');
        if (console::Status sent = out_.add_without_crs(text.substr(from, run.end - from)); !sent) {
          return sent;
        }
        lines_ += run.count;
        from = run.end;
        if (from == text.size()) break;
      }
      const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
      const std::size_t to =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) + 1
                : text.size();
      if (console::Status taken = take_piece(text.substr(from, to - from), found, offset_ + to);
          !taken) {
        return taken;
      }
      from = to;
    }
    return {};
  }

  // A piece of a line, from the line's start or from where the last piece ended, up to
  // its line feed (ends) or the end of the block; end is the file offset after it.
  console::Status take_piece(std::string_view piece, bool ends, std::uint64_t end) {
    if (line_size_ == 0) line_at_ = end - piece.size();
    line_size_ += piece.size();
    console::Status taken = to_text_                    ? append_text(piece, lines_ + 1)
                            : mode_ == Mode::first_line ? take_first_line(piece)
                            : mode_ == Mode::text       ? take_text_line(piece, ends)
                                                        : take_body_line(piece, ends, end);
    if (ends) {
      ++lines_;
      line_size_ = 0;
      to_text_ = false;
      line_.clear();
      body_crs_ = 0;
      body_cr_ = false;
      if (mode_ == Mode::first_line) mode_ = Mode::text;
    }
    return taken;
  }

  // Line 1 is the checksum line as far as the program's check reads it, 79 characters
  // with its line feed (and the CR bytes after them); the rest of a longer line is
  // content, kept as text.
  console::Status take_first_line(std::string_view piece) {
    std::size_t end = 0;
    for (; end < piece.size() &&
           (first_characters_ < articles::checksum_line_limit || piece[end] == '\r');
         ++end) {
      first_characters_ += piece[end] != '\r';
    }
    // Enough of it to tell it from any checksum line.
    constexpr std::size_t compared = 32;
    if (first_line_.size() < compared) {
      first_line_.append(piece.substr(0, std::min(end, compared - first_line_.size())));
    }
    first_sum_ = articles::raw_content_sum(piece.substr(0, end), first_sum_);
    if (end == piece.size()) return {};
    mode_ = Mode::text;
    to_text_ = true;
    return append_text(piece.substr(end), 1);
  }

  // A line outside the sections is held until it ends, to be looked at for a start
  // line, unless it grows too long to be one.
  console::Status take_text_line(std::string_view piece, bool ends) {
    if (line_size_ > start_line_limit) {
      to_text_ = true;
      if (console::Status held = append_text(line_, lines_ + 1); !held) return held;
      return append_text(piece, lines_ + 1);
    }
    if (!ends) {
      line_.append(piece);
      return {};
    }
    const std::string_view line = line_.empty() ? piece : std::string_view(line_.append(piece));
    if (std::optional<std::string> key = start_key(line)) return start_section(*key, line);
    return append_text(line, lines_ + 1);
  }

  // A body line goes out as it comes, but for a beginning of the end line, held until
  // it is known whether it is that; all that is kept of the rest is whether the line is
  // as pack writes it so far (a CR only as its last byte).
  console::Status take_body_line(std::string_view piece, bool ends, std::uint64_t end) {
    const bool held = line_.size() + piece.size() == line_size_;
    if (held && line_size_ <= end_line.size() &&
        std::string_view(end_line).substr(line_.size()).starts_with(piece)) {
      if (ends) return end_section();
      line_.append(piece);
      return {};
    }
    const bool after_cr = piece.size() > 1 ? piece[piece.size() - 2] == '\r'
                          : line_.empty()  ? body_cr_
                                           : line_.back() == '\r';
    body_crs_ += static_cast<std::size_t>(std::count(line_.begin(), line_.end(), '\r') +
                                          std::count(piece.begin(), piece.end(), '\r'));
    body_cr_ = piece.back() == '\r';
    const bool sound =
        ends ? body_crs_ == 1 && after_cr : body_crs_ == 0 || (body_crs_ == 1 && body_cr_);
    if (!sound) {
      to_text_ = true;
      return keep_section_as_text(end);
    }
    std::string held_bytes = std::move(line_);
    line_.clear();
    if (console::Status sent = out_.add_without_crs(held_bytes); !sent) return sent;
    return out_.add_without_crs(piece);
  }

  console::Status start_section(const std::string& key, std::string_view line) {
    if (console::Status closed = close_text(); !closed) return closed;
    const int copies = ++sections_of_[key];
    const std::string folder =
        copies == 1 ? "" : console::format("again-%d/", static_cast<long long>(copies));
    if (!folder.empty() && ::mkdir((folder_ + "/" + folder).c_str(), 0777) != 0 &&
        errno != EEXIST) {
      return console::Failure{"cannot make " + tools::escaped(folder_ + "/" + folder) + ": " +
                              tools::system_failure().why};
    }
    section_folder_ = folder;
    section_name_ = folder + key + (articles::is_typed_key(key) ? ".ans" : ".txt");
    section_start_.assign(line.substr(0, line.size() - 2));
    section_key_ = key;
    section_at_ = line_at_;
    section_line_ = lines_ + 1;
    mode_ = Mode::section;
    return out_.open(section_name_);
  }

  console::Status end_section() {
    mode_ = Mode::text;
    console::Status done = out_.close();
    if (done && section_start_ != std::string(articles::start_marker) + section_key_) {
      const std::string name = section_folder_ + section_key_ + ".start";
      done = out_.open(name);
      if (done) done = out_.add(section_start_ + "\n");
      if (done) done = out_.close();
      if (done) done = list_.add(std::string(start_word) + name + "\n");
    }
    // order.list leaves out a line starting with "#".
    if (done) done = list_.add((section_name_.starts_with('#') ? "./" : "") + section_name_ + "\n");
    return done;
  }

  // The section is one pack could not write: its bytes up to offset until go into the
  // text as they are in the file.
  console::Status keep_section_as_text(std::uint64_t until) {
    mode_ = Mode::text;
    out_.discard();
    // An again-N folder made for it alone goes with it.
    if (--sections_of_[section_key_] > 0) ::rmdir((folder_ + "/" + section_folder_).c_str());
    for (std::uint64_t at = section_at_; at < until;) {
      const console::Expected<std::string_view> bytes = read_block(fd_, path_, reread_, at);
      if (!bytes) return bytes.status();
      if (bytes->empty()) {
        return console::Failure{"cannot read " + tools::escaped(path_) +
                                ": it grew shorter while it was read"};
      }
      const std::string_view kept = bytes->substr(0, static_cast<std::size_t>(until - at));
      if (console::Status added = append_text(kept, section_line_); !added) return added;
      at += kept.size();
    }
    return {};
  }

  // Bytes kept as they are; line is where they begin, for the warning about a new text.
  console::Status append_text(std::string_view bytes, std::size_t line) {
    if (!in_text_) {
      const std::string name = console::format("text-%d.raw", static_cast<long long>(++texts_));
      console::Status opened = out_.open(name);
      if (opened) opened = list_.add(std::string(text_word) + name + "\n");
      if (!opened) return opened;
      in_text_ = true;
      warnings.push_back(
          console::format("%d: lines pack does not write as a section are kept as they are in %s",
                          static_cast<long long>(line), name));
    }
    return out_.add(bytes);
  }

  console::Status close_text() {
    if (!std::exchange(in_text_, false)) return {};
    return out_.close();
  }

  // The end of the text the program reads: a last line without its line feed, a section
  // with no end line.
  console::Status finish_text() {
    console::Status kept;
    if (mode_ == Mode::section) {
      kept = keep_section_as_text(offset_);
    } else if (mode_ == Mode::text && !to_text_ && line_size_ > 0) {
      kept = append_text(line_, lines_ + 1);
    }
    line_size_ = 0;
    if (!kept) return kept;
    return close_text();
  }

  int fd_;
  const std::string& path_;
  const std::string& folder_;
  Mode mode_ = Mode::first_line;
  std::uint64_t offset_ = 0;  // of the block's first byte in the file
  std::int32_t sum_ = 0;      // of everything up to the first Ctrl-Z, as the program reads it
  // Line 1 as far as the checksum is read from it, the first bytes of it, their sum.
  std::size_t first_characters_ = 0;
  std::string first_line_;
  std::int32_t first_sum_ = 0;
  // The line being taken: the lines before it, its size so far and where it starts, its
  // bytes held while they are looked at, whether the rest of it goes to the text.
  std::size_t lines_ = 0, line_size_ = 0;
  std::uint64_t line_at_ = 0;
  std::string line_;
  bool to_text_ = false;
  // In a body line: its CR bytes so far, and whether its last byte so far is one.
  std::size_t body_crs_ = 0;
  bool body_cr_ = false;
  FolderWriter out_, list_;
  bool in_text_ = false, in_tail_ = false;
  Block reread_;  // for a section's bytes read again while the block being taken is held
  std::string section_folder_, section_name_, section_start_, section_key_;
  std::uint64_t section_at_ = 0;
  std::size_t section_line_ = 0;
  std::map<std::string, int> sections_of_;
  int texts_ = 0;
};

}  // namespace

console::Expected<std::vector<std::string>> split_data_file(const std::string& path,
                                                            const std::string& folder) {
  console::Expected<File> in = open_source(path);
  if (!in) return console::Failure{in.why()};
  const int fd = fileno(in->get());
  Splitter splitter(fd, path, folder);
  Block block;
  console::Status read = splitter.start();
  if (read) {
    read = for_each_block(fd, path, block,
                          [&](std::string_view bytes) { return splitter.take(bytes); });
  }
  if (read) read = splitter.finish();
  if (!read) return console::Failure{read.why()};
  return std::move(splitter.warnings);
}

}  // namespace kestriad_dat
