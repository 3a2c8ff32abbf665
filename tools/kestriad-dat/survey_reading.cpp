// Reads an article data file the way the program does (the same pieces, the same
// lookup, the same body and index readers) and says what a reader would be surprised
// by: a section that its key never reaches, over-long lines on paged screens, titles
// that the article list cannot hold, and sections that run on past where they seem to
// end. Every reader the program would start from the top is followed at once, in one
// pass over the pieces: a body begins after its start piece and ends at the next piece
// that holds its end marker, whichever reader is following it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "chunk_scans.h"
#include "console/base/in_parts.h"
#include "console/base/signal_check.h"
#include "console/files/file_system.h"
#include "surveyor.h"

namespace kestriad_dat {
namespace surveying {

Surveyor::Surveyor(Survey& survey) : survey_(survey) {
  for (std::size_t k = 0; k < paged_.size(); ++k) {
    paged_[k].key = k < paged_named_keys.size() ? std::string(paged_named_keys[k])
                                                : std::to_string(k - paged_named_keys.size() + 1);
    paged_[k].lookup.pattern = pattern_of(paged_[k].key);
  }
  index_.lookup.pattern = pattern_of(articles::index_key);
  for (std::size_t k = 0; k < typed_.size(); ++k) typed_[k].pattern = pattern_of(typed_keys[k]);
}

// The file in chunks scanned side by side, followed here in file order: the lines a
// scan counted are counted, unless a reader must see each (line 1, the index), and the
// lines it looked at are taken as the program's readers take them. Only a line holding
// "@" or the index's lines can start or end a reader, so the scans need not know where
// one is.
void Surveyor::read(int fd, std::optional<ReadingPlan> plan) {
  struct stat status {};
  const off_t size = ::fstat(fd, &status) == 0 ? status.st_size : 0;
  if (!plan) {
    // Following the lines costs about what reading them does, so a large file is worth
    // twice the parts of a plain read; a small one is scanned here alone.
    const std::size_t parts = console::parts_for(static_cast<std::size_t>(size), 8);
    plan = ReadingPlan{.workers = parts == 1 ? 0 : parts};
  }
  const std::size_t workers = plan->workers;
  ChunkScans scans(fd, size, plan->chunk_bytes, workers);
  std::uint32_t sum = 0;
  console::run_in_parts(1 + workers, [&](std::size_t part) {
    if (part != 0) return scans.work();
    struct Stop {
      ChunkScans& scans;
      ~Stop() { scans.stop(); }
    } stop{scans};
    bool sum_done = false, lines_done = false;
    while (!(sum_done && lines_done)) {
      const ChunkScan* chunk = scans.next();
      if (chunk == nullptr) break;
      console::heed_signals();
      if (!sum_done) {
        sum += chunk->sum;
        sum_done = chunk->sum_ended;
      }
      if (!lines_done && chunk->has_lines) {
        follow(fd, *chunk);
        lines_done = chunk->lines_ended;
      }
    }
  });
  survey_.checksum.sum =
      static_cast<std::int32_t>(sum - static_cast<std::uint32_t>(checksum_line_sum_));
  close_sections(false);
  while (!reading_.empty()) finish_paged(*reading_.back());
  finish_index();
}

void Surveyor::follow(int fd, const ChunkScan& chunk) {
  std::uint64_t at = chunk.lines_from;
  for (const LineEvent& event : chunk.events) {
    take_plain_lines(fd, at, event.start, event.plain_before);
    if (event.marked) {
      take_line(chunk.text_of(event), true);
    } else if (needs_text()) {
      const std::string text = read_bytes(fd, event.start, event.size);
      if (!text.empty()) take_line(text, false);
    } else if (event.ends && reading_.empty()) {
      count(1);  // no paged body is being read: its length is nobody's concern
    } else {
      take_plain_line(event.size, event.size - event.crs, event.ends);
    }
    at = event.start + event.size;
  }
  take_plain_lines(fd, at, chunk.lines_to, chunk.plain_after);
}

void Surveyor::take_plain_lines(int fd, std::uint64_t at, std::uint64_t to, std::size_t lines) {
  while (lines > 0 && needs_text()) {
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(to - at, plain_block_size));
    const ssize_t got =
        wanted == 0 ? 0 : ::pread(fd, plain_block_.get(), wanted, static_cast<off_t>(at));
    if (got <= 0) break;
    std::string_view bytes(plain_block_.get(), static_cast<std::size_t>(got));
    const std::uint64_t was_at = at;
    for (std::size_t end; lines > 0 && needs_text() && (end = bytes.find('\n')) != bytes.npos;) {
      take_line(bytes.substr(0, end + 1), false);
      bytes.remove_prefix(end + 1);
      at += end + 1;
      --lines;
    }
    if (at == was_at) break;  // no whole line where the scan saw one
  }
  // The rest are counted, as they are when no reader must see them, and as they were
  // scanned when the file changed since.
  count(lines);
}

std::string Surveyor::read_bytes(int fd, std::uint64_t at, std::uint64_t size) {
  std::string text(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t count =
        ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(at + got));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    got += static_cast<std::size_t>(count);
  }
  text.resize(got);
  return text;
}

