// Files as DOS saw them. A text stream read drops every CR byte and ends at the first
// Ctrl-Z; a text stream written sends every "\n" as CR LF. Binary files are read with
// positioning. Only regular files are read: anything else reads as missing. Each object
// closes its file when it goes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "console/format.h"

namespace console {

class TextReader {
 public:
  explicit TextReader(const char* path);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // The next byte (0..255), or -1 at the end of the stream.
  int get();
  // As fgets: up to size - 1 bytes, stopping after an LF, which is kept; always zero
  // terminated. Returns the number of bytes stored: 0 at the end of the stream. A NUL
  // byte of the file is stored like any other, so the count may exceed strlen.
  std::size_t read_piece(char* buffer, std::size_t size);
  void rewind();

 private:
  std::FILE* file_ = nullptr;
  bool ended_ = false;
};

class TextWriter {
 public:
  // replace writes a new file beside path and puts it in place when closed whole (see
  // create_beside); append adds to the file at path, following a link, as the user's own
  // printer file is meant to be.
  enum class Mode { replace, append };
  TextWriter() = default;
  TextWriter(const char* path, Mode mode);
  // Takes over a stream fed to a child process, which close() waits for.
  TextWriter(std::FILE* stream, int child) : file_(stream), child_(child) {}
  ~TextWriter();
  TextWriter(TextWriter&& other) noexcept;
  TextWriter& operator=(TextWriter&& other) noexcept;

  bool is_open() const { return file_ != nullptr; }
  void write(std::string_view text);
  template <class... Args>
  void print(std::string_view format_text, const Args&... args) {
    write(format(format_text, args...));
  }
  // Ends the stream. True when every byte went out and, when replacing, the new file is
  // in place; a replacing writer that fell short (or goes while an exception unwinds)
  // leaves the old file as it was. A signal that broke a wait is acted on here.
  bool close();

 private:
  void give_up();

  std::FILE* file_ = nullptr;
  int child_ = -1;        // a spooler or printer command fed through a pipe
  std::string new_name_;  // while replacing: the new file beside the target
  std::string target_;
  bool failed_ = false;
  int exceptions_at_start_ = std::uncaught_exceptions();
};

// Reads a binary file: up to buffer.size() bytes at offset. Returns the count read, 0
// when the file cannot be opened or holds nothing there. Opens and closes every call.
std::size_t read_binary_at(const char* path, std::uint64_t offset, std::span<std::uint8_t> buffer);

}  // namespace console
