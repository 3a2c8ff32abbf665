// Reads an article data file the way the program does (the same pieces, the same
// lookup, the same body and index readers) and says what a reader would be surprised
// by: a section that its key never reaches, over-long lines on paged screens, titles
// that the article list cannot hold, and sections that run on past where they seem to
// end. Every reader the program would start from the top is followed at once, in one
// pass over the pieces: a body begins after its start piece and ends at the next piece
// that holds its end marker, whichever reader is following it. Only a line that holds
// "@" can start or end a reader, so while no reader must see every line, the lines
// between two "@" are only counted.
#include "survey.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "console/base/format.h"
#include "console/files/text_file.h"
#include "line_scan.h"

namespace kestriad_dat {
namespace {

using articles::data_piece_limit;
using articles::end_marker;
using articles::start_marker;

bool holds(std::string_view text, std::string_view marker) {
  return text.find(marker) != std::string_view::npos;
}

std::string key_of(std::string_view piece) {
  const std::size_t at = piece.find(start_marker) + start_marker.size();
  std::size_t end = at;
  while (end < piece.size() && static_cast<unsigned char>(piece[end]) > ' ') ++end;
  return std::string(piece.substr(at, end - at));
}

std::string pattern_of(std::string_view key) {
  return std::string(start_marker) + std::string(key);
}

std::string without_cr(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (std::size_t from = 0; from <= raw.size();) {
    const std::size_t cr = std::min(raw.find('\r', from), raw.size());
    text.append(raw.substr(from, cr - from));
    from = cr + 1;
  }
  return text;
}

std::size_t cooked_length(std::string_view raw) {
  return raw.size() - static_cast<std::size_t>(std::count(raw.begin(), raw.end(), '\r'));
}

// False for a line that holds "@" but surely no marker: none in its bytes, and no CR
// before its line end that could join one together.
bool may_hold_marker(std::string_view raw) {
  if (raw.ends_with("\r\n")) {
    raw.remove_suffix(2);
  } else if (raw.ends_with('\n')) {
    raw.remove_suffix(1);
  }
  return raw.find('\r') != std::string_view::npos || holds(raw, start_marker) ||
         holds(raw, end_marker);
}

// A body's lines joined again from its pieces: a line begins with the body's first piece
// and after each piece that ends in a line feed, which the line leaves off.
class BodyLines {
 public:
  struct Line {
    std::size_t file_line = 0;  // the line of its first piece
    std::size_t length = 0;
    bool holds_end = false;  // "@END" stands in it, across its pieces too
  };

  template <class Done>
  void add(std::string_view piece, std::size_t file_line, const Done& done) {
    const bool ends = piece.back() == '\n';
    if (ends) piece.remove_suffix(1);
    begin(file_line);
    const std::string joined = tail_ + std::string(piece);
    line_.holds_end = line_.holds_end || holds(joined, end_marker);
    tail_ = joined.substr(joined.size() - std::min<std::size_t>(joined.size(), 3));
    add_length(piece.size(), ends, file_line, done);
  }

  // A part of a line known only by its length.
  template <class Done>
  void add_length(std::size_t length, bool ends, std::size_t file_line, const Done& done) {
    begin(file_line);
    line_.length += length;
    if (ends) finish(done);
  }

  template <class Done>
  void finish(const Done& done) {
    if (!open_) return;
    open_ = false;
    done(line_);
  }

 private:
  void begin(std::size_t file_line) {
    if (open_) return;
    open_ = true;
    line_ = {file_line, 0, false};
    tail_.clear();
  }

