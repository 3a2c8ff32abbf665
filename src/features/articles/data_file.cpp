// The integrity check of the article data file: the number on line 1 must be one less
// than the signed byte sum of everything after it, as read through a DOS text stream.
#include "features/articles/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KESTRIAD_AVX2_SUM 1
#endif

#include "console/base/in_parts.h"
#include "console/console.h"
#include "console/files/file_system.h"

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
  return console::find_data_file(name);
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

namespace {

constexpr char ctrl_z = 0x1A;

// Adds the bytes of raw to total, CR bytes left out, up to its first Ctrl-Z when
// ends_at_ctrl_z, and gives how many bytes it took (all of them when there is no Ctrl-Z):
// the sum and the search for the end in one pass, 64 bytes a step where the processor allows. A
// signed byte is its value with the top bit flipped, less 128, so the sum of the
// flipped bytes (which the processor adds unsigned, eight at a time) less 128 a byte is
// the signed sum; a CR is made 0 first, which flipped counts 128, that is nothing.
template <bool ends_at_ctrl_z>
std::size_t sum_to_ctrl_z(std::string_view raw, std::uint32_t& total) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), stop = _mm_set1_epi8(ctrl_z);
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80)), zero = _mm_setzero_si128();
  __m128i flipped_sum = zero;
  std::size_t summed = 0;
  for (; i + 64 <= raw.size(); i += 64) {
    __m128i bytes[4], stops = zero;
    for (int k = 0; k < 4; ++k) {
      bytes[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw.data() + i + 16 * k));
      if (ends_at_ctrl_z) stops = _mm_or_si128(stops, _mm_cmpeq_epi8(bytes[k], stop));
    }
    if (_mm_movemask_epi8(stops) != 0) break;  // summed a byte at a time, up to the Ctrl-Z
    for (const __m128i& b : bytes) {
      const __m128i counted = _mm_xor_si128(_mm_andnot_si128(_mm_cmpeq_epi8(b, cr), b), flip);
      flipped_sum = _mm_add_epi64(flipped_sum, _mm_sad_epu8(counted, zero));
    }
    summed += 64;
  }
  const auto halves =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(flipped_sum)) +
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(flipped_sum, flipped_sum)));
  total += static_cast<std::uint32_t>(halves - 128u * summed);
#endif
  for (; i < raw.size(); ++i) {
    if (ends_at_ctrl_z && raw[i] == ctrl_z) return i;
    if (raw[i] != '\r') total = add_byte(total, static_cast<unsigned char>(raw[i]));
  }
  return raw.size();
}

#if defined(KESTRIAD_AVX2_SUM)
// The same, 128 bytes a step, on a processor with AVX2; what is left (and a step that
// holds the Ctrl-Z) goes to the narrower pass.
template <bool ends_at_ctrl_z>
[[gnu::target("avx2")]] std::size_t wide_sum_to_ctrl_z(std::string_view raw, std::uint32_t& total) {
  const __m256i cr = _mm256_set1_epi8('\r'), stop = _mm256_set1_epi8(ctrl_z);
  const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80)), zero = _mm256_setzero_si256();
  __m256i flipped_sum = zero;
  std::size_t i = 0;
  for (; i + 128 <= raw.size(); i += 128) {
    __m256i bytes[4], stops = zero;
    for (int k = 0; k < 4; ++k) {
      bytes[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(raw.data() + i + 32 * k));
      if (ends_at_ctrl_z) stops = _mm256_or_si256(stops, _mm256_cmpeq_epi8(bytes[k], stop));
    }
    if (ends_at_ctrl_z && !_mm256_testz_si256(stops, stops)) break;
    for (const __m256i& b : bytes) {
      const __m256i counted =
          _mm256_xor_si256(_mm256_andnot_si256(_mm256_cmpeq_epi8(b, cr), b), flip);
      flipped_sum = _mm256_add_epi64(flipped_sum, _mm256_sad_epu8(counted, zero));
    }
  }
  alignas(32) std::uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), flipped_sum);
  total += static_cast<std::uint32_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3] - 128u * i);
  return i + sum_to_ctrl_z<ends_at_ctrl_z>(raw.substr(i), total);
}
#endif

// The widest pass the processor runs.
template <bool ends_at_ctrl_z>
std::size_t fast_sum_to_ctrl_z(std::string_view raw, std::uint32_t& total) {
#if defined(KESTRIAD_AVX2_SUM)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return wide_sum_to_ctrl_z<ends_at_ctrl_z>(raw, total);
#endif
  return sum_to_ctrl_z<ends_at_ctrl_z>(raw, total);
}

}  // namespace

