// What the survey says about a data file once read: sections a lookup never reaches or
// that run on, over-long lines of paged sections, titles the article list cannot hold,
// and the sections the program asks for that the file does not hold.
#include <algorithm>

#include "surveyor.h"

namespace kestriad_dat::surveying {

void Surveyor::report() {
  for (const Marker& marker : markers_) {
    if (!marker.entry) {
      warn(survey_.warnings, marker.line, "\"@!\" with no key after it");
      continue;
    }
    check_end(survey_.sections[*marker.entry], run_on_lines_[*marker.entry]);
  }
  check_lookups();
  const std::size_t named = paged_named_keys.size();
  for (std::size_t k = 0; k < named; ++k) report_paged(paged_[k], true);
  const std::size_t titles = report_index();
  for (std::size_t k = named; k < paged_.size(); ++k) {
    report_paged(paged_[k], k - named + 1 <= titles);
  }
  for (std::size_t k = 0; k < typed_.size(); ++k) {
    if (!typed_[k].found) warn_missing(typed_keys[k]);
  }
}

void Surveyor::warn_missing(std::string_view key) {
  warn(survey_.warnings, 0, "no section \"%s\": the program shows nothing for it", key);
}

void Surveyor::check_paged_line(PagedLookup& paged, const BodyLines::Line& line) {
  if (line.length <= paged_line_limit) return;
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
  if (holds(title.text, articles::end_marker)) {
    warn(index_.warnings, title.file_line,
         "the article index has no \"}\" line before its end line: the end line and "
         "what follows are read as titles");
    index_.end_line_in_title = true;
  } else if (title.length > title_limit) {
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

}  // namespace kestriad_dat::surveying
