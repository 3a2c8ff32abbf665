// Runs of lines found and line ends turned a block at a time, 64 bytes a step where the
// processor allows (SSE2, which every x86-64 has).
#include "line_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestriad_dat {

namespace {

#if defined(__SSE2__)
// The bytes among 64 that equal byte, as a bit each, lowest first.
std::uint64_t byte_mask(const __m128i (&bytes)[4], char byte) {
  const __m128i wanted = _mm_set1_epi8(byte);
  std::uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes[k], wanted)));
    mask |= static_cast<std::uint64_t>(found) << (16 * k);
  }
  return mask;
}

void load_64(const char* from, __m128i (&bytes)[4]) {
  for (int k = 0; k < 4; ++k) {
    bytes[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k));
  }
}

std::size_t bit_at(std::uint64_t mask) {
  return static_cast<std::size_t>(__builtin_ctzll(mask));
}

#endif

}  // namespace

// In runs of a fixed length, which the compiler counts many bytes at a time.
std::size_t count_byte(std::string_view text, char byte) {
  constexpr std::size_t run = 128;
  std::size_t count = 0, i = 0;
  for (; i + run <= text.size(); i += run) {
    unsigned char in_run = 0;
    for (std::size_t k = 0; k < run; ++k) {
      in_run = static_cast<unsigned char>(in_run + (text[i + k] == byte));
    }
    count += in_run;
  }
  for (; i < text.size(); ++i) count += text[i] == byte;
  return count;
}

PlainRun plain_run(std::string_view raw, std::size_t longest) {
  std::size_t end = 0;
  if (longest == std::string_view::npos) {
    // Up to the line of the next "@", which the library finds fastest.
    const auto* mark = static_cast<const char*>(std::memchr(raw.data(), '@', raw.size()));
    const auto* last =
        static_cast<const char*>(memrchr(raw.data(), '\n', mark ? mark - raw.data() : raw.size()));
    end = last ? static_cast<std::size_t>(last - raw.data()) + 1 : 0;
  } else {
    std::size_t i = 0;
#if defined(__SSE2__)
    // A step's line feeds at once: only the first can end a line too long, as the others
    // follow it within the step. The step that stops the run is read again byte by
    // byte, from its last line start.
    for (; longest >= 64 && i + 64 <= raw.size(); i += 64) {
      __m128i bytes[4];
      load_64(raw.data() + i, bytes);
      std::uint64_t line_feeds = byte_mask(bytes, '\n');
      const std::uint64_t marks = byte_mask(bytes, '@');
      if (marks != 0) line_feeds &= (std::uint64_t{1} << bit_at(marks)) - 1;
      if (line_feeds != 0) {
        if (i + bit_at(line_feeds) + 1 - end > longest) break;
        end = i + 64 - static_cast<std::size_t>(__builtin_clzll(line_feeds));
      }
      if (marks != 0 || i + 64 - end > longest) break;
    }
    i = std::max(i, end);
#endif
    for (; i < raw.size() && raw[i] != '@' && i + 1 - end <= longest; ++i) {
      if (raw[i] == '\n') end = i + 1;
    }
  }
  return {end, count_byte(raw.substr(0, end), '\n')};
}

