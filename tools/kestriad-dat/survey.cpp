// Reads an article data file the way the program does (the same piece size, the same
// lookup, the same body and index readers) and says what a reader would be surprised
// by: a section that its key never reaches, over-long lines on paged screens, titles
// that the article list cannot hold, and sections that run on past where they seem to
// end.
#include "survey.h"

#include <array>
#include <string_view>

#include "console/format.h"
#include "console/text_file.h"
#include "features/articles/sections.h"
#include "section_kinds.h"

namespace kestriad_dat {
namespace {

// Replays lookups against the data file and gathers sections and warnings in a single Survey. One
// full read numbers the pieces and maps them to file lines; afterwards each lookup or body
// extraction opens the file again from the top, and the piece number it yields is turned back into
// a line through that map. Start markers are walked first, because the lookup check compares
// against the finished section list. The index is read before the numbered articles, because its
// title count decides which of those are reported as missing.
constexpr std::size_t paged_line_limit = 77;
// The warning texts below write the paged and title limits out as 77 and 28, so a change to either
// constant must be carried into them.
constexpr std::size_t title_limit = articles::article_title_slot - 2;

using Pieces = std::vector<std::string>;

struct Body {
  // Numbered from 0 over the whole file. Body piece k is file piece start_piece + 1 + k, so with
  // start_piece 4 the first body piece is file piece 5.
  std::size_t start_piece = 0;
  Pieces pieces;
  bool has_end = false;
};

// The file's pieces and the line each one belongs to.
struct PieceMap {
  Pieces pieces;
  // Runs parallel to pieces: a line split over three pieces has its number here three times.
  std::vector<std::size_t> line_of;
};

PieceMap read_pieces(const std::string& path, bool& opened) {
  PieceMap map;
  console::TextReader data(path.c_str());
  opened = data.is_open();
  // body_after reads with the same buffer size. With another size long lines would split
  // elsewhere, and a piece number would no longer mean the same piece in both.
  char buffer[articles::data_piece_limit + 1];
  std::size_t line = 1;
  for (std::size_t n; (n = data.read_piece(buffer, sizeof buffer)) > 0;) {
    map.pieces.emplace_back(buffer, n);
    map.line_of.push_back(line);
    if (buffer[n - 1] == '\n') ++line;
  }
  return map;
}

Pieces read_body(console::TextReader& data, std::string_view end, bool& has_end) {
  Pieces body;
  has_end = articles::read_section_body(data, end,
                                        [&](std::string_view piece) { body.emplace_back(piece); });
  return body;
}

// What the program finds for key: the first matching start piece and the body after it.
std::optional<Body> look_up(const std::string& path, std::string_view key,
                            std::string_view end = articles::end_marker) {
  console::TextReader data(path.c_str());
  const auto start = articles::find_section(data, key);
  if (!start) return std::nullopt;
  Body body{*start, {}, false};
  // Goes on with the same reader, which the lookup has moved past the start piece.
  body.pieces = read_body(data, end, body.has_end);
  return body;
}

// The body that follows the start piece numbered piece, as an extraction would copy it.
Body body_after(const std::string& path, std::size_t piece) {
  console::TextReader data(path.c_str());
  char buffer[articles::data_piece_limit + 1];
  // The bound is inclusive so that the start piece itself is consumed too: for piece 0 one read is
  // made, and the body starts at piece 1.
  for (std::size_t i = 0; i <= piece; ++i) data.read_piece(buffer, sizeof buffer);
  Body body{piece, {}, false};
  body.pieces = read_body(data, articles::end_marker, body.has_end);
  return body;
}

// Whole lines again out of pieces, each with the number of its first piece.
struct Line {
  std::string text;  // without its line feed
  std::size_t first_piece;
};

// Pieces must not be empty, since the last byte of each is looked at. For example "abc", "def\n",
// "g" become "abcdef" with first piece 0 and "g" with first piece 2; a last line without a line
// feed still counts.
std::vector<Line> join_lines(const Pieces& pieces) {
  std::vector<Line> lines;
  // Starting out true makes the first piece open a line, so there is a line to append to whenever
  // a continuation arrives.
  bool line_start = true;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    std::string_view piece = pieces[i];
    const bool ends = piece.back() == '\n';
    if (ends) piece.remove_suffix(1);
    if (line_start) {
      lines.push_back({std::string(piece), i});
    } else {
      lines.back().text += piece;
    }
    line_start = ends;
  }
  return lines;
}

// The piece must hold the start marker, which find_sections checks first. The key may come out
// empty, when a blank, a control byte or the end of the piece follows the marker directly.
std::string key_of(std::string_view piece) {
  const std::size_t at = piece.find(articles::start_marker) + articles::start_marker.size();
  std::size_t end = at;
  while (end < piece.size() && static_cast<unsigned char>(piece[end]) > ' ') ++end;
  return std::string(piece.substr(at, end - at));
}

bool holds(std::string_view text, std::string_view marker) {
  return text.find(marker) != std::string_view::npos;
}

// Keeps references to the path and the survey, so both must outlive it. The constructor reads the
// file and sets opened; run is meant for a file that did open.
class Surveyor {
 public:
  Surveyor(const std::string& path, Survey& survey) : path_(path), survey_(survey) {
    map_ = read_pieces(path, survey.opened);
  }

