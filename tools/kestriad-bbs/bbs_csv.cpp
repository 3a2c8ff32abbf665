// Converting records to CSV rows and reading them back, strictly: a row that would not
// fit its record is refused rather than cut or guessed at.
#include "kestriad-bbs/bbs_csv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "common/command_line.h"
#include "common/leaving.h"
#include "console/base/format.h"
#include "console/base/status.h"
#include "console/screen/glyphs.h"
#include "features/search/record_codes.h"

namespace kestriad_bbs {
namespace {

using search::area_codes;
using search::pay_codes;
using search::RecordCode;
using search::speed_codes;

constexpr int column_count = 12;

// Quotes only a field that needs it, so that the list reads cleanly and round trips to
// the same text.
std::string csv_field(std::string_view text) {
  const bool plain = text.find_first_of(",\"") == std::string_view::npos &&
                     !text.starts_with(' ') && !text.ends_with(' ');
  if (plain) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A spreadsheet takes a cell that begins with one of these for a formula (or a command):
// such a text is written after a ' so that it reads as text. A text that begins with '
// itself gets one more, so that the reader can take exactly one ' off every text that
// begins with one and have the text back as it was.
constexpr char text_mark = '\'';
constexpr std::string_view formula_starts = "=+-@\t\r'";

std::string spreadsheet_text(std::string text) {
  if (!text.empty() && formula_starts.find(text.front()) != std::string_view::npos) {
    text.insert(text.begin(), text_mark);
  }
  return text;
}

std::string_view text_of_cell(std::string_view cell) {
  if (cell.starts_with(text_mark)) cell.remove_prefix(1);
  return cell;
}

// The next character of well-formed UTF-8, or nothing for a malformed or overlong one.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t c = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      return std::nullopt;
    }
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
  if (c < smallest[extra] || c > 0x10FFFF) return std::nullopt;
  return c;
}

struct Row {
  int line = 0;
  std::vector<std::string> fields;
};

// Splits the text into rows of fields: commas between fields, a double quote around a
// field that holds commas, quotes or line ends, and "" for a quote inside one.
class Splitter {
 public:
  explicit Splitter(std::string_view text) : text_(text) {
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);  // a spreadsheet's BOM
  }

  // False at the end of the text. A malformed row is a row all the same, with why it
  // cannot be read in error.
  bool next(Row& row, console::Status& error) {
    while (pos_ < text_.size() && (text_[pos_] == '\n' || text_[pos_] == '\r')) skip_line_end();
    if (pos_ >= text_.size()) return false;
    row = Row{line_, {}};
    std::string field;
    for (;;) {
      if (pos_ < text_.size() && text_[pos_] == '"') {
        ++pos_;
        for (;;) {
          if (pos_ >= text_.size()) {
            error = console::Failure{"a quoted field is never closed"};
            return true;
          }
          const char c = text_[pos_];
          if (c == '"' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
            field += '"';
            pos_ += 2;
          } else if (c == '"') {
            ++pos_;
            break;
          } else {
            if (c == '\n') ++line_;
            field += c;
            ++pos_;
          }
        }
        if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
            text_[pos_] != '\r') {
          error = console::Failure{"text after the closing quote of a field"};
          return true;
        }
      } else {
        while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
               text_[pos_] != '\r') {
          if (text_[pos_] == '"') {
            error = console::Failure{"a quote inside a field that does not start with one"};
            return true;
          }
          field += text_[pos_++];
        }
      }
      row.fields.push_back(std::move(field));
      field.clear();
      if (pos_ < text_.size() && text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (pos_ < text_.size()) skip_line_end();
      return true;
    }
  }

 private:
  void skip_line_end() {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Fills a text field from UTF-8, leaving room for its 0 byte.
template <std::size_t N>
console::Status put_text(char (&field)[N], const char* what, std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t at = i;
    const std::optional<char32_t> c = next_utf8(utf8, i);
    if (!c) return console::Failure{console::format("%s is not well-formed UTF-8", what)};
    const int value = console::glyphs::cp437_of(*c, 1);
    if (value < 0 && (*c < 0x20 || *c == 0x7F)) {
      return console::Failure{
          console::format("%s holds control character %d, which code page 437 text lacks", what,
                          static_cast<int>(*c))};
    }
    if (value < 0) {
      // A C1 control is shown escaped: a terminal would act on it.
      const std::string_view character = utf8.substr(at, i - at);
      const bool c1_control = *c >= 0x80 && *c < 0xA0;
      return console::Failure{
          console::format("%s holds \"%s\", which code page 437 lacks", what,
                          c1_control ? tools::escaped(character) : std::string(character))};
    }
    if (is_control_byte(static_cast<unsigned char>(value))) {
      return console::Failure{
          console::format("%s holds \"%s\", the picture of control byte %d, which would act "
                          "as a control on the screen and in results.txt",
                          what, utf8.substr(at, i - at), value)};
    }
    bytes += static_cast<char>(value);
  }
  if (bytes.size() > N - 1) {
    return console::Failure{console::format("%s has %d characters; at most %d fit", what,
                                            static_cast<int>(bytes.size()),
                                            static_cast<int>(N - 1))};
  }
  std::memset(field, 0, N);
  std::memcpy(field, bytes.data(), bytes.size());
  return {};
}