void Surveyor::take_line(std::string_view raw, bool marked) {
  if (piece_ == 0 && cooked_length(raw) > 0) {
    read_checksum_line(without_cr(raw));
  }
  if ((marked && may_hold_marker(raw)) || index_.lookup.reading) {
    const std::string line = without_cr(raw);
    for (std::size_t at = 0; at < line.size(); at += articles::data_piece_limit) {
      take_piece(std::string_view(line).substr(at, articles::data_piece_limit));
    }
    return;
  }
  take_plain_line(raw.size(), cooked_length(raw), raw.back() == '\n');
}

void Surveyor::take_plain_line(std::size_t raw_size, std::size_t cooked_size, bool ends) {
  // Only a line longer than any limit here, or the last (which may be no more than CR
  // bytes, so no piece at all), needs its CR bytes left out.
  std::size_t length = raw_size;
  if (length > paged_line_limit || !ends) length = cooked_size;
  if (length == 0) return;
  const std::size_t text_length = length - (ends ? 1 : 0);
  for (PagedLookup* paged : reading_) {
    paged->lines.add_length(text_length, ends, line_,
                            [&](const BodyLines::Line& line) { check_paged_line(*paged, line); });
  }
  constexpr std::size_t limit = articles::data_piece_limit;
  piece_ += length <= limit ? 1 : (length + limit - 1) / limit;
  count_line_end(ends);
}

// Lines taken by their count alone. A line over the piece limit is more than one
// piece; here that is not told apart, as nothing that follows depends on the number
// of pieces, only on its growing.
void Surveyor::count(std::size_t lines) {
  piece_ += lines;
  line_feeds_ += lines;
  line_ += lines;
  if (lines > 0) previous_ended_line_ = true;
}

// False for a line that holds "@" but surely no marker: none in its bytes, and no CR
// before its line end that could join one together.
bool Surveyor::may_hold_marker(std::string_view raw) {
  if (raw.ends_with("\r\n")) {
    raw.remove_suffix(2);
  } else if (raw.ends_with('\n')) {
    raw.remove_suffix(1);
  }
  return raw.find('\r') != std::string_view::npos || holds(raw, articles::start_marker) ||
         holds(raw, articles::end_marker);
}

std::size_t Surveyor::cooked_length(std::string_view raw) {
  return raw.size() - static_cast<std::size_t>(std::count(raw.begin(), raw.end(), '\r'));
}

std::string Surveyor::without_cr(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (std::size_t from = 0; from <= raw.size();) {
    const std::size_t cr = std::min(raw.find('\r', from), raw.size());
    text.append(raw.substr(from, cr - from));
    from = cr + 1;
  }
  return text;
}

void Surveyor::take_piece(std::string_view piece) {
  take(piece);
  ++piece_;
  count_line_end(piece.back() == '\n');
}

void Surveyor::count_line_end(bool ends) {
  previous_ended_line_ = ends;
  if (ends) {
    ++line_feeds_;
    ++line_;
  }
}

// The check reads line 1 as a piece of its own, shorter than the survey's, and sums
// everything after it.
void Surveyor::read_checksum_line(std::string_view first) {
  const std::string_view line = first.substr(0, articles::checksum_line_limit);
  survey_.checksum.stated = articles::checksum_line_value(line);
  checksum_line_sum_ = articles::content_sum(line);
}

void Surveyor::take(std::string_view piece) {
  // Both markers begin with "@", which most pieces do not hold.
  const bool marked = piece.find('@') != std::string_view::npos;
  const bool starts = marked && holds(piece, articles::start_marker);
  const bool ends = marked && holds(piece, articles::end_marker);
  if (ends) {
    close_sections(true);
  } else if (starts) {
    mark_run_ons();
  }
  if (ends) {
    while (!reading_.empty()) finish_paged(*reading_.back());
  }
  for (PagedLookup* paged : reading_) {
    paged->lines.add(piece, line_,
                     [&](const BodyLines::Line& line) { check_paged_line(*paged, line); });
  }
  if (index_.lookup.reading) read_index(piece);
  if (starts) add_marker(piece);
}

