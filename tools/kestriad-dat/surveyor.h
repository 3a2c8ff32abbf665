// The survey's reader of a data file: one object that follows, in one pass over the
// file's pieces, every reader the program would start from the top (survey_reading.cpp),
// and then says what it found (survey_report.cpp). Private to the survey.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chunk_scan.h"
#include "console/base/format.h"
#include "features/articles/sections.h"
#include "section_kinds.h"
#include "survey.h"

namespace kestriad_dat::surveying {

constexpr std::size_t paged_line_limit = 77;
constexpr std::size_t title_limit = articles::article_title_slot - 2;

inline bool holds(std::string_view text, std::string_view marker) {
  return text.find(marker) != std::string_view::npos;
}

inline std::string key_of(std::string_view piece) {
  const std::size_t at = piece.find(articles::start_marker) + articles::start_marker.size();
  std::size_t end = at;
  while (end < piece.size() && static_cast<unsigned char>(piece[end]) > ' ') ++end;
  return std::string(piece.substr(at, end - at));
}

// A body's lines joined again from its pieces: a line begins with the body's first piece
// and after each piece that ends in a line feed, which the line leaves off.
class BodyLines {
 public:
  struct Line {
    std::size_t file_line = 0;  // the line of its first piece
    std::size_t length = 0;
    std::string text;  // kept only when asked for
  };

  explicit BodyLines(bool keep_text) : keep_text_(keep_text) {}

  template <class Done>
  void add(std::string_view piece, std::size_t file_line, const Done& done) {
    const bool ends = piece.back() == '\n';
    if (ends) piece.remove_suffix(1);
    if (keep_text_) add_text(piece);
    add_length(piece.size(), ends, file_line, done);
  }

  // A part of a line known only by its length, for a reader that keeps no text.
  template <class Done>
  void add_length(std::size_t length, bool ends, std::size_t file_line, const Done& done) {
    if (!open_) {
      open_ = true;
      line_.file_line = file_line;
      line_.length = 0;
    }
    line_.length += length;
    if (ends) finish(done);
  }

  template <class Done>
  void finish(const Done& done) {
    if (!open_) return;
    open_ = false;
    done(line_);
    line_.text.clear();
  }

 private:
  void add_text(std::string_view part) {
    if (!open_) line_.text.clear();
    line_.text += part;
  }

  bool keep_text_;
  bool open_ = false;
  Line line_;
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
  BodyLines lines{false};
  std::vector<Warning> warnings;
};

struct IndexLookup {
  Lookup lookup;
  BodyLines lines{true};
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

inline std::string pattern_of(std::string_view key) {
  return std::string(articles::start_marker) + std::string(key);
}
class Surveyor {
 public:
  explicit Surveyor(Survey& survey);

  // The whole file from fd: a line without "@" outside the index is taken by its
  // length or its count; any other is cut into the pieces the program reads.
  void read(int fd, std::optional<ReadingPlan> plan);

  void take_line(std::string_view raw, bool marked);

  // A line known by its size alone, as it is and without its CR bytes.
  void take_plain_line(std::size_t raw_size, std::size_t cooked_size, bool ends);

  // Lines taken by their count alone. A line over the piece limit is more than one
  // piece; here that is not told apart, as nothing that follows depends on the number
  // of pieces, only on its growing.
  void count(std::size_t lines);

  // False for a line that holds "@" but surely no marker: none in its bytes, and no CR
  // before its line end that could join one together.
  static bool may_hold_marker(std::string_view raw);

  static std::size_t cooked_length(std::string_view raw);

  static std::string without_cr(std::string_view raw);

  void take_piece(std::string_view piece);

  void count_line_end(bool ends);

  void report();

 private:
  // Line 1 and the index's lines are read one by one; others may be known by count.
  bool needs_text() const { return piece_ == 0 || index_.lookup.reading; }

  void follow(int fd, const ChunkScan& chunk);
  // Plain lines (short, without "@", each with its line feed) from offset at up to to:
  // counted, but read while a reader must see each.
  void take_plain_lines(int fd, std::uint64_t at, std::uint64_t to, std::size_t lines);
  static std::string read_bytes(int fd, std::uint64_t at, std::uint64_t size);

  template <class... Args>
  static void warn(std::vector<Warning>& list, std::size_t line, std::string_view format_text,
                   const Args&... args) {
    list.push_back({line, console::format(format_text, args...)});
  }

  void warn_missing(std::string_view key);

  // The check reads line 1 as a piece of its own, shorter than the survey's, and sums
  // everything after it.
  void read_checksum_line(std::string_view first);

  void take(std::string_view piece);

  // The pieces between a start piece and the next end piece are its body, however many
  // start pieces stand among them.
  void close_sections(bool has_end);

  void mark_run_ons();

  void add_marker(std::string_view piece);

  // True when the lookup stops at this piece.
  bool start_lookup(Lookup& lookup, std::string_view piece);

  void check_paged_line(PagedLookup& paged, const BodyLines::Line& line);

  void finish_paged(PagedLookup& paged);

  // The pager shows a line of up to 77 characters as one row; a missing section is
  // worth a word when the program asks for it.
  void report_paged(const PagedLookup& paged, bool asked_for);

  void read_index(std::string_view piece);

  void check_title(const BodyLines::Line& title);

  // The index's body is over at its end piece, or at the end of the file (no end piece).
  void finish_index(std::optional<std::string_view> end_piece = std::nullopt);

  // Returns the number of titles the index holds, as far as the article list takes them.
  std::size_t report_index();

  void check_end(const SectionEntry& entry, const std::optional<std::size_t>& run_on_line);

  void check_lookups();

  Survey& survey_;
  std::int32_t checksum_line_sum_ = 0;
  std::size_t piece_ = 0;
  std::size_t line_ = 1;
  std::size_t line_feeds_ = 0;  // pieces so far that end a line
  bool previous_ended_line_ = false;
  std::vector<Marker> markers_;
  std::vector<std::optional<std::size_t>> run_on_lines_;  // by section
  std::vector<OpenSection> open_;
  std::size_t unmarked_ = 0;  // open sections from here on have met no start piece yet
  std::array<PagedLookup, paged_named_keys.size() + articles::max_article_titles> paged_;
  std::vector<PagedLookup*> reading_;  // those of them reading their body
  IndexLookup index_;
  std::array<Lookup, typed_keys.size()> typed_;
  static constexpr std::size_t plain_block_size = 64 * 1024;  // many whole plain lines
  std::unique_ptr<char[]> plain_block_ = std::make_unique_for_overwrite<char[]>(plain_block_size);
};

}  // namespace kestriad_dat::surveying
