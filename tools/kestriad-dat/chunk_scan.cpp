// One pass over each block of a chunk: the check's sum, the line feeds, the "@" bytes,
// the CR bytes and the Ctrl-Z that ends the stream, 64 bytes a step where the processor
// allows; a line is looked at only at its end, and only when it is one a reader could
// care about.
#include "chunk_scan.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(KESTRIAD_SANITIZED)
#include <immintrin.h>
#define KESTRIAD_AVX2_STEPS 1
#endif

#include "features/articles/data_file.h"

namespace kestriad_dat::surveying {
namespace {

constexpr char ctrl_z = 0x1A;
constexpr std::size_t block_size = 256 * 1024;
// What one chunk's scan may hold, so that a file of nothing but "@" lines costs no more
// memory than any other.
constexpr std::size_t event_limit = 16 * 1024;
constexpr std::size_t text_limit = 1 << 20;

std::uint32_t signed_value(char c) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
}

[[gnu::always_inline]] inline std::uint64_t bits_from(unsigned bit) {
  return bit >= 64 ? 0 : ~std::uint64_t{0} << bit;
}

[[gnu::always_inline]] inline unsigned lowest(std::uint64_t mask) {
  return static_cast<unsigned>(__builtin_ctzll(mask));
}

[[gnu::always_inline]] inline unsigned ones(std::uint64_t mask) {
  return static_cast<unsigned>(__builtin_popcountll(mask));
}

// The bytes of one chunk, taken block after block as they are read.
class Scanner {
 public:
  Scanner(ChunkScan& scan, std::uint64_t to, bool line_starts_at_from, std::uint64_t from)
      : scan_(scan), to_(to), seeking_(!line_starts_at_from) {
    if (line_starts_at_from) begin_lines(from);
  }

  // Takes the bytes read at offset at; false once no more are wanted.
  bool take(std::string_view bytes, std::uint64_t at) {
    block_ = bytes;
    block_at_ = at;
    if (at < to_) {
      const auto inside = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), to_ - at));
      if (!take_inside(inside)) return false;
      bytes.remove_prefix(inside);
      at += inside;
      if (at < to_) {
        keep_open_line();
        return true;
      }
    }
    // Past the chunk's end only the last line begun in it, if one is open, goes on.
    if (seeking_ || !line_open()) return finish_lines();
    if (bytes.empty()) {
      keep_open_line();
      return true;
    }
    return take_beyond(bytes, at);
  }

  // The file ended, or a read failed: the stream ends where the bytes did.
  void end_of_file(std::uint64_t at) {
    if (at < to_) scan_.sum_ended = true;
    end_stream(at);
  }

 private:
  bool line_open() const { return line_start_ < to_; }

  void begin_lines(std::uint64_t at) {
    seeking_ = false;
    line_start_ = at;
    scan_.lines_from = at;
    scan_.has_lines = at < to_;
  }

  // Bytes below the chunk's end: summed, and their lines followed, 64 a step up to a
  // Ctrl-Z (a byte at a time from there).
  bool take_inside(std::size_t count) {
    const char* const bytes = block_.data();
    const void* stop = std::memchr(bytes, ctrl_z, count);
    const std::size_t stepped =
        stop == nullptr ? count : static_cast<std::size_t>(static_cast<const char*>(stop) - bytes);
#if defined(KESTRIAD_AVX2_STEPS)
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                             __builtin_cpu_supports("popcnt");
    std::size_t i = wide ? wide_steps(stepped) : narrow_steps(stepped);
#else
    std::size_t i = narrow_steps(stepped);
#endif
    for (; i < count && !full_; ++i) {
      const char c = bytes[i];
      const std::uint64_t at = block_at_ + i;
      if (c == ctrl_z) {
        scan_.sum_ended = true;
        end_stream(at);
        return false;
      }
      if (c != '\r') scan_.sum += signed_value(c);
      if (seeking_) {
        if (c == '\n') begin_lines(at + 1);
        continue;
      }
      if (c == '@') marked_ = true;
      if (c == '\r') ++crs_;
      if (c == '\n') end_line(at);
    }
    if (full_) return cut(i);
    return true;
  }

  // The chunk ends early, before its open line: what it has taken is all a chunk may
  // hold, and its lines from there on are scanned afresh (their bytes summed then).
  bool cut(std::size_t taken) {
    const std::size_t open_from = static_cast<std::size_t>(line_start_ - block_at_);
    scan_.sum -= static_cast<std::uint32_t>(
        articles::raw_content_sum(block_.substr(open_from, taken - open_from)));
    scan_.resume_at = line_start_;
    to_ = line_start_;
    return finish_lines();
  }

  // A signed byte is its value with the top bit flipped, less 128: the processor sums
  // the flipped bytes, a CR made 0 first, which flipped counts 128, that is nothing.
  // Each returns how many bytes it took, whole steps only.
  std::size_t narrow_steps(std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const char* const bytes = block_.data();
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80)), zero = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi8('\r'), line_feed = _mm_set1_epi8('\n');
    const __m128i at_sign = _mm_set1_epi8('@');
    __m128i flipped_sum = zero;
    for (; i + 64 <= count && !full_; i += 64) {
      std::uint64_t line_feeds = 0, ats = 0, crs = 0;
      for (int k = 0; k < 4; ++k) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16 * k));
        const __m128i is_cr = _mm_cmpeq_epi8(b, cr);
        const auto shift = static_cast<unsigned>(16 * k);
        line_feeds |= mask_of(_mm_cmpeq_epi8(b, line_feed)) << shift;
        ats |= mask_of(_mm_cmpeq_epi8(b, at_sign)) << shift;
        crs |= mask_of(is_cr) << shift;
        flipped_sum = _mm_add_epi64(
            flipped_sum, _mm_sad_epu8(_mm_xor_si128(_mm_andnot_si128(is_cr, b), flip), zero));
      }
      follow(line_feeds, ats, crs, block_at_ + i);
    }
    const auto halves =
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(flipped_sum)) +
        static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(flipped_sum, flipped_sum)));
    scan_.sum += static_cast<std::uint32_t>(halves - 128u * i);
