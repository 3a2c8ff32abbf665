// Files as DOS saw them. A text stream read drops every CR byte and ends at the first
// Ctrl-Z; a text stream written sends every "\n" as CR LF. Binary files are read with
// positioning. Only regular files are read: anything else reads as missing. Each object
// closes its file when it goes. Text streams are read a block at a time, so a byte costs
// no call of its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/base/format.h"
#include "console/base/status.h"

namespace console {

// The byte that ends a DOS text stream: nothing after the first is ever read.
constexpr char ctrl_z = 0x1A;

class TextReader {
 public:
  explicit TextReader(const char* path);
  // A stream of bytes held in memory, read as a file holding them would be (for tests
  // and fuzz targets of the readers); bytes must outlive the reader.
  struct InMemory {};
  TextReader(InMemory, std::string_view bytes);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  bool is_open() const { return file_ != nullptr || in_memory_; }
  // The next byte (0..255), or -1 at the end of the stream.
  int get();
  // As fgets: up to size - 1 bytes, stopping after an LF, which is kept; always zero
  // terminated. Returns the number of bytes stored: 0 at the end of the stream. A NUL
  // byte of the file is stored like any other, so the count may exceed strlen.
  std::size_t read_piece(char* buffer, std::size_t size);
  // The piece read_piece(buffer, limit + 1) would store, good until the next read.
  // Empty at the end of the stream.
  std::string_view next_piece(std::size_t limit);
  // Reads pieces of at most limit bytes, as next_piece would, up to and including the
  // first that holds text; false when none does. The pieces before it are passed over
  // in bulk: only a piece that holds text's first byte is read as a piece. Given take,
  // the pieces passed go to it as they are passed, in runs of any length that join up
  // to them (CR bytes dropped, as in the pieces): for a reader that only copies them.
  using RunSink = std::function<void(std::string_view run)>;
  bool pass_piece_holding(std::string_view text, std::size_t limit, const RunSink& take = {});
  // The bytes of the stream from here as the file holds them, CR bytes and all, up to
  // the end of the block read last or next: for a reader that takes the stream in bulk.
  // Empty at the end of the stream.
  std::string_view next_block();
  void rewind();

  static constexpr std::size_t block_size = 128 * 1024;

 private:
  bool fill();
  std::size_t held() const { return end_ - begin_; }
  const char* held_bytes() const { return buffer_.get() + begin_; }

  struct FreeBlock {
    void operator()(char* block) const { std::free(block); }
  };

  std::FILE* file_ = nullptr;  // read through its descriptor, never its own buffer
  bool in_memory_ = false;
  std::string_view memory_;  // the bytes of a stream in memory, from memory_at_ on unread
  std::size_t memory_at_ = 0;
  bool ended_ = false;  // the file's end, a Ctrl-Z or a failed read has been met
  // The block read last, its bytes not yet taken at [begin_, end_); page aligned, which
  // the kernel copies into fastest.
  std::unique_ptr<char, FreeBlock> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  std::string piece_;
};

class TextWriter {
 public:
  // replace writes a new file beside path and puts it in place when closed whole (see
  // create_beside); append adds to the file at path, following a link, as the user's own
  // printer file is meant to be.
  enum class Mode { replace, append };
  TextWriter() = default;
  TextWriter(const char* path, Mode mode);
  // Takes over a stream whose bytes close() hands over whole, as the stream's
  // descriptor rewound to its start, to hand_over, which says whether they were taken.
  TextWriter(std::FILE* stream, std::function<Status(int)> hand_over)
      : file_(stream), hand_over_(std::move(hand_over)) {}
  ~TextWriter();
  TextWriter(TextWriter&& other) noexcept;
  TextWriter& operator=(TextWriter&& other) noexcept;

  bool is_open() const { return file_ != nullptr; }
  void write(std::string_view text);
  template <class... Args>
  void print(std::string_view format_text, const Args&... args) {
    write(format(format_text, args...));
  }
  // Ends the stream. Done when every byte went out and, when replacing, the new file is
  // in place; a replacing writer that fell short (or goes while an exception unwinds)
  // leaves the old file as it was. A signal that broke a wait is acted on here.
  [[nodiscard]] Status close();

 private:
  void give_up(std::string why);

  std::FILE* file_ = nullptr;
  std::function<Status(int)> hand_over_;  // a printout for a spooler or printer command
  std::string new_name_;                  // while replacing: the new file beside the target
  std::string target_;
  std::string failure_;       // why the writing stopped; empty while all went out
  std::string stream_bytes_;  // what the last write sent, its line feeds as CR LF
  int exceptions_at_start_ = std::uncaught_exceptions();
};

// The bytes a text stream written with text holds: each "\n" as CR LF.
[[nodiscard]] std::string text_stream_bytes(std::string_view text);

// Reads a binary file: up to buffer.size() bytes at offset. Returns the count read, 0
// when the file cannot be opened or holds nothing there. Opens and closes every call.
std::size_t read_binary_at(const char* path, std::uint64_t offset, std::span<std::uint8_t> buffer);

}  // namespace console
