// DOS-style text and binary streams over stdio.
#include "console/text_file.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <utility>

namespace console {
namespace {
constexpr int ctrl_z = 0x1A;
}

TextReader::TextReader(const char* path) : file_(std::fopen(path, "rb")) {
  // A directory opens on Linux but is no file to read, as it was none to DOS.
  struct stat status;
  if (file_ && fstat(fileno(file_), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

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

TextWriter::TextWriter(const char* path, Mode mode)
    : file_(std::fopen(path, mode == Mode::replace ? "wb" : "ab")) {}

TextWriter::~TextWriter() {
  close();
}

TextWriter::TextWriter(TextWriter&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), child_(std::exchange(other.child_, -1)) {}

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
  if (this != &other) {
    close();
    file_ = std::exchange(other.file_, nullptr);
    child_ = std::exchange(other.child_, -1);
  }
  return *this;
}

void TextWriter::write(std::string_view text) {
  if (!file_) return;
  for (char c : text) {
    if (c == '\n') std::putc('\r', file_);
    std::putc(c, file_);
  }
}

void TextWriter::close() {
  if (!file_) return;
  std::fclose(file_);
  file_ = nullptr;
  if (child_ > 0) {
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
  }
}

std::size_t read_binary_at(const char* path, std::uint64_t offset, std::span<std::uint8_t> buffer) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return 0;
  std::size_t count = 0;
  if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0) {
    count = std::fread(buffer.data(), 1, buffer.size(), file);
  }
  std::fclose(file);
  return count;
}

}  // namespace console
