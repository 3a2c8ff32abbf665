// Pairing the boards of two editions and naming what changed.
#include "kestriad-bbs/bbs_diff.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "console/base/ascii_case.h"
#include "console/base/format.h"
#include "features/search/list_row.h"
#include "kestriad-bbs/bbs_csv.h"
#include "kestriad-bbs/bbs_export.h"
#include "kestriad-bbs/board_text.h"

namespace kestriad_bbs {
namespace {

using search::BbsRecord;

// The quotes keep an empty field visible as "" in a line of changes.
template <std::size_t N>
std::string quoted(const char (&field)[N]) {
  std::string text = "\"";
  text += cp437_to_utf8(console::field_text(field));
  text += '"';
  return text;
}

// 255 is tested first because it reads as -1 in the signed type and would fall into the range test
// below. There the byte is printed unsigned, so -2 gives "254 (Unknown)".
std::string software_text(std::int8_t software) {
  if (static_cast<std::uint8_t>(software) == search::never_listed_software)
    return "255 (never listed)";
  if (software < 0 || software >= search::software_count) {
    return std::to_string(static_cast<std::uint8_t>(software)) + " (Unknown)";
  }
  return std::string(search::software_name(software));
}

// An empty text means that the code has no decoded form; its number is shown instead, so that two
// different undecoded codes still compare as different.
std::string shown_or_code(std::string_view shown, int code) {
  return shown.empty() ? "code " + std::to_string(code) : std::string(shown);
}

// A value above 1 keeps its number, so a change from 1 to 2 reads as "yes" to "code 2" and is not
// lost.
std::string flag_text(std::uint8_t value) {
  return value == 0 ? "no" : value == 1 ? "yes" : "code " + std::to_string(value);
}

// The shown texts are compared, not the raw bytes, so whatever stands after a field's 0 byte never
// counts as a change. Names are compared with their letter case here: a board paired as "Hub" and
// "HUB" is reported with a changed name.
std::vector<FieldChange> field_changes(const BbsRecord& a, const BbsRecord& b) {
  std::vector<FieldChange> changes;
  const auto compare = [&](const char* field, std::string old_text, std::string new_text) {
    if (old_text != new_text) changes.push_back({field, std::move(old_text), std::move(new_text)});
  };
  compare("name", quoted(a.name), quoted(b.name));
  compare("area_code", shown_or_code(area_text(a.area_code), a.area_code),
          shown_or_code(area_text(b.area_code), b.area_code));
  compare("phone", quoted(a.phone), quoted(b.phone));
  compare("software", software_text(a.software), software_text(b.software));
  compare("adult", flag_text(a.adult), flag_text(b.adult));
  compare("pay", shown_or_code(pay_word(a.pay), a.pay), shown_or_code(pay_word(b.pay), b.pay));
  compare("inet_email", flag_text(a.inet_email), flag_text(b.inet_email));
  compare("full_inet", flag_text(a.full_inet), flag_text(b.full_inet));
  compare("rip", flag_text(a.rip), flag_text(b.rip));
  compare("max_baud", shown_or_code(speed_text(a.max_baud), static_cast<std::uint8_t>(a.max_baud)),
          shown_or_code(speed_text(b.max_baud), static_cast<std::uint8_t>(b.max_baud)));
  compare("doom_games", flag_text(a.doom_games), flag_text(b.doom_games));
  compare("comment", quoted(a.comment), quoted(b.comment));
  return changes;
}

// Two names the match rule takes for one but for case give the same key.
std::string name_key(const BbsRecord& r) {
  std::string key(console::field_text(r.name));
  // Only ASCII letters are folded; accented letters of code page 437 have to match byte for byte.
  for (char& c : key) c = console::ascii_upper(c);
  return key;
}

// The area code is not part of the key, so a board that changed nothing but its area code still
// pairs and shows that as a field change.
std::string name_and_phone_key(const BbsRecord& r) {
  // A 0 byte never stands inside a field's text, so it keeps the two apart.
  return name_key(r) + '\0' + std::string(console::field_text(r.phone));
}

// Record numbers by key, each list in file order.
template <class KeyOf>
std::map<std::string, std::vector<std::size_t>> index_by(const std::vector<BbsRecord>& records,
                                                         const std::vector<bool>& paired,
                                                         KeyOf key_of) {
  std::map<std::string, std::vector<std::size_t>> index;
  for (std::size_t n = 0; n < records.size(); ++n) {
    // Records go in by rising number, which is what lets the caller match the k-th of one list
    // with the k-th of the other.
    if (!paired[n]) index[key_of(records[n])].push_back(n);
  }
  return index;
}

std::string board_label(const BbsRecord& r, std::size_t n) {
  return console::format("record %d %s %s", static_cast<int>(n), quoted(r.name), full_number(r));
}

}  // namespace

// Pairs are made in two passes, the stricter first, and a record joins at most one pair. Old
// records left without a pair are removed boards, and new ones left are added boards.
EditionDiff diff_editions(const Edition& old_edition, const Edition& new_edition) {
  const std::vector<BbsRecord>& before = old_edition.records;
  const std::vector<BbsRecord>& after = new_edition.records;
  std::vector<bool> old_paired(before.size()), new_paired(after.size());
  std::vector<std::pair<std::size_t, std::size_t>> pairs;

  // Name and phone first, the k-th of a key in one edition with the k-th in the other.
  const auto old_by_both = index_by(before, old_paired, name_and_phone_key);
  const auto new_by_both = index_by(after, new_paired, name_and_phone_key);
  for (const auto& [key, olds] : old_by_both) {
    const auto found = new_by_both.find(key);
    if (found == new_by_both.end()) continue;
    // The shorter list sets the number of pairs. With three old boards and two new ones under one
    // key, the third old board stays unpaired, and as its name is not unique the second pass
    // leaves it alone, so it ends as removed.
    for (std::size_t k = 0; k < olds.size() && k < found->second.size(); ++k) {
      pairs.emplace_back(olds[k], found->second[k]);
      old_paired[olds[k]] = new_paired[found->second[k]] = true;
    }
  }
  // Then a name that only one board of each edition has.
  const auto old_by_name = index_by(before, std::vector<bool>(before.size()), name_key);
  // Both name indexes are built as if nothing were paired, so that they count every board of a
  // name. Were paired boards left out, an old edition with two boards of one name, one of them
  // already paired by phone, would seem to have a single one, and the other could be matched on
  // its name alone.
  const auto new_by_name = index_by(after, std::vector<bool>(after.size()), name_key);
  for (const auto& [key, olds] : old_by_name) {
    const auto found = new_by_name.find(key);
    if (found == new_by_name.end() || olds.size() != 1 || found->second.size() != 1) continue;
    const std::size_t a = olds[0], b = found->second[0];
    // The first pass may already have paired these two. Without this test they would be listed
    // twice.
    if (old_paired[a] || new_paired[b]) continue;
    pairs.emplace_back(a, b);
    old_paired[a] = new_paired[b] = true;
  }

  EditionDiff diff;
  // The pairs were gathered in key order; sorting puts the changes in the order of the old
  // edition's records.
  std::sort(pairs.begin(), pairs.end());
  for (const auto& [a, b] : pairs) {
    std::vector<FieldChange> fields = field_changes(before[a], after[b]);
    // A pair with equal fields is dropped, so a board that only moved to another record number is
    // no change.
    if (!fields.empty()) diff.changed.push_back({a, b, std::move(fields)});
  }
  for (std::size_t n = 0; n < before.size(); ++n) {
    if (!old_paired[n]) diff.removed.push_back(n);
  }
  for (std::size_t n = 0; n < after.size(); ++n) {
    if (!new_paired[n]) diff.added.push_back(n);
  }
  return diff;
}

// The editions must be the ones the diff was made from, in the same order, as its record numbers
// index them without a bounds check. An empty diff gives an empty text.
std::string diff_text(const EditionDiff& diff, const Edition& old_edition,
                      const Edition& new_edition) {
  std::string out;
  for (std::size_t n : diff.removed) {
    out += "removed: " + board_label(old_edition.records[n], n) + "\n";
  }
  for (std::size_t n : diff.added) {
    out += "added: " + board_label(new_edition.records[n], n) + "\n";
  }
  for (const BoardChange& change : diff.changed) {
    // The name is the new edition's; if the name itself changed, the old one stands in the field
    // lines below.
    out += console::format("changed: record %d -> %d %s\n", static_cast<int>(change.old_record),
                           static_cast<int>(change.new_record),
                           quoted(new_edition.records[change.new_record].name));
    for (const FieldChange& field : change.fields) {
      out += "  " + field.field + ": " + field.old_text + " \u2192 " + field.new_text + "\n";
    }
  }
  return out;
}

std::string diff_json(const EditionDiff& diff, const Edition& old_edition,
                      const Edition& new_edition) {
  const auto board = [](const Edition& edition, std::size_t n) {
    // A listed vector shorter than the records counts the missing ones as not listed.
    return json_board(edition.records[n], n, n < edition.listed.size() && edition.listed[n]);
  };
  std::string out = "{\n  \"added\": [";
  for (std::size_t k = 0; k < diff.added.size(); ++k) {
    out += (k == 0 ? "\n    " : ",\n    ") + board(new_edition, diff.added[k]);
  }
  // An empty array closes on its own line as [], a filled one on a new line. The same step opens
  // the next array, so the three parts have to stay in this order.
  out += diff.added.empty() ? "],\n  \"removed\": [" : "\n  ],\n  \"removed\": [";
  for (std::size_t k = 0; k < diff.removed.size(); ++k) {
    out += (k == 0 ? "\n    " : ",\n    ") + board(old_edition, diff.removed[k]);
  }
  out += diff.removed.empty() ? "],\n  \"changed\": [" : "\n  ],\n  \"changed\": [";
  for (std::size_t k = 0; k < diff.changed.size(); ++k) {
    const BoardChange& change = diff.changed[k];
    out += k == 0 ? "\n    {" : ",\n    {";
    out += "\"old\": " + board(old_edition, change.old_record);
    out += ",\n     \"new\": " + board(new_edition, change.new_record);
    out += ",\n     \"fields\": {";
    for (std::size_t f = 0; f < change.fields.size(); ++f) {
      const FieldChange& field = change.fields[f];
      // The values are the texts made for reading, not raw codes, so a name carries its own quotes
      // and they come out escaped: "\"Hub\"".
      out += (f == 0 ? "" : ", ") + json_string(field.field) +
             ": {\"old\": " + json_string(field.old_text) +
             ", \"new\": " + json_string(field.new_text) + "}";
    }
    out += "}}";
  }
  out += diff.changed.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace kestriad_bbs