// The pieces between a start piece and the next end piece are its body, however many
// start pieces stand among them.
void Surveyor::close_sections(bool has_end) {
  for (const OpenSection& open : open_) {
    SectionEntry& entry = survey_.sections[open.entry];
    const std::size_t pieces = piece_ - open.pieces_at_start;
    const std::size_t line_feeds = line_feeds_ - open.line_feeds_at_start;
    entry.body_lines = pieces == 0 ? 0 : line_feeds - (previous_ended_line_ ? 1 : 0) + 1;
    entry.has_end = has_end;
    run_on_lines_[open.entry] = open.run_on_line;
  }
  open_.clear();
  unmarked_ = 0;
}

void Surveyor::mark_run_ons() {
  for (; unmarked_ < open_.size(); ++unmarked_) open_[unmarked_].run_on_line = line_;
}

void Surveyor::add_marker(std::string_view piece) {
  Marker marker{std::string(piece), line_, std::nullopt};
  if (std::string key = key_of(piece); !key.empty()) {
    marker.entry = survey_.sections.size();
    SectionEntry entry;
    entry.key = std::move(key);
    entry.line = line_;
    survey_.sections.push_back(std::move(entry));
    run_on_lines_.emplace_back();
    open_.push_back(
        {*marker.entry, piece_ + 1, line_feeds_ + (piece.back() == '\n' ? 1 : 0), std::nullopt});
  }
  markers_.push_back(std::move(marker));
  for (PagedLookup& paged : paged_) {
    if (start_lookup(paged.lookup, piece)) reading_.push_back(&paged);
  }
  start_lookup(index_.lookup, piece);
  for (Lookup& typed : typed_) start_lookup(typed, piece);
}

// True when the lookup stops at this piece.
bool Surveyor::start_lookup(Lookup& lookup, std::string_view piece) {
  if (lookup.found || !holds(piece, lookup.pattern)) return false;
  lookup.found = lookup.reading = true;
  lookup.start_line = line_;
  return true;
}

void Surveyor::finish_paged(PagedLookup& paged) {
  if (!paged.lookup.reading) return;
  paged.lookup.reading = false;
  std::erase(reading_, &paged);
  paged.lines.finish([&](const BodyLines::Line& line) { check_paged_line(paged, line); });
}

void Surveyor::read_index(std::string_view piece) {
  if (holds(piece, articles::index_end_marker)) {
    finish_index(piece);
  } else {
    index_.lines.add(piece, line_, [&](const BodyLines::Line& title) { check_title(title); });
  }
}

// The index's body is over at its end piece, or at the end of the file (no end piece).
void Surveyor::finish_index(std::optional<std::string_view> end_piece) {
  if (!index_.lookup.reading) return;
  index_.lookup.reading = false;
  index_.lines.finish([&](const BodyLines::Line& title) { check_title(title); });
  const std::size_t start = index_.lookup.start_line;
  if (index_.titles > articles::max_article_titles) {
    warn(index_.warnings, start, "the article index has %d titles: only the first 20 are listed",
         static_cast<long long>(index_.titles));
  }
  if (!end_piece) {
    warn(index_.warnings, start, "the article index has no \"}\" line");
    return;
  }
  std::string_view end_line = *end_piece;
  while (!end_line.empty() && static_cast<unsigned char>(end_line.back()) <= ' ')
    end_line.remove_suffix(1);
  while (!end_line.empty() && static_cast<unsigned char>(end_line.front()) <= ' ')
    end_line.remove_prefix(1);
  if (end_line != articles::index_end_marker) {
    warn(index_.warnings, line_,
         "this line ends the article index because it holds \"}\": a title must not "
         "hold \"}\"");
  }
}

}  // namespace surveying

Survey survey_data_file(const std::string& path, std::optional<ReadingPlan> plan) {
  Survey survey;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> data(
      console::open_regular_file(path.c_str()), std::fclose);
  survey.opened = survey.checksum.opened = data != nullptr;
  if (!survey.opened) return survey;
  surveying::Surveyor surveyor(survey);
  surveyor.read(fileno(data.get()), plan);
  surveyor.report();
  return survey;
}

}  // namespace kestriad_dat
