// The integrity check of the article data file: the number on line 1 must be one less
// than the signed byte sum of everything after it, as read through a DOS text stream.
#include "features/articles/data_file.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "console/console.h"
#include "console/file_system.h"
#include "console/text_file.h"

namespace articles {
namespace {

std::uint32_t add_byte(std::uint32_t sum, unsigned char byte) {
  // The byte counts as a signed char; unsigned arithmetic gives the 32-bit wrap.
  return sum +
         static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
}

bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::string data_file_path(std::string_view name) {
  return console::find_file_ignoring_case(name);
}

std::int32_t checksum_line_value(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_space(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  std::uint32_t value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(line[i] - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t content_sum(std::string_view content, std::int32_t sum) {
  auto total = static_cast<std::uint32_t>(sum);
  for (char c : content) total = add_byte(total, static_cast<unsigned char>(c));
  return static_cast<std::int32_t>(total);
}

std::int32_t raw_content_sum(std::string_view raw, std::int32_t sum) {
  auto total = static_cast<std::uint32_t>(sum);
  std::size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  // Sixteen bytes at a time: CR bytes made 0, then every byte's value plus 128 (its top
  // bit flipped) added up by the sum of absolute differences from zero.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i top_bit = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;
  for (; i + 16 <= raw.size(); i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw.data() + i));
    bytes = _mm_andnot_si128(_mm_cmpeq_epi8(bytes, cr), bytes);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(_mm_xor_si128(bytes, top_bit), zero));
  }
  const auto biased = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
                      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  total += static_cast<std::uint32_t>(biased - 128u * i);
#endif
  for (; i < raw.size(); ++i) {
    if (raw[i] != '\r') total = add_byte(total, static_cast<unsigned char>(raw[i]));
  }
  return static_cast<std::int32_t>(total);
}

ChecksumReading read_checksum(const char* path) {
  ChecksumReading reading;
  console::TextReader file(path);
  if (!file.is_open()) return reading;
  reading.opened = true;
  char line[checksum_line_limit + 1];
  const std::size_t length = file.read_piece(line, sizeof line);
  reading.stated = checksum_line_value(std::string_view(line, length));
  // A signal that comes during a long check is acted on within a few thousand bytes.
  constexpr std::size_t bytes_between_checks = 4096;
  for (std::string_view block; !(block = file.next_raw_block()).empty();) {
    for (std::size_t at = 0; at < block.size(); at += bytes_between_checks) {
      reading.sum = raw_content_sum(block.substr(at, bytes_between_checks), reading.sum);
      console::heed_signals();
    }
  }
  return reading;
}

void verify_data_file() {
  const ChecksumReading reading = read_checksum(data_file_path("kestriad.dat").c_str());
  if (!reading.opened) console::exit_program(1);
  if (!reading.sound()) {
    console::write_stdout("The KESTRIAD.DAT you have has become corrupted!\n");
    console::exit_program(255);
  }
}

}  // namespace articles
