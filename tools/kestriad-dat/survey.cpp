// Reads an article data file the way the program does (the same pieces, the same
// lookup, the same body and index readers) and says what a reader would be surprised
// by: a section that its key never reaches, over-long lines on paged screens, titles
// that the article list cannot hold, and sections that run on past where they seem to
// end. Every reader the program would start from the top is followed at once, in one
// pass over the pieces: a body begins after its start piece and ends at the next piece
// that holds its end marker, whichever reader is following it. Only a line that holds
// "@" can start or end a body, so while the index is not being read, the lines before
// the next "@" are only counted (and measured, while a paged body is read).
#include "survey.h"

#include <algorithm>
#include <cstring>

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

template <class... Args>
void warn(std::vector<Warning>& list, std::size_t line, std::string_view text,
          const Args&... args) {
  list.push_back({line, console::format(text, args...)});
}

// A body's line joined again from its pieces: a line begins with the body's first piece
// and after each piece that ends in a line feed, which the line leaves off.
struct BodyLine {
  bool open = false;
  std::size_t file_line = 0;  // the line of its first piece
  std::size_t length = 0;
  bool holds_end = false;  // "@END" stands in it, across its pieces too
  std::string tail;        // its last bytes so far, for a marker across pieces

  // True when the piece ends the line.
  bool add(std::string_view piece, std::size_t line) {
    if (!std::exchange(open, true)) *this = {true, line, 0, false, {}};
    const bool ends = piece.back() == '\n';
    if (ends) piece.remove_suffix(1);
    tail += piece;
    holds_end = holds_end || holds(tail, end_marker);
    tail.erase(0, tail.size() - std::min<std::size_t>(tail.size(), end_marker.size() - 1));
    length += piece.size();
    open = !ends;
    return ends;
  }
  // The body is over: true when a line was under way.
  bool finish() { return std::exchange(open, false); }
};

// One of the program's own lookups, followed as the program would.
struct Lookup {
  enum class Kind { paged, index, typed } kind = Kind::paged;
  std::string key;
  std::string pattern;  // "@!" + key
  int number = 0;       // a numbered article's number
  bool found = false;
  bool reading = false;  // its body is being read
  std::size_t start_line = 0;
  BodyLine line;
  std::size_t titles = 0;
  bool end_line_in_title = false;
  std::vector<Warning> warnings;
};

// A piece holding the start marker, and the section it starts, if a key follows.
struct Marker {
  std::string text;
  std::size_t line = 0;
  std::size_t entry = 0;
  bool keyed = false;
};

// What a section's start piece left to tell where its body ends.
struct Opened {
  std::size_t pieces_at_start = 0;  // pieces read, its start piece included
  std::size_t first_line = 0;       // the line its body begins on
  std::optional<std::size_t> run_on_line;
};

}  // namespace

struct SurveyReader::State {
  Survey survey;
  articles::ChecksumReader checksum;
  std::string piece;  // the piece under way, CR bytes left out
  std::size_t pieces = 0;
  std::size_t line = 1;
  bool previous_ended_line = true;
  std::vector<Marker> markers;
  std::vector<Opened> opened;     // by section
  std::size_t open_from = 0;      // the sections from here on have no end piece yet
  std::size_t unmarked_from = 0;  // nor, from here on, a start piece after their own
  std::vector<Lookup> lookups;    // in the order their warnings come
  Lookup* index = nullptr;
  std::vector<Lookup*> reading;  // the paged lookups reading their body

  State() {
    const auto add = [&](Lookup::Kind kind, std::string_view key, int number = 0) {
      Lookup& lookup = lookups.emplace_back();
      lookup.kind = kind;
      lookup.key = key;
      lookup.pattern = std::string(start_marker) + lookup.key;
      lookup.number = number;
    };
    for (std::string_view key : articles::paged_named_keys) add(Lookup::Kind::paged, key);
    add(Lookup::Kind::index, articles::index_key);
    for (int k = 1; k <= articles::max_article_titles; ++k) {
      add(Lookup::Kind::paged, std::to_string(k), k);
    }
    for (std::string_view key : articles::typed_keys) add(Lookup::Kind::typed, key);
    index = &lookups[articles::paged_named_keys.size()];
  }

  void take(std::string_view raw) {
    checksum.take(raw);
    while (!raw.empty()) {
      if (piece.empty() && previous_ended_line && !index->reading) {
        // Whole lines that hold no "@" (nor, while a paged body is read, more than a row)
        // are only counted: a line may be more than one piece, but only their growing
        // counts.
        const PlainRun run = plain_run(
            raw, reading.empty() ? std::string_view::npos : articles::paged_line_limit + 1);
        pieces += run.lines;
        line += run.lines;
        raw.remove_prefix(run.end);
        if (plain_line(raw)) continue;
      }
      take_line(raw);
    }
  }