  bool open_ = false;
  Line line_;
  std::string tail_;  // the last bytes of the line so far, for a marker across pieces
};

// What a lookup of one of the program's own keys finds, followed as the program would.
struct Lookup {
  std::string pattern;  // "@!" + key
  bool found = false;
  bool reading = false;  // its body is being read
  std::size_t start_line = 0;
};

struct PagedLookup {
  std::string key;
  Lookup lookup;
  BodyLines lines;
  std::vector<Warning> warnings;
};

struct IndexLookup {
  Lookup lookup;
  BodyLines lines;
  std::size_t titles = 0;
  bool end_line_in_title = false;
  std::vector<Warning> warnings;
};

// A piece holding the start marker, and what the survey made of it.
struct Marker {
  std::string text;
  std::size_t line = 0;
  std::optional<std::size_t> entry;  // its section, unless no key follows the marker
};

struct OpenSection {
  std::size_t entry = 0;
  std::size_t pieces_at_start = 0;      // pieces read, its start piece included
  std::size_t line_feeds_at_start = 0;  // pieces ending a line, up to its start piece
  std::optional<std::size_t> run_on_line;
};

class Surveyor {
 public:
  explicit Surveyor(Survey& survey);
  // The next block of the stream.
  void take(std::string_view raw);
  // The stream has ended: what the readers found.
  void finish();

 private:
  // A line held whole here is at most this long; a longer one is taken piece by piece.
  static constexpr std::size_t carry_limit = 64 * 1024;

  void carry(std::string_view part);
  void take_long(std::string_view cooked);
  void take_line(std::string_view raw);
  void take_plain_line(std::size_t raw_size, std::size_t cooked_size, bool ends);
  void count(std::size_t lines);
  void take_piece(std::string_view piece);
  void count_line_end(bool ends);
  void take_marked(std::string_view piece);
  void close_sections(bool has_end);
  void mark_run_ons();
  void add_marker(std::string_view piece);
  bool start_lookup(Lookup& lookup, std::string_view piece);
  void finish_paged(PagedLookup& paged);
  void read_index(std::string_view piece);
  void finish_index(std::optional<std::string_view> end_piece = std::nullopt);

  void report();
  void warn_missing(std::string_view key);
  void check_paged_line(PagedLookup& paged, const BodyLines::Line& line);
  void report_paged(const PagedLookup& paged, bool asked_for);
  void check_title(const BodyLines::Line& title);
  std::size_t report_index();
  void check_end(const SectionEntry& entry, const std::optional<std::size_t>& run_on_line);
  void check_lookups();

  template <class... Args>
  static void warn(std::vector<Warning>& list, std::size_t line, std::string_view format_text,
                   const Args&... args) {
    list.push_back({line, console::format(format_text, args...)});
  }

