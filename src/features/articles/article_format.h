// The article data file KESTRIAD.DAT as bytes: its checksum line and sum, its section
// markers, the pieces its readers take it in, and the limits of the screens that show
// it. The program's readers and kestriad-dat's both hold to what is said here; the
// stream rules themselves (CR bytes dropped, the first Ctrl-Z ends the file) are the
// text stream's, in console/files/text_file.h.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace articles {

// The file in the current directory: the section readers ask for it by this name, the
// integrity check by the other (DOS names were one file in either case).
constexpr const char* data_file_name = "KESTRIAD.DAT";
constexpr const char* check_file_name = "kestriad.dat";

// Line 1 is taken as at most this many characters, its line end included.
constexpr std::size_t checksum_line_limit = 79;

// The number a checksum line holds: leading white space, an optional sign, then digits
// up to the first other character (none: 0), wrapping at 32 bits.
std::int32_t checksum_line_value(std::string_view line);

// The signed byte sum of content in 32-bit wrapping arithmetic (0x80..0xFF count as
// their value less 256).
std::int32_t content_sum(std::string_view content, std::int32_t sum = 0);

// The same sum of what a text stream reads out of raw bytes (a Ctrl-Z among them is
// summed like any other byte): CR bytes count for nothing. The one fast sum, many bytes
// a step, as many as the processor takes at once.
std::int32_t raw_content_sum(std::string_view raw, std::int32_t sum = 0);

// The widths the sum can be taken in, a byte at a time or a vector register of the
// kind named; raw_content_sum takes the widest this processor has. Each gives the same
// sum, which the tests hold it to.
enum class SumWidth { bytes, sse2, avx2 };
SumWidth widest_sum_width();
std::int32_t raw_content_sum(std::string_view raw, std::int32_t sum, SumWidth width);

// The number line 1 must hold for content whose byte sum is sum: one less than it.
constexpr std::int32_t checksum_for(std::int32_t sum) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) - 1u);
}

struct ChecksumReading {
  bool opened = false;
  std::int32_t stated = 0;  // the number on line 1
  std::int32_t sum = 0;     // the sum of the content as read
  bool sound() const { return opened && stated == checksum_for(sum); }
};

// The integrity check's reading of a stream, from its bytes as they come in blocks (CR
// bytes among them, nothing after the first Ctrl-Z): line 1, then the sum of the rest.
class ChecksumReader {
 public:
  void take(std::string_view raw);
  // What the bytes so far give, as from a file that opened.
  ChecksumReading reading() const;

 private:
  std::string first_line_;
  bool in_first_line_ = true;
  std::int32_t sum_ = 0;
};

// The readers take the data file in pieces of at most 98 characters, a line feed
// included, and test each piece for the markers on its own.
constexpr std::size_t data_piece_limit = 98;
constexpr std::string_view start_marker = "@!";
constexpr std::string_view end_marker = "@END";
constexpr std::string_view index_key = "ROVEN_SETUP";
constexpr std::string_view index_end_marker = "}";

// The program forms "@!" + key in a 20-byte buffer.
constexpr std::size_t key_limit = 17;

// The article index: 20 slots of a title, its line end and the zero byte.
constexpr int max_article_titles = 20;
constexpr int article_title_slot = 30;
constexpr std::size_t title_limit = article_title_slot - 2;

// The pager stores pieces of at most 78 characters, a line feed included: a line of
// up to 77 characters is one row.
constexpr std::size_t article_piece_limit = 78;
constexpr std::size_t paged_line_limit = article_piece_limit - 1;

// The sections the program asks for by name, besides the index: paged ones (and the
// numbered articles, paged too) and typed ones (ANSI art, no line limit).
constexpr std::array<std::string_view, 4> paged_named_keys = {"COMPLETE", "LOCAL", "INFORMATION",
                                                              "KESTRIAD"};
constexpr std::array<std::string_view, 8> typed_keys = {"TH",    "QUILLFEN", "DICEHAVEN", "PX",
                                                        "ZOVRA", "INTERNET", "WWW",       "TELNET"};

constexpr bool is_typed_key(std::string_view key) {
  return std::find(typed_keys.begin(), typed_keys.end(), key) != typed_keys.end();
}

}  // namespace articles