std::int32_t raw_content_sum(std::string_view raw, std::int32_t sum) {
  auto total = static_cast<std::uint32_t>(sum);
  fast_sum_to_ctrl_z<false>(raw, total);
  return static_cast<std::int32_t>(total);
}

namespace {

constexpr std::size_t sum_block_size = 256 * 1024;

// The sum of fd's bytes from offset from on, CR bytes left out, up to to, or to where
// the stream ends before it: its first Ctrl-Z, the file's end or a read that fails.
struct PartSum {
  std::uint32_t total = 0;
  bool ended = false;  // the stream ends within the part
};
PartSum sum_part(int fd, off_t from, off_t to, bool asks_after_signals) {
  // Signals are asked after every few thousand bytes, not only at each block.
  constexpr std::size_t bytes_between_checks = 4096;
  const std::unique_ptr<char[]> block(new char[sum_block_size]);
  PartSum part;
  while (!part.ended && from < to) {
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(to - from, sum_block_size));
    const ssize_t count = ::pread(fd, block.get(), wanted, from);
    if (count < 0 && errno == EINTR) {
      if (asks_after_signals) console::heed_signals();
      continue;
    }
    if (count <= 0) {
      part.ended = true;
      break;
    }
    from += count;
    const std::string_view bytes(block.get(), static_cast<std::size_t>(count));
    for (std::size_t at = 0; !part.ended && at < bytes.size(); at += bytes_between_checks) {
      const std::string_view piece = bytes.substr(at, bytes_between_checks);
      part.ended = fast_sum_to_ctrl_z<true>(piece, part.total) < piece.size();
      if (asks_after_signals) console::heed_signals();
    }
  }
  return part;
}

}  // namespace

ChecksumReading read_checksum(const char* path) {
  ChecksumReading reading;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(console::open_regular_file(path),
                                                       std::fclose);
  if (!file) return reading;
  reading.opened = true;
  const int fd = fileno(file.get());
  // Line 1 is the piece a text stream gives first: at most 79 characters (CR bytes are
  // none of them), up to and with its line feed. Everything after it is content.
  std::string first;
  off_t content_at = 0;
  bool in_first_line = true, ended = false;
  std::array<char, 128> head{};
  while (in_first_line) {
    const ssize_t count = ::pread(fd, head.data(), head.size(), content_at);
    if (count < 0 && errno == EINTR) {
      console::heed_signals();
      continue;
    }
    if (count <= 0) break;
    for (ssize_t k = 0; k < count && in_first_line; ++k) {
      const char byte = head[static_cast<std::size_t>(k)];
      if (byte == ctrl_z) {
        ended = true;
        in_first_line = false;
        break;
      }
      ++content_at;
      if (byte != '\r') first += byte;
      in_first_line = byte != '\n' && first.size() < checksum_line_limit;
    }
  }
  reading.stated = checksum_line_value(first);
  if (ended) return reading;

  // The content is summed in parts side by side when it is large (the sum is the same
  // in any order): the sum is every part's up to the first that meets a Ctrl-Z. The last
  // part reads on to the file's end, wherever that has come to be.
  struct stat status {};
  const off_t size = ::fstat(fd, &status) == 0 ? std::max(status.st_size, content_at) : content_at;
  const std::size_t parts = console::parts_for(static_cast<std::size_t>(size - content_at));
  const off_t part_size = (size - content_at) / static_cast<off_t>(parts);
  std::vector<PartSum> sums(parts);
  console::run_in_parts(parts, [&](std::size_t k) {
    const off_t from = content_at + static_cast<off_t>(k) * part_size;
    const off_t to = k + 1 == parts ? std::numeric_limits<off_t>::max() : from + part_size;
    sums[k] = sum_part(fd, from, to, k == 0);
  });
  console::heed_signals();
  auto total = static_cast<std::uint32_t>(reading.sum);
  for (const PartSum& part : sums) {
    total += part.total;
    if (part.ended) break;
  }
  reading.sum = static_cast<std::int32_t>(total);
  return reading;
}

DataFileStatus verify_data_file() {
  const ChecksumReading reading = read_checksum(data_file_path("kestriad.dat").c_str());
  if (!reading.opened) return check_cannot_open;
  if (!reading.sound()) return check_mismatch;
  return {};
}

}  // namespace articles