  // Takes the whole line at the start of raw when it holds "@" but no marker, nor a CR
  // that could join one, nor (while a paged body is read) more than a row.
  bool plain_line(std::string_view& raw) {
    const std::size_t line_feed = raw.find('\n');
    if (line_feed == std::string_view::npos) return false;
    std::string_view text = raw.substr(0, line_feed);
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (text.find('\r') != text.npos || holds(text, start_marker) || holds(text, end_marker) ||
        (!reading.empty() && text.size() > articles::paged_line_limit)) {
      return false;
    }
    ++pieces;
    ++line;
    raw.remove_prefix(line_feed + 1);
    return true;
  }

  // The bytes of raw up to its first line feed, taken off it, in the pieces the program
  // reads: a piece ends after a line feed or when it has as many bytes as the readers
  // take at once.
  void take_line(std::string_view& raw) {
    while (!raw.empty()) {
      std::size_t size = std::min(data_piece_limit - piece.size(), raw.size());
      if (const void* line_feed = std::memchr(raw.data(), '\n', size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(line_feed) - raw.data()) + 1;
      }
      const void* cr = std::memchr(raw.data(), '\r', size);
      const std::size_t run =
          cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - raw.data()) : size;
      piece.append(raw.data(), run);
      raw.remove_prefix(run + (cr ? 1 : 0));
      if (piece.size() == data_piece_limit || piece.ends_with('\n')) {
        take_piece(piece);
        piece.clear();
        if (previous_ended_line) return;
      }
    }
  }

  void take_piece(std::string_view text) {
    // Both markers begin with "@", which most pieces do not hold.
    const bool marked = text.find('@') != std::string_view::npos;
    const bool starts = marked && holds(text, start_marker);
    if (marked && holds(text, end_marker)) {
      close_sections(true);
      finish_paged();
    } else if (starts) {
      // The pieces between a start piece and the next end piece are its body, however
      // many start pieces stand among them.
      for (; unmarked_from < opened.size(); ++unmarked_from) {
        opened[unmarked_from].run_on_line = line;
      }
    }
    for (Lookup* paged : reading) {
      if (paged->line.add(text, line)) check_paged_line(*paged);
    }
    if (index->reading) read_index(text);
    if (starts) add_marker(text);
    ++pieces;
    previous_ended_line = text.back() == '\n';
    if (previous_ended_line) ++line;
  }

  void close_sections(bool has_end) {
    for (std::size_t k = open_from; k < opened.size(); ++k) {
      SectionEntry& entry = survey.sections[k];
      entry.body_lines = pieces == opened[k].pieces_at_start
                             ? 0
                             : line - opened[k].first_line + (previous_ended_line ? 0 : 1);
      entry.has_end = has_end;
    }
    open_from = unmarked_from = opened.size();
  }

  void finish_paged() {
    for (Lookup* paged : reading) {
      paged->reading = false;
      if (paged->line.finish()) check_paged_line(*paged);
    }
    reading.clear();
  }

  void add_marker(std::string_view text) {
    const std::size_t at = text.find(start_marker) + start_marker.size();
    std::size_t end = at;
    while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ') ++end;
    const Marker& marker =
        markers.emplace_back(Marker{std::string(text), line, survey.sections.size(), end > at});
    if (marker.keyed) {
      survey.sections.push_back({std::string(text.substr(at, end - at)), line, 0, false, {}});
      opened.push_back({pieces + 1, line + (text.back() == '\n' ? 1 : 0), std::nullopt});
    }
    for (Lookup& lookup : lookups) {
      if (lookup.found || !holds(text, lookup.pattern)) continue;
      lookup.found = true;
      lookup.start_line = line;
      lookup.reading = lookup.kind != Lookup::Kind::typed;
      if (lookup.kind == Lookup::Kind::paged) reading.push_back(&lookup);
    }
  }

  void read_index(std::string_view text) {
    if (holds(text, articles::index_end_marker)) {
      finish_index(text);
    } else if (index->line.add(text, line)) {
      check_title();
    }
  }

  // The index's body is over at its end piece, or at the end of the file (no end piece).
  void finish_index(std::optional<std::string_view> end_piece) {
    if (!index->reading) return;
    index->reading = false;
    if (index->line.finish()) check_title();
    const std::size_t start = index->start_line;
    if (index->titles > articles::max_article_titles) {
      warn(index->warnings, start, "the article index has %d titles: only the first %d are listed",
           index->titles, articles::max_article_titles);
    }
    if (!end_piece) return warn(index->warnings, start, "the article index has no \"}\" line");
    std::string_view end_line = *end_piece;
    while (!end_line.empty() && static_cast<unsigned char>(end_line.back()) <= ' ') {
      end_line.remove_suffix(1);
    }
    while (!end_line.empty() && static_cast<unsigned char>(end_line.front()) <= ' ') {
      end_line.remove_prefix(1);
    }
    if (end_line != articles::index_end_marker) {
      warn(index->warnings, line,
           "this line ends the article index because it holds \"}\": a title must not "
           "hold \"}\"");
    }
  }

  // The pager shows a line of up to paged_line_limit characters as one row.
  static void check_paged_line(Lookup& paged) {
    if (paged.line.length <= articles::paged_line_limit) return;
    warn(paged.warnings, paged.line.file_line,
         "%d characters in paged section \"%s\": the pager shows at most %d a row",
         paged.line.length, paged.key, articles::paged_line_limit);
  }

  void check_title() {
    const BodyLine& title = index->line;
    ++index->titles;
    if (index->end_line_in_title) return;
    if (title.holds_end) {
      warn(index->warnings, title.file_line,
           "the article index has no \"}\" line before its end line: the end line and "
           "what follows are read as titles");
      index->end_line_in_title = true;
    } else if (title.length > articles::title_limit) {
      warn(index->warnings, title.file_line,
           "title %d has %d characters: the article list keeps the first %d", index->titles,
           title.length, articles::title_limit);
    }
  }

  void finish() {
    if (!piece.empty()) take_piece(piece);
    survey.checksum = checksum.reading();
    close_sections(false);
    finish_paged();
    finish_index(std::nullopt);
    report_sections();
    // A missing section is worth a word when the program asks for it: a numbered
    // article only when the index lists it.
    std::size_t titles = 0;
    for (const Lookup& lookup : lookups) {
      if (!lookup.found) {
        if (lookup.number == 0 || static_cast<std::size_t>(lookup.number) <= titles) {
          warn(survey.warnings, 0, "no section \"%s\": the program shows nothing for it",
               lookup.key);
        }
        continue;
      }
      survey.warnings.insert(survey.warnings.end(), lookup.warnings.begin(), lookup.warnings.end());
      if (&lookup == index) {
        titles = std::min<std::size_t>(lookup.titles, articles::max_article_titles);
      }
    }
    survey.opened = true;
  }

  // How each start line ends its section before the next, and what a lookup of its key
  // finds.
  void report_sections() {
    for (const Marker& marker : markers) {
      if (!marker.keyed) {
        warn(survey.warnings, marker.line, "\"@!\" with no key after it");
        continue;
      }
      const SectionEntry& entry = survey.sections[marker.entry];
      if (const std::optional<std::size_t> run_on = opened[marker.entry].run_on_line) {
        warn(survey.warnings, entry.line,
             "section \"%s\" has no end line before the start line at line %d: it runs on "
             "through that section",
             entry.key, *run_on);
      } else if (!entry.has_end) {
        warn(survey.warnings, entry.line,
             "section \"%s\" has no end line: it runs to the end of the file", entry.key);
      }
    }
    for (SectionEntry& entry : survey.sections) {
      const std::string pattern = std::string(start_marker) + entry.key;
      const Marker& found = *std::find_if(markers.begin(), markers.end(),
                                          [&](const Marker& m) { return holds(m.text, pattern); });
      entry.found_line = found.line;
      const SectionEntry* other = found.keyed ? &survey.sections[found.entry] : nullptr;
      if (other == &entry) continue;
      if (other != nullptr && other->key == entry.key) {
        warn(survey.warnings, entry.line,
             "a second section \"%s\": a lookup finds the first, at line %d", entry.key,
             other->line);
      } else if (other != nullptr) {
        warn(survey.warnings, entry.line,
             "section \"%s\" stands after section \"%s\" (line %d), whose key begins with "
             "\"%s\": a lookup of \"%s\" finds \"%s\"",
             entry.key, other->key, other->line, entry.key, entry.key, other->key);
      } else {
        warn(survey.warnings, entry.line,
             "section \"%s\" is never found: a lookup stops at line %d first", entry.key,
             found.line);
      }
    }
  }
};

SurveyReader::SurveyReader() : state_(std::make_unique<State>()) {}
SurveyReader::~SurveyReader() = default;

void SurveyReader::take(std::string_view raw) {
  state_->take(raw);
}

Survey SurveyReader::finish() {
  state_->finish();
  return std::move(state_->survey);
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