  Survey& survey_;
  articles::ChecksumReader checksum_;
  std::string carried_;     // a line begun in an earlier block, as the file holds it
  bool long_line_ = false;  // the line under way is too long to hold: taken piece by piece
  std::string long_piece_;  // its piece under way, CR bytes left out
  std::size_t piece_ = 0;
  std::size_t line_ = 1;
  std::size_t line_feeds_ = 0;  // pieces so far that end a line
  bool previous_ended_line_ = false;
  std::vector<Marker> markers_;
  std::vector<std::optional<std::size_t>> run_on_lines_;  // by section
  std::vector<OpenSection> open_;
  std::size_t unmarked_ = 0;  // open sections from here on have met no start piece yet
  std::array<PagedLookup, articles::paged_named_keys.size() + articles::max_article_titles> paged_;
  std::vector<PagedLookup*> reading_;  // those of them reading their body
  IndexLookup index_;
  std::array<Lookup, articles::typed_keys.size()> typed_;
};

Surveyor::Surveyor(Survey& survey) : survey_(survey) {
  const std::size_t named = articles::paged_named_keys.size();
  for (std::size_t k = 0; k < paged_.size(); ++k) {
    paged_[k].key =
        k < named ? std::string(articles::paged_named_keys[k]) : std::to_string(k - named + 1);
    paged_[k].lookup.pattern = pattern_of(paged_[k].key);
  }
  index_.lookup.pattern = pattern_of(articles::index_key);
  for (std::size_t k = 0; k < typed_.size(); ++k) {
    typed_[k].pattern = pattern_of(articles::typed_keys[k]);
  }
}

void Surveyor::take(std::string_view raw) {
  checksum_.take(raw);
  if (!carried_.empty() || long_line_) {
    const std::size_t line_feed = raw.find('\n');
    if (line_feed == std::string_view::npos) return carry(raw);
    carry(raw.substr(0, line_feed + 1));
    raw.remove_prefix(line_feed + 1);
  }
  while (!raw.empty()) {
    // Lines no reader must see one by one are only counted: while a paged body is read,
    // those short enough to show as one row; none while the index is read.
    const std::size_t longest = index_.lookup.reading ? 0
                                : reading_.empty()    ? std::string_view::npos
                                                      : articles::paged_line_limit + 1;
    if (longest == std::string_view::npos) {
      // Up to the line of the next "@", which the library finds fastest.
      const auto* mark = static_cast<const char*>(std::memchr(raw.data(), '@', raw.size()));
      const std::size_t before =
          mark == nullptr ? raw.size() : static_cast<std::size_t>(mark - raw.data());
      const auto* last = static_cast<const char*>(memrchr(raw.data(), '\n', before));
      const std::size_t plain =
          last == nullptr ? 0 : static_cast<std::size_t>(last - raw.data()) + 1;
      count(count_byte(raw.substr(0, plain), '\n'));
      raw.remove_prefix(plain);
    } else if (longest > 0) {
      const PlainRun run = plain_run(raw, longest);
      count(run.lines);
      raw.remove_prefix(run.end);
    }
    const std::size_t line_feed = raw.find('\n');
    if (line_feed == std::string_view::npos) break;
    take_line(raw.substr(0, line_feed + 1));
    raw.remove_prefix(line_feed + 1);
  }
  carry(raw);
}

// A part of a line whose end is yet to come (or has come, as its last byte).
void Surveyor::carry(std::string_view part) {
  if (part.empty()) return;
  if (long_line_) return take_long(without_cr(part));
  carried_.append(part);
  if (carried_.back() == '\n') {
    take_line(carried_);
    carried_.clear();
  } else if (carried_.size() > carry_limit) {
    long_line_ = true;
    const std::string cooked = without_cr(carried_);
    carried_.clear();
    take_long(cooked);
  }
}

// Text of a line too long to hold, in the pieces the program reads.
void Surveyor::take_long(std::string_view cooked) {
  while (!cooked.empty()) {
    const std::size_t room = data_piece_limit - long_piece_.size();
    const std::size_t line_feed = cooked.find('\n');
    const std::size_t size =
        std::min(room, line_feed == std::string_view::npos ? cooked.size() : line_feed + 1);
    long_piece_.append(cooked.substr(0, size));
    cooked.remove_prefix(size);
    if (long_piece_.size() == data_piece_limit || long_piece_.back() == '\n') {
      long_line_ = long_piece_.back() != '\n';
      take_piece(long_piece_);
      long_piece_.clear();
    }
  }
}

void Surveyor::take_line(std::string_view raw) {
  const bool marked = std::memchr(raw.data(), '@', raw.size()) != nullptr && may_hold_marker(raw);
  if (marked || index_.lookup.reading) {
    const std::string line = without_cr(raw);
    for (std::size_t at = 0; at < line.size(); at += data_piece_limit) {
      take_piece(std::string_view(line).substr(at, data_piece_limit));
    }
    return;
  }
  take_plain_line(raw.size(), cooked_length(raw), raw.back() == '\n');
}

// A line that holds no marker, known by its size.
void Surveyor::take_plain_line(std::size_t raw_size, std::size_t cooked_size, bool ends) {
  // Only a line longer than any limit here, or the last (which may be no more than CR
  // bytes, so no piece at all), needs its CR bytes left out.
  std::size_t length = raw_size;
  if (length > articles::paged_line_limit || !ends) length = cooked_size;
  if (length == 0) return;
  const std::size_t text_length = length - (ends ? 1 : 0);
  for (PagedLookup* paged : reading_) {
    paged->lines.add_length(text_length, ends, line_,
                            [&](const BodyLines::Line& line) { check_paged_line(*paged, line); });
  }
  piece_ += length <= data_piece_limit ? 1 : (length + data_piece_limit - 1) / data_piece_limit;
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

void Surveyor::take_piece(std::string_view piece) {
  take_marked(piece);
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

void Surveyor::take_marked(std::string_view piece) {
  // Both markers begin with "@", which most pieces do not hold.
  const bool marked = piece.find('@') != std::string_view::npos;
  const bool starts = marked && holds(piece, start_marker);
  const bool ends = marked && holds(piece, end_marker);
  if (ends) {
    close_sections(true);
    while (!reading_.empty()) finish_paged(*reading_.back());
  } else if (starts) {
    mark_run_ons();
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
    survey_.sections.push_back({std::move(key), line_, 0, false, std::nullopt});
    run_on_lines_.emplace_back();
    open_.push_back(
        {*marker.entry, piece_ + 1, line_feeds_ + (piece.back() == '\n' ? 1 : 0), std::nullopt});
  }
  markers_.push_back(std::move(marker));
  for (PagedLookup& paged : paged_) {
    if (start_lookup(paged.lookup, piece)) reading_.push_back(&paged);
  }
  if (start_lookup(index_.lookup, piece)) index_.lines = BodyLines();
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
  while (!end_line.empty() && static_cast<unsigned char>(end_line.back()) <= ' ') {
    end_line.remove_suffix(1);
  }
  while (!end_line.empty() && static_cast<unsigned char>(end_line.front()) <= ' ') {
    end_line.remove_prefix(1);
  }
  if (end_line != articles::index_end_marker) {
    warn(index_.warnings, line_,
         "this line ends the article index because it holds \"}\": a title must not "
         "hold \"}\"");
  }
}

void Surveyor::finish() {
  if (long_line_ && !long_piece_.empty()) take_piece(long_piece_);
  if (!carried_.empty()) take_line(carried_);
  survey_.checksum = checksum_.reading();
  close_sections(false);
  while (!reading_.empty()) finish_paged(*reading_.back());
  finish_index();
  report();
}

void Surveyor::report() {
  for (const Marker& marker : markers_) {
    if (!marker.entry) {
      warn(survey_.warnings, marker.line, "\"@!\" with no key after it");
      continue;
    }
    check_end(survey_.sections[*marker.entry], run_on_lines_[*marker.entry]);
  }
  check_lookups();
  const std::size_t named = articles::paged_named_keys.size();
  for (std::size_t k = 0; k < named; ++k) report_paged(paged_[k], true);
  const std::size_t titles = report_index();
  for (std::size_t k = named; k < paged_.size(); ++k) {
    report_paged(paged_[k], k - named + 1 <= titles);
  }
  for (std::size_t k = 0; k < typed_.size(); ++k) {
    if (!typed_[k].found) warn_missing(articles::typed_keys[k]);
  }
}

void Surveyor::warn_missing(std::string_view key) {
  warn(survey_.warnings, 0, "no section \"%s\": the program shows nothing for it", key);
}

void Surveyor::check_paged_line(PagedLookup& paged, const BodyLines::Line& line) {
  if (line.length <= articles::paged_line_limit) return;
  warn(paged.warnings, line.file_line,
       "%d characters in paged section \"%s\": the pager shows at most 77 a row",
       static_cast<long long>(line.length), paged.key);
}

// The pager shows a line of up to 77 characters as one row; a missing section is
// worth a word when the program asks for it.
void Surveyor::report_paged(const PagedLookup& paged, bool asked_for) {
  if (!paged.lookup.found) {
    if (asked_for) warn_missing(paged.key);
    return;
  }
  survey_.warnings.insert(survey_.warnings.end(), paged.warnings.begin(), paged.warnings.end());
}

void Surveyor::check_title(const BodyLines::Line& title) {
  ++index_.titles;
  if (index_.end_line_in_title) return;
  if (title.holds_end) {
    warn(index_.warnings, title.file_line,
         "the article index has no \"}\" line before its end line: the end line and "
         "what follows are read as titles");
    index_.end_line_in_title = true;
  } else if (title.length > articles::title_limit) {
    warn(index_.warnings, title.file_line,
         "title %d has %d characters: the article list keeps the first 28",
         static_cast<long long>(index_.titles), static_cast<long long>(title.length));
  }
}

// Returns the number of titles the index holds, as far as the article list takes them.
std::size_t Surveyor::report_index() {
  if (!index_.lookup.found) {
    warn_missing(articles::index_key);
    return 0;
  }
  survey_.warnings.insert(survey_.warnings.end(), index_.warnings.begin(), index_.warnings.end());
  return std::min<std::size_t>(index_.titles, articles::max_article_titles);
}

void Surveyor::check_end(const SectionEntry& entry, const std::optional<std::size_t>& run_on_line) {
  if (run_on_line) {
    warn(survey_.warnings, entry.line,
         "section \"%s\" has no end line before the start line at line %d: it runs on "
         "through that section",
         entry.key, static_cast<long long>(*run_on_line));
  } else if (!entry.has_end) {
    warn(survey_.warnings, entry.line,
         "section \"%s\" has no end line: it runs to the end of the file", entry.key);
  }
}

void Surveyor::check_lookups() {
  for (SectionEntry& entry : survey_.sections) {
    const std::string pattern = pattern_of(entry.key);
    const Marker* found = nullptr;
    for (const Marker& marker : markers_) {
      if (holds(marker.text, pattern)) {
        found = &marker;
        break;
      }
    }
    entry.found_line = found->line;
    const SectionEntry* other = found->entry ? &survey_.sections[*found->entry] : nullptr;
    if (other == &entry) continue;
    if (other != nullptr && other->key == entry.key) {
      warn(survey_.warnings, entry.line,
           "a second section \"%s\": a lookup finds the first, at line %d", entry.key,
           static_cast<long long>(other->line));
    } else if (other != nullptr) {
      warn(survey_.warnings, entry.line,
           "section \"%s\" stands after section \"%s\" (line %d), whose key begins with "
           "\"%s\": a lookup of \"%s\" finds \"%s\"",
           entry.key, other->key, static_cast<long long>(other->line), entry.key, entry.key,
           other->key);
    } else {
      warn(survey_.warnings, entry.line,
           "section \"%s\" is never found: a lookup stops at line %d first", entry.key,
           static_cast<long long>(*entry.found_line));
    }
  }
}

}  // namespace

struct SurveyReader::Reading {
  Survey survey;
  Surveyor surveyor{survey};
};

SurveyReader::SurveyReader() : reading_(std::make_unique<Reading>()) {}
SurveyReader::~SurveyReader() = default;

void SurveyReader::take(std::string_view raw) {
  reading_->surveyor.take(raw);
}

Survey SurveyReader::finish() {
  reading_->surveyor.finish();
  reading_->survey.opened = true;
  return std::move(reading_->survey);
}

Survey survey_data_file(const std::string& path) {
  console::TextReader data(path.c_str());
  if (!data.is_open()) return {};
  SurveyReader reader;
  for (std::string_view block; !(block = data.next_block()).empty();) reader.take(block);
  return reader.finish();
}

Survey survey_stream(std::string_view stream, std::size_t block_size) {
  SurveyReader reader;
  for (std::size_t at = 0; at < stream.size(); at += block_size) {
    reader.take(stream.substr(at, block_size));
  }
  return reader.finish();
}

}  // namespace kestriad_dat
