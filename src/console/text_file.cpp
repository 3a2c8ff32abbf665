// DOS-style text and binary streams over stdio.
#include "console/text_file.h"

#include <sys/wait.h>

#include <cerrno>
#include <utility>

#include "console/console.h"
#include "console/file_system.h"

namespace console {
namespace {
constexpr int ctrl_z = 0x1A;
}

// A directory, a FIFO or a device is no data file: /dev/zero never ends, and a FIFO's
// open or read would wait for a writer.
TextReader::TextReader(const char* path) : file_(open_regular_file(path)) {}

TextReader::~TextReader() {
  if (file_) std::fclose(file_);
}

int TextReader::get() {
  if (!file_ || ended_) return -1;
  for (;;) {
    const int c = std::getc(file_);
    if (c == '\r') continue;
    if (c == EOF || c == ctrl_z) {
      ended_ = true;
      return -1;
    }
    return c;
  }
}

std::size_t TextReader::read_piece(char* buffer, std::size_t size) {
  if (size == 0) return 0;
  std::size_t count = 0;
  while (count + 1 < size) {
    const int c = get();
    if (c < 0) break;
    buffer[count++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[count] = '\0';
  return count;
}

void TextReader::rewind() {
  if (!file_) return;
  std::rewind(file_);
  ended_ = false;
}

TextWriter::TextWriter(const char* path, Mode mode) {
  if (mode == Mode::append) {
    file_ = std::fopen(path, "ab");
  } else {
    file_ = create_beside(path, new_name_);
    target_ = path;
  }
}

TextWriter::~TextWriter() {
  if (std::uncaught_exceptions() > exceptions_at_start_) failed_ = true;
  close();
}

TextWriter::TextWriter(TextWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      child_(std::exchange(other.child_, -1)),
      new_name_(std::exchange(other.new_name_, {})),
      target_(std::exchange(other.target_, {})),
      failed_(other.failed_) {}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    close();
    file_ = std::exchange(other.file_, nullptr);
    child_ = std::exchange(other.child_, -1);
    new_name_ = std::exchange(other.new_name_, {});
    target_ = std::exchange(other.target_, {});
    failed_ = other.failed_;
  }
  return *this;
}

// A full disk, or a printer command that stopped reading: nothing more goes out, and a
// signal that broke a blocked write is acted on at once.
void TextWriter::give_up() {
  failed_ = true;
  heed_signals();
}

void TextWriter::write(std::string_view text) {
  if (!file_ || failed_) return;
  for (char c : text) {
    if ((c == '\n' && std::putc('\r', file_) == EOF) || std::putc(c, file_) == EOF) {
      give_up();
      return;
    }
  }
}

bool TextWriter::close() {
  if (!file_) return false;
  // A writer given up already (or going while an exception unwinds) has acted on its
  // signal: it only discards what it wrote.
  const bool given_up = failed_;
  bool whole = !given_up && std::fflush(file_) == 0;
  whole = std::fclose(file_) == 0 && whole;
  file_ = nullptr;
  if (!whole && !given_up) give_up();
  if (!new_name_.empty()) {
    whole = put_in_place(new_name_, target_.c_str(), whole);
    new_name_.clear();
  }
  if (child_ > 0) {
    // The pipe is closed; a command that goes on running is waited for only until a
    // signal asks the run to end.
    while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) heed_signals();
    child_ = -1;
  }
  return whole;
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
