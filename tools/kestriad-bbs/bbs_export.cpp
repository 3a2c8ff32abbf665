// The export formats.
#include "kestriad-bbs/bbs_export.h"

#include <set>

#include "common/leaving.h"
#include "console/base/format.h"
#include "features/search/list_row.h"
#include "kestriad-bbs/bbs_csv.h"
#include "kestriad-bbs/board_text.h"

namespace kestriad_bbs {
namespace {

using search::BbsRecord;

template <std::size_t N>
std::string utf8_field(const char (&field)[N]) {
  return cp437_to_utf8(console::field_text(field));
}

// Empty means that the code has no text, which a JSON reader sees as null rather than as an empty
// string.
std::string json_or_null(std::string_view text) {
  return text.empty() ? "null" : json_string(text);
}

// SyncTERM reads its list as code page 437, like the records; a control byte there
// would break the line, so it goes as a space, as in results.txt.
template <std::size_t N>
std::string lst_text(const char (&field)[N]) {
  std::string text(console::field_text(field));
  for (char& c : text) {
    if (is_control_byte(static_cast<unsigned char>(c))) c = ' ';
  }
  return text;
}

std::string lst_number(const BbsRecord& r) {
  const std::string_view area = area_text(r.area_code);
  const std::string phone = lst_text(r.phone);
  // Without an area text there is no leading dash: area "212" and phone "555-0100" give
  // "212-555-0100", no area gives "555-0100".
  return area.empty() ? phone : std::string(area) + "-" + phone;
}

// A section name is the board's name with its brackets turned round, and a number
// after a name met before (SyncTERM matches names ignoring case).
std::string lst_section(const BbsRecord& r, std::set<std::string>& used) {
  std::string name = lst_text(r.name);
  // A ] left inside the name would end the section header too early.
  for (char& c : name) {
    if (c == '[') c = '(';
    if (c == ']') c = ')';
  }
  // Folding serves only the comparison; the section is written in the board's own letter case.
  const auto folded = [](std::string text) {
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
  };
  std::string section = name;
  // The insert is both the test and the claim: it fails while the folded name is taken, and the
  // one that succeeds is kept for later boards. Boards "Hub", "HUB" and "Hub" become "Hub", "HUB
  // #2" and "Hub #3". Each try starts from the plain name, so suffixes do not pile up.
  for (int k = 2; !used.insert(folded(section)).second; ++k) {
    section = name + " #" + std::to_string(k);
  }
  return section;
}

std::string lst_entry(const BbsRecord& r, std::set<std::string>& used) {
  std::string comment(search::software_name(r.software));
  if (const std::string_view speed = speed_text(r.max_baud); !speed.empty()) {
    comment += ", ";
    comment += speed;
    // Only a speed text that starts with a digit gets the unit; a speed given in words stays as it
    // is.
    if (speed.front() >= '0' && speed.front() <= '9') comment += " bit/s";
  }
  std::string entry = "[";
  entry += lst_section(r, used);
  entry += "]\n\tConnectionType=Modem\n\tAddress=";
  entry += lst_number(r);
  entry += "\n\tComment=";
  entry += comment;
  entry += '\n';
  return entry;
}

}  // namespace

std::optional<ExportFormat> export_format(std::string_view name) {
  if (name == "json") return ExportFormat::json;
  if (name == "csv") return ExportFormat::csv;
  if (name == "lst") return ExportFormat::lst;
  if (name == "phones") return ExportFormat::phones;
  return std::nullopt;
}

std::string json_board(const BbsRecord& r, std::size_t n, bool listed) {
  // The cast gives the stored byte, so a signed field reading -1 is written as 255.
  const auto code = [](auto value) { return std::to_string(static_cast<std::uint8_t>(value)); };
  // Any value but 0 is true here, so an odd flag value such as 2 cannot be told from 1 in the
  // JSON.
  const auto flag = [](std::uint8_t value) { return value != 0 ? "true" : "false"; };
  const std::optional<long> bits = speed_in_bits(r.max_baud);
  // Software 255 and other codes out of range get a null name, while the software field still
  // carries their number.
  const bool known_software = r.software >= 0 && r.software < search::software_count;
  std::string board = "{\"record\": " + std::to_string(n);
  board += std::string(", \"listed\": ") + (listed ? "true" : "false");
  board += ", \"name\": " + json_string(utf8_field(r.name));
  board += ", \"phone\": " + json_string(utf8_field(r.phone));
  board += ", \"number\": " + json_string(full_number(r));
  board += ", \"area_code\": " + code(r.area_code);
  board += ", \"area\": " + json_or_null(area_text(r.area_code));
  board += ", \"software\": " + code(r.software);
  board += ", \"software_name\": " +
           (known_software ? json_string(search::software_name(r.software)) : "null");
  board += ", \"pay\": " + code(r.pay);
  board += ", \"pay_text\": " + json_or_null(pay_word(r.pay));
  board += ", \"max_baud\": " + code(r.max_baud);
  board += ", \"speed\": " + json_or_null(speed_text(r.max_baud));
  board += ", \"speed_bps\": " + (bits ? std::to_string(*bits) : "null");
  board += std::string(", \"adult\": ") + flag(r.adult);
  board += std::string(", \"inet_email\": ") + flag(r.inet_email);
  board += std::string(", \"full_inet\": ") + flag(r.full_inet);
  board += std::string(", \"rip\": ") + flag(r.rip);
  board += std::string(", \"doom_games\": ") + flag(r.doom_games);
  board += ", \"comment\": " + json_string(utf8_field(r.comment));
  return board + "}";
}

// The text must be UTF-8 already: bytes from 0x80 up pass through unchanged.
std::string json_string(std::string_view utf8) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : utf8) {
    // Where char is signed, a byte from 0x80 up would be negative, pass the test for control
    // characters and index digits below its start.
    const auto value = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (value < 0x20) {
      out += "\\u00";
      out += digits[value >> 4];
      out += digits[value & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string export_boards(const std::vector<BbsRecord>& records, const std::vector<bool>& listed,
                          ExportFormat format, bool all) {
  std::string out;
  // Section names are unique within one export. Only boards that are written claim a name, so a
  // number after a name can depend on whether all is set.
  std::set<std::string> used;
  // This follows the boards written, not the record number: record 0 may be skipped, and a
  // separator must not come before the first board that is shown.
  bool first = true;
  if (format == ExportFormat::csv) {
    out += csv_header;
    out += '\n';
  }
  if (format == ExportFormat::json) out += '[';
  for (std::size_t n = 0; n < records.size(); ++n) {
    // The run may end here; up to this point the export is only text in memory.
    tools::heed_leaving_signal();
    const bool shown = n < listed.size() && listed[n];
    if (!shown && !all) continue;
    const BbsRecord& r = records[n];
    switch (format) {
      case ExportFormat::json:
        out += first ? "\n  " : ",\n  ";
        out += json_board(r, n, shown);
        break;
      case ExportFormat::csv:
        out += csv_row(r);
        out += '\n';
        break;
      case ExportFormat::lst:
        if (!first) out += '\n';
        out += lst_entry(r, used);
        break;
      case ExportFormat::phones:
        out += utf8_field(r.name);
        out += '\t';
        out += full_number(r);
        out += '\n';
        break;
    }
    first = false;
  }
  // With no board written, the bracket closes at once as [], which is still valid JSON.
  if (format == ExportFormat::json) out += first ? "]\n" : "\n]\n";
  return out;
}

}  // namespace kestriad_bbs