namespace {

// The state of a run of body lines, kept from one step to the next: lines taken, where
// the run ends so far, and whether the last byte read was a CR.
struct BodyScan {
  BodyLines lines;
  bool after_cr = false;
};

// A whole step of 64 bytes whose CR bytes stand each before a line feed, and whose line
// feeds each after one, taken; crs and line_feeds are its bytes as bits.
void took_step(BodyScan& scan, std::size_t i, std::uint64_t crs, std::uint64_t line_feeds) {
  if (line_feeds != 0) {
    scan.lines.count += static_cast<std::size_t>(__builtin_popcountll(line_feeds));
    scan.lines.end = i + static_cast<std::size_t>(64 - __builtin_clzll(line_feeds));
  }
  scan.after_cr = (crs >> 63) != 0;
}

// The bytes from i on, one at a time, up to the first that ends the run.
BodyLines finish_body_lines(std::string_view text, std::size_t i, char stop, BodyScan& scan) {
  for (; i < text.size(); ++i) {
    const char c = text[i];
    // A byte is a line feed exactly when the one before it is a CR.
    if (c == stop || (c == '\n') != scan.after_cr) break;
    scan.after_cr = c == '\r';
    if (c == '\n') {
      ++scan.lines.count;
      scan.lines.end = i + 1;
    }
  }
  return scan.lines;
}

#if defined(__SSE2__)
BodyLines body_lines_in_steps(std::string_view text, std::size_t from, char stop) {
  BodyScan scan{{0, from}, false};
  std::size_t i = from;
  for (; i + 64 <= text.size(); i += 64) {
    __m128i bytes[4];
    load_64(text.data() + i, bytes);
    const std::uint64_t crs = byte_mask(bytes, '\r'), line_feeds = byte_mask(bytes, '\n');
    if (byte_mask(bytes, stop) != 0 || line_feeds != ((crs << 1) | (scan.after_cr ? 1u : 0u))) {
      break;
    }
    took_step(scan, i, crs, line_feeds);
  }
  return finish_body_lines(text, i, stop, scan);
}

// A step is copied whole after each CR in it, 64 bytes at a time (which the compiler
// makes a few vector moves), and the copy goes on over the CR; the reads stay inside
// text, as a step is taken only with another after it.
char* drop_crs_by_copies(std::string_view text, char* to) {
  std::size_t i = 0;
  for (; i + 128 <= text.size(); i += 64) {
    __m128i bytes[4];
    load_64(text.data() + i, bytes);
    std::size_t at = 0;
    for (std::uint64_t left = byte_mask(bytes, '\r'); left != 0; left &= left - 1) {
      const std::size_t cr = bit_at(left);
      std::memcpy(to, text.data() + i + at, 64);
      to += cr - at;
      at = cr + 1;
    }
    std::memcpy(to, text.data() + i + at, 64);
    to += 64 - at;
  }
  for (; i < text.size(); ++i) {
    if (text[i] != '\r') *to++ = text[i];
  }
  return to;
}
#endif

}  // namespace

BodyLines crlf_body_lines(std::string_view text, std::size_t from, char stop) {
#if defined(__SSE2__)
  return body_lines_in_steps(text, from, stop);
#else
  BodyScan scan{{0, from}, false};
  return finish_body_lines(text, from, stop, scan);
#endif
}

char* drop_crs(std::string_view text, char* to) {
#if defined(__SSE2__)
  return drop_crs_by_copies(text, to);
#else
  for (char c : text) {
    if (c != '\r') *to++ = c;
  }
  return to;
#endif
}

namespace {

// Appends a run that holds no CR, its line feeds as CR LF: 64 bytes a step, copied
// whole after each line feed in it as crlf_lines_to_lf does.
char* append_lines(std::string_view run, char* to) {
  const char* const from = run.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 128 <= run.size(); i += 64) {
    __m128i bytes[4];
    load_64(from + i, bytes);
    std::size_t at = 0;
    for (std::uint64_t left = byte_mask(bytes, '\n'); left != 0; left &= left - 1) {
      const std::size_t line_feed = bit_at(left);
      std::memcpy(to, from + i + at, 64);
      to += line_feed - at;
      std::memcpy(to, "\r\n", 2);
      to += 2;
      at = line_feed + 1;
    }
    std::memcpy(to, from + i + at, 64);
    to += 64 - at;
  }
#endif
  for (; i < run.size(); ++i) {
    if (run[i] == '\n') *to++ = '\r';
    *to++ = run[i];
  }
  return to;
}

}  // namespace

std::size_t append_as_crlf(std::string_view text, char*& to, bool& after_cr) {
  std::size_t lone = 0;
  if (after_cr && !text.empty() && text.front() != '\r' && text.front() != '\n') ++lone;
  for (std::size_t from = 0; from < text.size();) {
    const void* cr = std::memchr(text.data() + from, '\r', text.size() - from);
    const std::size_t run_end =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) : text.size();
    to = append_lines(text.substr(from, run_end - from), to);
    if (cr && run_end + 1 < text.size() && text[run_end + 1] != '\r' && text[run_end + 1] != '\n') {
      ++lone;
    }
    from = run_end + 1;
  }
  if (!text.empty()) after_cr = text.back() == '\r';
  return lone;
}

}  // namespace kestriad_dat