struct CodeRule {
  std::string_view what;
  int low;
  int high;
  int also;  // one more value allowed outside low..high, or -1
};

template <class T>
console::Status put_code(T& field, const CodeRule& rule, std::string_view text) {
  int value = 0;
  bool digits = !text.empty() && text.size() <= 3;
  for (char c : text) {
    if (c < '0' || c > '9') digits = false;
  }
  if (digits) {
    for (char c : text) value = value * 10 + (c - '0');
  }
  if (!digits || !((value >= rule.low && value <= rule.high) || value == rule.also)) {
    const std::string shown = tools::escaped(text);  // the field's bytes never act as controls
    if (rule.also >= 0) {
      return console::Failure{console::format("%s is \"%s\"; it must be %d to %d or %d", rule.what,
                                              shown, rule.low, rule.high, rule.also)};
    }
    return console::Failure{console::format("%s is \"%s\"; it must be %d to %d", rule.what, shown,
                                            rule.low, rule.high)};
  }
  field = static_cast<T>(static_cast<std::uint8_t>(value));
  return {};
}

console::Status fill_record(BbsRecord& r, const std::vector<std::string>& f) {
  const auto flag_rule = [](const char* what) { return CodeRule{what, 0, 1, -1}; };
  const auto code_rule = [](const RecordCode& codes) {
    return CodeRule{codes.field, codes.first, codes.last(), -1};
  };
  console::Status error;
  // The first refusal of the row is the one reported.
  const auto check = [&](console::Status field) {
    if (error) error = std::move(field);
  };
  check(put_text(r.name, "name", text_of_cell(f[0])));
  check(put_code(r.area_code, code_rule(area_codes), f[1]));
  check(put_text(r.phone, "phone", text_of_cell(f[2])));
  check(put_code(r.software, {"software", 0, software_count - 1, search::never_listed_software},
                 f[3]));
  check(put_code(r.adult, flag_rule("adult"), f[4]));
  check(put_code(r.pay, code_rule(pay_codes), f[5]));
  check(put_code(r.inet_email, flag_rule("inet_email"), f[6]));
  check(put_code(r.full_inet, flag_rule("full_inet"), f[7]));
  check(put_code(r.rip, flag_rule("rip"), f[8]));
  check(put_code(r.max_baud, code_rule(speed_codes), f[9]));
  check(put_code(r.doom_games, flag_rule("doom_games"), f[10]));
  check(put_text(r.comment, "comment", text_of_cell(f[11])));
  return error;
}

}  // namespace

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  append_cp437_as_utf8(out, text);
  return out;
}

void append_cp437_as_utf8(std::string& out, std::string_view text) {
  // The printable ASCII bytes are their own glyphs: they go over in runs.
  const auto plain = [](char c) { return c >= 0x20 && c < 0x7F; };
  while (!text.empty()) {
    const std::size_t run =
        static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), plain) - text.begin());
    out.append(text.substr(0, run));
    if (run == text.size()) break;
    console::glyphs::append_utf8(out,
                                 console::glyphs::unicode_of(static_cast<std::uint8_t>(text[run])));
    text.remove_prefix(run + 1);
  }
}

std::string csv_row(const BbsRecord& r) {
  const auto code = [](auto value) { return std::to_string(static_cast<std::uint8_t>(value)); };
  const auto text = [](const auto& field) {
    return csv_field(spreadsheet_text(cp437_to_utf8(console::field_text(field))));
  };
  std::string row = text(r.name);
  for (const std::string& piece :
       {code(r.area_code), text(r.phone), code(r.software), code(r.adult), code(r.pay),
        code(r.inet_email), code(r.full_inet), code(r.rip), code(r.max_baud), code(r.doom_games),
        text(r.comment)}) {
    row += ',';
    row += piece;
  }
  return row;
}

CsvRecords parse_bbs_csv(std::string_view text) {
  CsvRecords result;
  const auto refuse = [&](int line, std::string message) {
    result.records.clear();
    result.error_line = line;
    result.error = std::move(message);
    return result;
  };
  Splitter splitter(text);
  Row row;
  console::Status error;
  bool header_seen = false;
  while (splitter.next(row, error)) {
    tools::heed_leaving_signal();
    if (!error) return refuse(row.line, error.why());
    if (!header_seen) {
      // Field by field, so that an empty column anywhere is no header field.
      std::string joined;
      for (std::size_t k = 0; k < row.fields.size(); ++k) {
        joined += (k == 0 ? "" : ",") + row.fields[k];
      }
      if (row.fields.size() != column_count || joined != csv_header) {
        return refuse(row.line, console::format("the first row must be the header %s", csv_header));
      }
      header_seen = true;
      continue;
    }
    if (row.fields.size() != column_count) {
      return refuse(row.line, console::format("%d fields; a row has %d",
                                              static_cast<int>(row.fields.size()), column_count));
    }
    BbsRecord record{};
    error = fill_record(record, row.fields);
    if (!error) return refuse(row.line, error.why());
    result.records.push_back(record);
  }
  if (!header_seen) return refuse(1, console::format("no header row %s", csv_header));
  return result;
}

}  // namespace kestriad_bbs
