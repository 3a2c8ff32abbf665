// The checksum of the article data file: the number on line 1 and the signed byte sum
// of everything after it, as a text stream reads it.
#include "features/articles/article_format.h"

#if defined(__SSE2__)
#include <immintrin.h>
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
// flipped bytes (which the processor adds unsigned, many at a time) less 128 a byte is
// the signed sum; a CR is made 0 first, which flipped counts 128, that is nothing. Each
// wide path takes whole steps of its width and leaves the rest to the byte loop; its
// accumulators are independent, so that no step waits for the one before it.
namespace {

struct FlippedSum {
  std::uint64_t sum = 0;  // of the flipped bytes taken
  std::size_t taken = 0;
};

#if defined(__SSE2__)
FlippedSum flipped_sum_sse2(std::string_view raw) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80)), zero = _mm_setzero_si128();
  const auto counted = [&](std::size_t at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw.data() + at));
    return _mm_sad_epu8(_mm_xor_si128(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, cr), bytes), flip),
                        zero);
  };
  __m128i sum0 = zero, sum1 = zero, sum2 = zero, sum3 = zero;
  std::size_t i = 0;
  for (; i + 64 <= raw.size(); i += 64) {
    sum0 = _mm_add_epi64(sum0, counted(i));
    sum1 = _mm_add_epi64(sum1, counted(i + 16));
    sum2 = _mm_add_epi64(sum2, counted(i + 32));
    sum3 = _mm_add_epi64(sum3, counted(i + 48));
  }
  for (; i + 16 <= raw.size(); i += 16) sum0 = _mm_add_epi64(sum0, counted(i));
  const __m128i sum = _mm_add_epi64(_mm_add_epi64(sum0, sum1), _mm_add_epi64(sum2, sum3));
  return {static_cast<std::uint64_t>(_mm_cvtsi128_si64(sum)) +
              static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum))),
          i};
}

// The sum of the 32 bytes at at, flipped, CR bytes as 0, in four 64-bit lanes. A
// function of its own (a lambda would not share the target).
__attribute__((target("avx2"))) __m256i flipped_sum_avx2_step(const char* at) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i crs = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r'));
  const __m256i flipped =
      _mm256_xor_si256(_mm256_andnot_si256(crs, bytes), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_sad_epu8(flipped, _mm256_setzero_si256());
}

__attribute__((target("avx2"))) FlippedSum flipped_sum_avx2(std::string_view raw) {
  __m256i sum0 = _mm256_setzero_si256(), sum1 = sum0, sum2 = sum0, sum3 = sum0;
  std::size_t i = 0;
  for (; i + 128 <= raw.size(); i += 128) {
    sum0 = _mm256_add_epi64(sum0, flipped_sum_avx2_step(raw.data() + i));
    sum1 = _mm256_add_epi64(sum1, flipped_sum_avx2_step(raw.data() + i + 32));
    sum2 = _mm256_add_epi64(sum2, flipped_sum_avx2_step(raw.data() + i + 64));
    sum3 = _mm256_add_epi64(sum3, flipped_sum_avx2_step(raw.data() + i + 96));
  }
  for (; i + 32 <= raw.size(); i += 32) {
    sum0 = _mm256_add_epi64(sum0, flipped_sum_avx2_step(raw.data() + i));
  }
  const __m256i sum = _mm256_add_epi64(_mm256_add_epi64(sum0, sum1), _mm256_add_epi64(sum2, sum3));
  const __m128i halves =
      _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  return {static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
              static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves))),
          i};
}
#endif

}  // namespace

// The one place the processor is asked what it has, once.
SumWidth widest_sum_width() {
#if defined(__SSE2__)
  static const SumWidth widest = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? SumWidth::avx2 : SumWidth::sse2;
  }();
  return widest;
#else
  return SumWidth::bytes;
#endif
}

std::int32_t raw_content_sum(std::string_view raw, std::int32_t sum, SumWidth width) {
  // A width the processor lacks would stop the program: the widest it has stands in.
  width = std::min(width, widest_sum_width());
  auto total = static_cast<std::uint32_t>(sum);
  FlippedSum wide;
#if defined(__SSE2__)
  if (width == SumWidth::avx2) wide = flipped_sum_avx2(raw);
  if (width == SumWidth::sse2) wide = flipped_sum_sse2(raw);
#endif
  total += static_cast<std::uint32_t>(wide.sum - 128u * wide.taken);
  for (const char c : raw.substr(wide.taken)) {
    if (c != '\r') total = add_byte(total, static_cast<unsigned char>(c));
  }
  return static_cast<std::int32_t>(total);
}

std::int32_t raw_content_sum(std::string_view raw, std::int32_t sum) {
  return raw_content_sum(raw, sum, widest_sum_width());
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
