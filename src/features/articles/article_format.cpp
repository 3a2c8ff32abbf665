// The checksum of the article data file: the number on line 1 and the signed byte sum
// of everything after it, as a text stream reads it.
#include "features/articles/article_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A signed byte is its value with the top bit flipped, less 128, so the sum of the
// flipped bytes (which the processor adds unsigned, sixteen at a time) less 128 a byte
// is the signed sum; a CR is made 0 first, which flipped counts 128, that is nothing.
std::int32_t raw_content_sum(std::string_view raw, std::int32_t sum) {
  auto total = static_cast<std::uint32_t>(sum);
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80)), zero = _mm_setzero_si128();
  __m128i flipped_sum = zero;
  for (; i + 16 <= raw.size(); i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw.data() + i));
    const __m128i counted = _mm_xor_si128(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, cr), bytes), flip);
    flipped_sum = _mm_add_epi64(flipped_sum, _mm_sad_epu8(counted, zero));
  }
  const auto halves =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(flipped_sum)) +
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(flipped_sum, flipped_sum)));
  total += static_cast<std::uint32_t>(halves - 128u * i);
#endif
  for (; i < raw.size(); ++i) {
    if (raw[i] != '\r') total = add_byte(total, static_cast<unsigned char>(raw[i]));
  }
  return static_cast<std::int32_t>(total);
}

// Line 1 is the piece a text stream gives first: at most 79 characters (CR bytes are
// none of them), up to and with its line feed. Everything after it is content.
void ChecksumReader::take(std::string_view raw) {
  while (in_first_line_ && !raw.empty()) {
    const char byte = raw.front();
    raw.remove_prefix(1);
    if (byte != '\r') first_line_ += byte;
    in_first_line_ = byte != '\n' && first_line_.size() < checksum_line_limit;
  }
  sum_ = raw_content_sum(raw, sum_);
}

ChecksumReading ChecksumReader::reading() const {
  return {true, checksum_line_value(first_line_), sum_};
}

}  // namespace articles
