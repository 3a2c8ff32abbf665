// DOS-style text and binary streams over stdio.
#include "console/files/text_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "console/base/signal_check.h"
#include "console/files/file_system.h"

namespace console {
namespace {
// The bytes a bulk scan passes between two checks for a signal, as the checksum's scan:
// often enough that a signal is acted on at once, rare enough to cost nothing.
constexpr std::size_t signal_check_bytes = 4096;

// How a text stream writes text: each line's bytes, then CR LF for its line feed, added
// to bytes.
void append_as_text_stream(std::string& bytes, std::string_view text) {
  while (!text.empty()) {
    const std::size_t line_feed = text.find('\n');
    const std::size_t run = std::min(line_feed, text.size());
    bytes += text.substr(0, run);
    if (line_feed == std::string_view::npos) break;
    bytes += "\r\n";
    text.remove_prefix(run + 1);
  }
}
}  // namespace

// A directory, a FIFO or a device is no data file: /dev/zero never ends, and a FIFO's
// open or read would wait for a writer. The stream is read through its descriptor, a
// block at a time.
TextReader::TextReader(const char* path) : file_(open_regular_file(path)) {
  if (file_) buffer_.reset(static_cast<char*>(std::aligned_alloc(4096, block_size)));
  if (file_ && !buffer_) ended_ = true;
}

TextReader::TextReader(InMemory, std::string_view bytes)
    : in_memory_(true),
      memory_(bytes),
      buffer_(static_cast<char*>(std::aligned_alloc(4096, block_size))) {
  if (!buffer_) ended_ = true;
}

TextReader::~TextReader() {
  if (file_) std::fclose(file_);
}

// Reads the next block once the last is taken; false at the end of the stream. A block
// is cut at a Ctrl-Z, and nothing after that is read.
bool TextReader::fill() {
  if (held() > 0) return true;
  // Every reader of outside data passes here once a block, however it takes the bytes.
  heed_signals();
  while (!ended_ && is_open()) {
    ssize_t count = 0;
    if (in_memory_) {
      count = static_cast<ssize_t>(std::min(block_size, memory_.size() - memory_at_));
      std::memcpy(buffer_.get(), memory_.data() + memory_at_, static_cast<std::size_t>(count));
      memory_at_ += static_cast<std::size_t>(count);
    } else {
      count = ::read(fileno(file_), buffer_.get(), block_size);
    }
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ended_ = true;
      break;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(count);
    if (const void* stop = std::memchr(buffer_.get(), ctrl_z, end_)) {
      end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.get());
      ended_ = true;
    }
    if (end_ > 0) return true;
  }
  return false;
}

int TextReader::get() {
  while (fill()) {
    const char c = buffer_.get()[begin_++];
    if (c != '\r') return static_cast<unsigned char>(c);
  }
  return -1;
}

std::string_view TextReader::next_piece(std::size_t limit) {
  piece_.clear();
  while (piece_.size() < limit && fill()) {
    // A run up to the next CR, or through the next LF, as far as the piece has room.
    const std::size_t room = std::min(limit - piece_.size(), held());
    const void* line_feed = std::memchr(held_bytes(), '\n', room);
    const std::size_t reach =
        line_feed ? static_cast<std::size_t>(static_cast<const char*>(line_feed) - held_bytes()) + 1
                  : room;
    const void* cr = std::memchr(held_bytes(), '\r', reach);
    const std::size_t run =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - held_bytes()) : reach;
    piece_.append(held_bytes(), run);
    begin_ += run + (cr ? 1 : 0);
    if (!cr && line_feed) break;
  }
  return piece_;
}

std::size_t TextReader::read_piece(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view piece = next_piece(size - 1);
  piece.copy(buffer, piece.size());
  buffer[piece.size()] = '\0';
  return piece.size();
}

namespace {
// Calls each(run) for the runs between the CR bytes of [from, to), empty ones too.
template <class Each>
void for_each_run_between_crs(const char* from, const char* const to, Each each) {
  for (const void* cr; (cr = std::memchr(from, '\r', static_cast<std::size_t>(to - from)));) {
    each(std::string_view(from, static_cast<std::size_t>(static_cast<const char*>(cr) - from)));
    from = static_cast<const char*>(cr) + 1;
  }
  each(std::string_view(from, static_cast<std::size_t>(to - from)));
}
}  // namespace

