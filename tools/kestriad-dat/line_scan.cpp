// Line feeds counted and line ends turned a block at a time: the loops the compiler or
// the processor's vector unit run many bytes a step.
#include "line_scan.h"

#include <cstdint>
#include <cstring>

#include "console/base/wide_vectors.h"

namespace kestriad_dat {

// In runs of a fixed length, which the compiler counts many bytes at a time.
KESTRIAD_WIDE_VECTORS std::size_t count_line_feeds(std::string_view text) {
  constexpr std::size_t run = 128;
  std::size_t count = 0, i = 0;
  for (; i + run <= text.size(); i += run) {
    unsigned char in_run = 0;
    for (std::size_t k = 0; k < run; ++k) {
      in_run = static_cast<unsigned char>(in_run + (text[i + k] == '\n'));
    }
    count += in_run;
  }
  for (; i < text.size(); ++i) count += text[i] == '\n';
  return count;
}

namespace {

#if defined(__SSE2__)
// The line feeds among 64 bytes as a bit each, lowest first; counts gathers how many
// stand in each of 16 byte lanes (at most 4 a call), for a count without a popcount,
// which plain x86-64 lacks.
std::uint64_t line_feed_mask(const char* bytes, __m128i& counts) {
  const __m128i line_feed = _mm_set1_epi8('\n');
  std::uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    const __m128i found = _mm_cmpeq_epi8(b, line_feed);
    counts = _mm_sub_epi8(counts, found);
    mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found))) << (16 * k);
  }
  return mask;
}

std::size_t lane_total(__m128i counts) {
  const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si64(sums) +
                                  _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}
#endif

}  // namespace

ShortLines short_lines_from(std::string_view text, std::size_t line_start, std::size_t limit) {
  ShortLines lines;
  std::size_t i = line_start;
  // Two line feeds among the same 64 bytes stand at most 62 apart: with a limit of 63 or
  // more only the first of a step can end a long line. A byte lane holds up to 255, so
  // the lanes are emptied every 63 steps.
#if defined(__SSE2__)
  if (limit >= 63) {
    __m128i counts = _mm_setzero_si128();
    int steps = 0;
    for (; i + 64 <= text.size(); i += 64) {
      const __m128i before = counts;
      const std::uint64_t mask = line_feed_mask(text.data() + i, counts);
      if (mask == 0) continue;
      const std::size_t first = i + static_cast<std::size_t>(__builtin_ctzll(mask));
      if (first - line_start > limit) {
        lines.count += lane_total(before);
        lines.long_start = line_start;
        lines.long_end = first;
        return lines;
      }
      line_start = i + 64 - static_cast<std::size_t>(__builtin_clzll(mask));
      if (++steps == 63) {
        lines.count += lane_total(counts);
        counts = _mm_setzero_si128();
        steps = 0;
      }
    }
    lines.count += lane_total(counts);
  }
#endif
  for (; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    if (i - line_start > limit) {
      lines.long_start = line_start;
      lines.long_end = i;
      return lines;
    }
    ++lines.count;
    line_start = i + 1;
  }
  return lines;
}

namespace {

// Appends a run that holds no CR, its line feeds as CR LF.
void append_lines(std::string_view run, std::string& out) {
  std::size_t from = 0;
  for_each_line_feed(run, 0, [&](std::size_t line_feed) {
    out.append(run.data() + from, line_feed - from);
    out.append("\r\n", 2);
    from = line_feed + 1;
  });
  out.append(run.data() + from, run.size() - from);
}

}  // namespace

std::size_t append_as_crlf(std::string_view text, std::string& out, bool& after_cr) {
  std::size_t lone = 0;
  if (after_cr && !text.empty() && text.front() != '\r' && text.front() != '\n') ++lone;
  for (std::size_t from = 0; from < text.size();) {
    const void* cr = std::memchr(text.data() + from, '\r', text.size() - from);
    const std::size_t to =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) : text.size();
    append_lines(text.substr(from, to - from), out);
    if (cr && to + 1 < text.size() && text[to + 1] != '\r' && text[to + 1] != '\n') ++lone;
    from = to + 1;
  }
  if (!text.empty()) after_cr = text.back() == '\r';
  return lone;
}

}  // namespace kestriad_dat
