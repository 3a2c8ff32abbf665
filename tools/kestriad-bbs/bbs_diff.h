// Two editions of the record file compared board by board: a board is the same board
// when its name (letter case ignored) and its phone match, or its name alone when each
// edition has only one board of that name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kestriad-bbs/program_records.h"

namespace kestriad_bbs {

struct FieldChange {
  std::string field;
  std::string old_text;  // as shown: decoded codes, quoted text, UTF-8
  std::string new_text;
};

struct BoardChange {
  std::size_t old_record = 0;
  std::size_t new_record = 0;
  std::vector<FieldChange> fields;
};

struct EditionDiff {
  std::vector<std::size_t> added;    // records of the new edition
  std::vector<std::size_t> removed;  // records of the old edition
  std::vector<BoardChange> changed;
  bool same() const { return added.empty() && removed.empty() && changed.empty(); }
};

[[nodiscard]] EditionDiff diff_editions(const Edition& old_edition, const Edition& new_edition);

// The differences as lines of text, or as one JSON object.
[[nodiscard]] std::string diff_text(const EditionDiff& diff, const Edition& old_edition,
                                    const Edition& new_edition);
[[nodiscard]] std::string diff_json(const EditionDiff& diff, const Edition& old_edition,
                                    const Edition& new_edition);

}  // namespace kestriad_bbs