bool TextReader::pass_piece_holding(std::string_view text, std::size_t limit, const RunSink& take) {
  if (text.empty()) return !next_piece(limit).empty();
  // Pieces end after a line feed and after limit bytes of a line; column counts the
  // bytes of the current piece that have been passed (CR bytes count for nothing). A
  // taker gets those only once the piece is known not to hold the text: until then they
  // wait in pending, which then holds column bytes. The runs for the taker are handed on
  // together, some kilobytes at a time, so that a line costs it no call of its own.
  std::size_t column = 0;
  std::string pending, taken;
  const auto hand = [&](std::string_view run) {
    taken += run;
    if (taken.size() < signal_check_bytes * 16) return;
    take(taken);
    taken.clear();
  };
  const auto hand_all = [&] {
    if (!taken.empty()) take(taken);
  };
  const auto pass = [&](std::size_t count) {
    // A signal is acted on about once every signal_check_bytes passed.
    for (std::size_t checked = 0; checked < count; checked += signal_check_bytes) heed_signals();
    const char* from = held_bytes();
    const char* const to = from + count;
    if (const void* line_feed = memrchr(from, '\n', count)) {
      const char* const piece_start = static_cast<const char*>(line_feed) + 1;
      if (take) {
        hand(pending);
        pending.clear();
        for_each_run_between_crs(from, piece_start, hand);
      }
      from = piece_start;
      column = 0;
    }
    for_each_run_between_crs(from, to, [&](std::string_view run) {
      column += run.size();
      if (take) pending += run;
    });
    if (column >= limit) {
      column %= limit;
      if (take) {
        hand(std::string_view(pending).substr(0, pending.size() - column));
        pending.erase(0, pending.size() - column);
      }
    }
    begin_ += count;
  };
  // Where the file's bytes differ from the text with no CR among them, the text does
  // not start there: such a start is passed over where it stands, its second byte
  // alone mostly enough to tell. Anywhere else the rest of the piece is read as a piece.
  const std::size_t size = text.size();
  const auto may_start_here = [&](const char* at, std::size_t rest) {
    if (rest < size) return true;
    if (size > 1 && at[1] != text[1] && at[1] != '\r') return false;
    return std::memcmp(at, text.data(), size) == 0 || std::memchr(at, '\r', size) != nullptr;
  };
  while (fill()) {
    const char* const bytes = held_bytes();
    const std::size_t count = held();
    std::size_t at = 0;
    for (;; ++at) {
      const void* first = std::memchr(bytes + at, text.front(), count - at);
      at = first ? static_cast<std::size_t>(static_cast<const char*>(first) - bytes) : count;
      if (at == count || may_start_here(bytes + at, count - at)) break;
    }
    pass(at);
    if (held() == 0) continue;
    const std::string_view rest = next_piece(limit - column);
    if (rest.find(text) != std::string_view::npos) {
      if (take) hand_all();
      return true;
    }
    if (take) {
      hand(pending);
      pending.clear();
      hand(rest);
    }
    column = 0;
  }
  if (take) {
    hand(pending);
    hand_all();
  }
  return false;
}

std::string_view TextReader::next_block() {
  if (!fill()) return {};
  const std::string_view bytes(held_bytes(), held());
  begin_ = end_;
  return bytes;
}

void TextReader::rewind() {
  if (!is_open()) return;
  if (file_) lseek(fileno(file_), 0, SEEK_SET);
  memory_at_ = 0;
  begin_ = end_ = 0;
  ended_ = !buffer_;
}

TextWriter::TextWriter(const char* path, Mode mode) {
  if (mode == Mode::append) {
    file_ = std::fopen(path, "ab");
  } else if (Expected<NewFile> made = create_beside(path)) {
    // One that cannot be made is a writer that is not open.
    file_ = made->file;
    new_name_ = std::move(made->name);
    target_ = path;
  }
}

TextWriter::~TextWriter() {
  if (!file_) return;
  if (std::uncaught_exceptions() > exceptions_at_start_) failure_ = "the writing was cut short";
  // A writer that goes unclosed is closed here; a caller that must know how that went
  // closes it itself.
  static_cast<void>(close());
}

TextWriter::TextWriter(TextWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      hand_over_(std::exchange(other.hand_over_, {})),
      new_name_(std::exchange(other.new_name_, {})),
      target_(std::exchange(other.target_, {})),
      failure_(std::exchange(other.failure_, {})) {}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    if (file_) static_cast<void>(close());
    file_ = std::exchange(other.file_, nullptr);
    hand_over_ = std::exchange(other.hand_over_, {});
    new_name_ = std::exchange(other.new_name_, {});
    target_ = std::exchange(other.target_, {});
    failure_ = std::exchange(other.failure_, {});
  }
  return *this;
}

// A full disk, or a printer command that stopped reading: nothing more goes out, and a
// signal that broke a blocked write is acted on at once.
void TextWriter::give_up(std::string why) {
  failure_ = why.empty() ? "a write fell short" : std::move(why);
  heed_signals();
}

void TextWriter::write(std::string_view text) {
  if (!file_ || !failure_.empty()) return;
  // The bytes are put together first, so that the stream is called once however many
  // lines text holds; it is this object's alone, so no call needs the stream's lock.
  stream_bytes_.clear();
  append_as_text_stream(stream_bytes_, text);
  const std::size_t size = stream_bytes_.size();
  if (fwrite_unlocked(stream_bytes_.data(), 1, size, file_) != size) {
    give_up(errno != 0 ? std::strerror(errno) : "");
  }
}

std::string text_stream_bytes(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  append_as_text_stream(bytes, text);
  return bytes;
}

Status TextWriter::close() {
  if (!file_) return Failure{"it was never open"};
  // A writer given up already (or going while an exception unwinds) has acted on its
  // signal: it only discards what it wrote.
  const bool given_up = !failure_.empty();
  Status closed = given_up ? Status(Failure{failure_}) : Status();
  const auto failed_call = [&closed] {
    if (closed) closed = Failure{errno != 0 ? std::strerror(errno) : "a write fell short"};
  };
  errno = 0;
  if (closed && std::fflush(file_) != 0) failed_call();
  if (hand_over_) {
    if (closed && lseek(fileno(file_), 0, SEEK_SET) != 0) failed_call();
    if (closed) closed = hand_over_(fileno(file_));
    hand_over_ = {};
  }
  if (std::fclose(file_) != 0) failed_call();
  file_ = nullptr;
  if (!closed && !given_up) give_up(closed.why());
  if (!new_name_.empty()) {
    errno = 0;
    if (!put_in_place(new_name_, target_.c_str(), closed.ok())) failed_call();
    new_name_.clear();
  }
  return closed;
}

std::size_t read_binary_at(const char* path, std::uint64_t offset, std::span<std::uint8_t> buffer) {
  std::FILE* file = open_regular_file(path);
  if (!file) return 0;
  std::size_t count = 0;
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0) {
    count = std::fread(buffer.data(), 1, buffer.size(), file);
  }
  std::fclose(file);
  return count;
}

}  // namespace console