#endif
    return i;
  }

#if defined(KESTRIAD_AVX2_STEPS)
  [[gnu::target("avx2")]] static std::uint64_t wide_mask(__m256i found) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(found)));
  }

  [[gnu::target("avx2,bmi,bmi2,lzcnt,popcnt")]] std::size_t wide_steps(std::size_t count) {
    const char* const bytes = block_.data();
    const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80)), zero = _mm256_setzero_si256();
    const __m256i cr = _mm256_set1_epi8('\r'), line_feed = _mm256_set1_epi8('\n');
    const __m256i at_sign = _mm256_set1_epi8('@');
    __m256i flipped_sum = zero;
    std::size_t i = 0;
    for (; i + 64 <= count && !full_; i += 64) {
      std::uint64_t line_feeds = 0, ats = 0, crs = 0;
      for (int k = 0; k < 2; ++k) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32 * k));
        const __m256i is_cr = _mm256_cmpeq_epi8(b, cr);
        const auto shift = static_cast<unsigned>(32 * k);
        line_feeds |= wide_mask(_mm256_cmpeq_epi8(b, line_feed)) << shift;
        ats |= wide_mask(_mm256_cmpeq_epi8(b, at_sign)) << shift;
        crs |= wide_mask(is_cr) << shift;
        flipped_sum = _mm256_add_epi64(
            flipped_sum,
            _mm256_sad_epu8(_mm256_xor_si256(_mm256_andnot_si256(is_cr, b), flip), zero));
      }
      follow(line_feeds, ats, crs, block_at_ + i);
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), flipped_sum);
    scan_.sum += static_cast<std::uint32_t>(lanes[0] + lanes[1] + lanes[2] + lanes[3] - 128u * i);
    return i;
  }
#endif

#if defined(__SSE2__)
  static std::uint64_t mask_of(__m128i found) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found)));
  }
