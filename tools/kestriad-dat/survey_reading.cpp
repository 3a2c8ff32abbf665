// Reads an article data file the way the program does (the same pieces, the same
// lookup, the same body and index readers) and says what a reader would be surprised
// by: a section that its key never reaches, over-long lines on paged screens, titles
// that the article list cannot hold, and sections that run on past where they seem to
// end. Every reader the program would start from the top is followed at once, in one
// pass over the pieces: a body begins after its start piece and ends at the next piece
// that holds its end marker, whichever reader is following it.
#include <algorithm>
#include <cstring>

#include "line_scan.h"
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

// The file a line at a time out of raw blocks: a line without "@" outside the index
// is taken whole, by its length; any other is cut into the pieces the program reads.
void Surveyor::read(console::TextReader& data) {
  std::string carried;  // a line begun in one block, ending in a later one
  std::int32_t sum = 0;
  for (std::string_view block; !(block = data.next_raw_block()).empty();) {
    sum = articles::raw_content_sum(block, sum);
    std::size_t next_at = block.find('@');
    for (std::size_t from = 0; from < block.size();) {
      const void* line_feed = std::memchr(block.data() + from, '\n', block.size() - from);
      if (line_feed == nullptr) {
        carried.append(block.substr(from));
        break;
      }
      const auto to =
          static_cast<std::size_t>(static_cast<const char*>(line_feed) - block.data()) + 1;
      if (!carried.empty()) {
        carried.append(block.substr(from, to - from));
        take_line(carried, carried.find('@') != std::string::npos);
        carried.clear();
        from = to;
        continue;
      }
      if (index_.lookup.reading) {
        if (next_at < from) next_at = block.find('@', from);
        take_line(block.substr(from, to - from), next_at < to);
        from = to;
        continue;
      }
      // Line 1 is the checksum line, taken whole.
      if (piece_ == 0) {
        const std::string_view line = block.substr(from, to - from);
        take_line(line, line.find('@') != std::string_view::npos);
        from = to;
        continue;
      }
      // Up to the next line holding "@" the lines are counted; only a paged body looks
      // at one, and only at one longer than a row.
      const ShortLines run = short_lines_from(
          block, from, reading_.empty() ? std::string_view::npos : paged_line_limit, '@');
      count(run.count);
      from = run.start;
      std::size_t end = run.long_end;
      if (run.stop_at != std::string_view::npos) {
        const void* line_feed =
            std::memchr(block.data() + run.stop_at, '\n', block.size() - run.stop_at);
        end = line_feed
                  ? static_cast<std::size_t>(static_cast<const char*>(line_feed) - block.data())
                  : std::string_view::npos;
      }
      if (end == std::string_view::npos) {
        carried.append(block.substr(from));  // carried over to the next block
        break;
      }
      take_line(block.substr(from, end + 1 - from), run.stop_at != std::string_view::npos);
      from = end + 1;
    }
  }
  if (!carried.empty()) take_line(carried, carried.find('@') != std::string::npos);
  survey_.checksum.sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) -
                                                   static_cast<std::uint32_t>(checksum_line_sum_));
  close_sections(false);
  while (!reading_.empty()) finish_paged(*reading_.back());
  finish_index();
}

void Surveyor::take_line(std::string_view raw, bool marked) {
  if (piece_ == 0 && cooked_length(raw) > 0) {
    read_checksum_line(without_cr(raw));
  }
  const bool ends = raw.back() == '\n';
  if ((marked && may_hold_marker(raw)) || index_.lookup.reading) {
    const std::string line = without_cr(raw);
    for (std::size_t at = 0; at < line.size(); at += articles::data_piece_limit) {
      take_piece(std::string_view(line).substr(at, articles::data_piece_limit));
    }
    return;
  }
  // Only a line longer than any limit here, or the last (which may be no more than CR
  // bytes, so no piece at all), needs its CR bytes counted.
  std::size_t length = raw.size();
  if (length > paged_line_limit || !ends) length = cooked_length(raw);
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

Survey survey_data_file(const std::string& path) {
  Survey survey;
  console::TextReader data(path.c_str());
  survey.opened = survey.checksum.opened = data.is_open();
  if (!survey.opened) return survey;
  surveying::Surveyor surveyor(survey);
  surveyor.read(data);
  surveyor.report();
  return survey;
}

}  // namespace kestriad_dat