  void run() {
    find_sections();
    check_lookups();
    for (std::string_view key : paged_named_keys) {
      if (!check_paged(key)) warn_missing(key);
    }
    const std::size_t titles = check_index();
    for (std::size_t k = 1; k <= articles::max_article_titles; ++k) {
      const std::string key = std::to_string(k);
      // The check comes first in the condition so that it runs for each number. With 3 titles, an
      // existing section "4" still has its line lengths checked, but a missing one is passed over
      // in silence.
      if (!check_paged(key) && k <= titles) warn_missing(key);
    }
    for (std::string_view key : typed_keys) {
      // Typed sections have no line limit, so only their presence matters.
      if (!look_up(path_, key)) warn_missing(key);
    }
  }

 private:
  template <class... Args>
  void warn(std::size_t line, std::string_view format_text, const Args&... args) {
    survey_.warnings.push_back({line, console::format(format_text, args...)});
  }

  std::size_t line_of(std::size_t piece) const {
    // A piece number past the end of the map gives the line after the last one, or 1 for an empty
    // file.
    if (piece < map_.line_of.size()) return map_.line_of[piece];
    return map_.line_of.empty() ? 1 : map_.line_of.back() + 1;
  }

  void warn_missing(std::string_view key) {
    survey_.warnings.push_back(
        {0, console::format("no section \"%s\": the program shows nothing for it", key)});
  }

  void find_sections() {
    for (std::size_t i = 0; i < map_.pieces.size(); ++i) {
      if (!holds(map_.pieces[i], articles::start_marker)) continue;
      SectionEntry entry;
      entry.key = key_of(map_.pieces[i]);
      entry.piece = i;
      entry.line = map_.line_of[i];
      if (entry.key.empty()) {
        warn(entry.line, "\"@!\" with no key after it");
        continue;
      }
      // Extracts by piece number, not by key, because a lookup of the key may stop at a different
      // section.
      const Body body = body_after(path_, i);
      entry.body_lines = join_lines(body.pieces).size();
      entry.has_end = body.has_end;
      check_end(entry, body);
      survey_.sections.push_back(entry);
    }
  }

  void check_end(const SectionEntry& entry, const Body& body) {
    for (std::size_t k = 0; k < body.pieces.size(); ++k) {
      // A start marker inside the body is reported before a missing end line, and the return keeps
      // it to one warning per section.
      if (holds(body.pieces[k], articles::start_marker)) {
        warn(entry.line,
             "section \"%s\" has no end line before the start line at line %d: it runs on "
             "through that section",
             entry.key, static_cast<long long>(line_of(entry.piece + 1 + k)));
        return;
      }
    }
    if (!body.has_end) {
      warn(entry.line, "section \"%s\" has no end line: it runs to the end of the file", entry.key);
    }
  }