#endif

  // One step of 64 bytes at offset at, holding no Ctrl-Z, by its masks.
  [[gnu::always_inline]] void follow(std::uint64_t line_feeds, std::uint64_t ats, std::uint64_t crs,
                                     std::uint64_t at) {
    unsigned from = 0;
    if (seeking_) {
      if (line_feeds == 0) return;
      from = lowest(line_feeds) + 1;
      line_feeds &= line_feeds - 1;
      begin_lines(at + from);
    }
    const std::uint64_t rest = bits_from(from);
    if ((ats & rest) == 0) {
      // No "@": only the first line feed may end a line worth an event; the lines after
      // it, shorter than a step, are plain.
      if (line_feeds == 0) {
        crs_ += ones(crs & rest);
        return;
      }
      const unsigned first = lowest(line_feeds);
      if (marked_ || at + first - line_start_ > looked_at_beyond) {
        crs_ += ones(crs & rest & ~bits_from(first));
        end_line(at + first);
        line_feeds &= line_feeds - 1;
        if (line_feeds == 0) {
          crs_ = ones(crs & bits_from(first + 1));
          return;
        }
      }
      plain_ += ones(line_feeds);
      const unsigned last = 63u - static_cast<unsigned>(__builtin_clzll(line_feeds));
      line_start_ = at + last + 1;
      crs_ = ones(crs & bits_from(last + 1));
      if (!partial_.empty()) partial_.clear();
      return;
    }
    for (std::uint64_t left = line_feeds; left != 0; left &= left - 1) {
      const unsigned line_feed = lowest(left);
      const std::uint64_t part = bits_from(from) & ~bits_from(line_feed);
      marked_ = marked_ || (ats & part) != 0;
      crs_ += ones(crs & part);
      end_line(at + line_feed);
      from = line_feed + 1;
    }
    marked_ = marked_ || (ats & bits_from(from)) != 0;
    crs_ += ones(crs & bits_from(from));
  }

  // Bytes past the chunk's end, while the last line begun in it goes on.
  bool take_beyond(std::string_view bytes, std::uint64_t at) {
    const std::size_t line_feed = bytes.find('\n');
    const std::size_t stop = bytes.substr(0, line_feed).find(ctrl_z);
    const std::string_view part = bytes.substr(0, std::min(line_feed, stop));
    marked_ = marked_ || part.find('@') != std::string_view::npos;
    crs_ += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\r'));
    if (stop != std::string_view::npos) {
      end_stream(at + stop);
      return false;
    }
    if (line_feed != std::string_view::npos) {
      end_line(at + line_feed);
      return finish_lines();
    }
    keep_open_line();
    return true;
  }

  [[gnu::always_inline]] void end_line(std::uint64_t line_feed) {
    const std::uint64_t size = line_feed + 1 - line_start_;
    if (marked_ || size - 1 > looked_at_beyond) {
      add_event(size, true);
    } else {
      ++plain_;
    }
    line_start_ = line_feed + 1;
    marked_ = false;
    crs_ = 0;
    partial_.clear();
  }

  void add_event(std::uint64_t size, bool ends) {
    LineEvent event{line_start_, size, crs_, plain_, scan_.text.size(), ends, marked_};
    plain_ = 0;
    if (marked_) {
      // Its bytes in earlier blocks were kept; the rest are in this one, unless the file
      // ended after the bytes kept.
      scan_.text += partial_;
      const std::uint64_t from = std::max({line_start_, kept_until_, block_at_});
      const std::uint64_t end = line_start_ + size;
      if (end > from) {
        scan_.text.append(block_.substr(static_cast<std::size_t>(from - block_at_),
                                        static_cast<std::size_t>(end - from)));
      }
    }
    scan_.events.push_back(event);
    full_ = scan_.events.size() >= event_limit || scan_.text.size() >= text_limit;
  }

  // A line begun in this block and not ended in it: its bytes so far, for an event.
  void keep_open_line() {
    if (seeking_) return;
    const std::uint64_t in_block = std::max(line_start_, block_at_);
    const std::uint64_t end = block_at_ + block_.size();
    if (in_block < end) {
      partial_.append(block_.substr(static_cast<std::size_t>(in_block - block_at_)));
    }
    kept_until_ = end;
  }

  void end_stream(std::uint64_t at) {
    if (seeking_) return;  // the line it ends in began in an earlier chunk
    if (at > line_start_ && line_open()) add_event(at - line_start_, false);
    line_start_ = at;
    scan_.lines_ended = true;
    finish_lines();
  }

  bool finish_lines() {
    scan_.lines_to = std::max(line_start_, scan_.lines_from);
    scan_.plain_after = plain_;
    return false;
  }

  ChunkScan& scan_;
  std::uint64_t to_;
  bool seeking_;  // for the first line feed: the bytes before it end an earlier chunk's line
  std::string_view block_;
  std::uint64_t block_at_ = 0;
  std::uint64_t line_start_ = 0;
  bool marked_ = false;
  std::uint64_t crs_ = 0;
  std::size_t plain_ = 0;
  std::string partial_;           // the open line's bytes in the blocks before
  std::uint64_t kept_until_ = 0;  // where they end
  bool full_ = false;             // it holds all a chunk may: it ends at the next whole step
};

}  // namespace

ChunkScan scan_chunk(int fd, off_t from, off_t to, bool last, std::vector<char>& block) {
  block.resize(block_size);
  ChunkScan scan;
  const std::uint64_t end = last ? UINT64_MAX : static_cast<std::uint64_t>(to);
  bool line_starts = from == 0;
  if (!line_starts) {
    char before = 0;
    line_starts = ::pread(fd, &before, 1, from - 1) == 1 && before == '\n';
  }
  Scanner scanner(scan, end, line_starts, static_cast<std::uint64_t>(from));
  // Past the chunk's end only the rest of one line is wanted, most often a few bytes:
  // read a little, then more while the line goes on.
  std::size_t beyond = 4096;
  for (off_t at = from;;) {
    std::size_t wanted = block.size();
    if (!last && at < to) {
      wanted = static_cast<std::size_t>(std::min<off_t>(to - at, static_cast<off_t>(wanted)));
    } else if (!last) {
      wanted = std::min(beyond, wanted);
      beyond *= 2;
    }
    const ssize_t count = ::pread(fd, block.data(), wanted, at);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      scanner.end_of_file(static_cast<std::uint64_t>(at));
      break;
    }
    if (!scanner.take(std::string_view(block.data(), static_cast<std::size_t>(count)),
                      static_cast<std::uint64_t>(at))) {
      break;
    }
    at += count;
  }
  return scan;
}

}  // namespace kestriad_dat::surveying