  void check_lookups() {
    for (SectionEntry& entry : survey_.sections) {
      const auto found = look_up(path_, entry.key);
      if (!found) continue;
      // Recorded for sections that are found properly as well, before the comparison below skips
      // them.
      entry.found_line = line_of(found->start_piece);
      if (found->start_piece == entry.piece) continue;
      // Stays null when the lookup stops at a piece that is not in the section list, such as a
      // start marker without a key; the last branch covers that.
      const SectionEntry* other = nullptr;
      for (const SectionEntry& earlier : survey_.sections) {
        if (earlier.piece == found->start_piece) other = &earlier;
      }
      if (other != nullptr && other->key == entry.key) {
        warn(entry.line, "a second section \"%s\": a lookup finds the first, at line %d", entry.key,
             static_cast<long long>(other->line));
      } else if (other != nullptr) {
        warn(entry.line,
             "section \"%s\" stands after section \"%s\" (line %d), whose key begins with "
             "\"%s\": a lookup of \"%s\" finds \"%s\"",
             entry.key, other->key, static_cast<long long>(other->line), entry.key, entry.key,
             other->key);
      } else {
        warn(entry.line, "section \"%s\" is never found: a lookup stops at line %d first",
             entry.key, static_cast<long long>(*entry.found_line));
      }
    }
  }

  // The pager shows a line of up to 77 characters as one row. False when the program
  // finds no section for key.
  bool check_paged(std::string_view key) {
    const auto body = look_up(path_, key);
    if (!body) return false;
    for (const Line& line : join_lines(body->pieces)) {
      // Lengths leave out the line feed, so 77 passes and 78 is reported, at the line's first
      // piece.
      if (line.text.size() > paged_line_limit) {
        warn(line_of(body->start_piece + 1 + line.first_piece),
             "%d characters in paged section \"%s\": the pager shows at most 77 a row",
             static_cast<long long>(line.text.size()), key);
      }
    }
    return true;
  }

  // Returns the number of titles the index holds.
  std::size_t check_index() {
    const auto index = look_up(path_, articles::index_key, articles::index_end_marker);
    if (!index) {
      warn_missing(articles::index_key);
      return 0;
    }
    const std::vector<Line> titles = join_lines(index->pieces);
    for (std::size_t k = 0; k < titles.size(); ++k) {
      const std::size_t line = line_of(index->start_piece + 1 + titles[k].first_piece);
      if (holds(titles[k].text, articles::end_marker)) {
        warn(line,
             "the article index has no \"}\" line before its end line: the end line and "
             "what follows are read as titles");
        // Titles after this point are not measured, though they still count in the totals below.
        break;
      }
      if (titles[k].text.size() > title_limit) {
        warn(line, "title %d has %d characters: the article list keeps the first 28",
             static_cast<long long>(k + 1), static_cast<long long>(titles[k].text.size()));
      }
    }
    if (titles.size() > articles::max_article_titles) {
      warn(line_of(index->start_piece),
           "the article index has %d titles: only the first 20 are listed",
           static_cast<long long>(titles.size()));
    }
    if (!index->has_end) {
      warn(line_of(index->start_piece), "the article index has no \"}\" line");
    } else {
      // The end piece is not part of the body but follows it: with start piece 7 and 3 body pieces
      // it is piece 11.
      const std::size_t end_piece = index->start_piece + 1 + index->pieces.size();
      std::string_view end_line = map_.pieces[end_piece];
      // Blanks and control bytes are trimmed from both ends, so " }\r\n" passes as a plain end
      // line while "Title } x" is reported.
      while (!end_line.empty() && static_cast<unsigned char>(end_line.back()) <= ' ')
        end_line.remove_suffix(1);
      while (!end_line.empty() && static_cast<unsigned char>(end_line.front()) <= ' ')
        end_line.remove_prefix(1);
      if (end_line != articles::index_end_marker) {
        warn(line_of(end_piece),
             "this line ends the article index because it holds \"}\": a title must not "
             "hold \"}\"");
      }
    }
    // Capped at the number of titles the list takes, whatever the index holds, for run to compare
    // article numbers with.
    return std::min<std::size_t>(titles.size(), articles::max_article_titles);
  }

  const std::string& path_;
  Survey& survey_;
  PieceMap map_;
};

}  // namespace

// A file that cannot be opened gives a survey with opened false and no sections or warnings.
Survey survey_data_file(const std::string& path) {
  Survey survey;
  Surveyor surveyor(path, survey);
  if (survey.opened) surveyor.run();
  return survey;
}

}  // namespace kestriad_dat
