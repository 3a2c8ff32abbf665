// The board list page. Its columns are the list row's own pieces and each board's card
// is drawn by the browser's card code into the screen model and written out cell by
// cell, so the page says what the program's screens say. Above the list stand the
// search screen's questions; the page's script answers them over the boards it holds,
// which are in the order of the program's name sort already, so that hiding the boards
// a choice rules out leaves the list FIND would show.
#include "kestriad-bbs/html_export.h"

#include <iterator>
#include <optional>
#include <string_view>

#include "common/html.h"
#include "console/screen/screen.h"
#include "features/search/bbs_record.h"
#include "features/search/browser.h"
#include "features/search/list_row.h"
#include "features/search/match.h"
#include "features/search/record_codes.h"
#include "features/search/search_questions.h"
#include "kestriad-bbs/board_text.h"

namespace kestriad_bbs {
namespace {

using search::BbsRecord;
using search::SearchOptions;

constexpr int card_top = 9, card_bottom = 15;
constexpr std::string_view title = "Kestriad BBS list";
constexpr std::string_view no_boards = "No BBSs meet that criteria";

// The list's own column heads.
constexpr std::string_view column_heads[] = {"###",      "BBS Name", "BBS Number", "AC",
                                             "Software", "Flags",    "P",          "Baud"};
constexpr int column_count = static_cast<int>(std::size(column_heads));

// What the match rule holds each option it reads against: the record's byte, read as
// the rule reads it, and whether the board needs that value or (the speed) at least it.
// Report To is no question about a board.
struct Held {
  std::uint8_t SearchOptions::*option;
  int (*value)(const BbsRecord&);
  bool at_least;
};
constexpr Held held[] = {
    {&SearchOptions::min_baud, [](const BbsRecord& r) -> int { return r.max_baud; }, true},
    {&SearchOptions::adult, [](const BbsRecord& r) -> int { return r.adult; }, false},
    {&SearchOptions::pay, [](const BbsRecord& r) -> int { return r.pay; }, false},
    {&SearchOptions::inet_email, [](const BbsRecord& r) -> int { return r.inet_email; }, false},
    {&SearchOptions::full_inet, [](const BbsRecord& r) -> int { return r.full_inet; }, false},
    {&SearchOptions::doom_games, [](const BbsRecord& r) -> int { return r.doom_games; }, false},
    {&SearchOptions::rip, [](const BbsRecord& r) -> int { return r.rip; }, false},
};

const Held* held_for(const search::SearchQuestion& question) {
  for (const Held& h : held) {
    if (h.option == question.option) return &h;
  }
  return nullptr;
}

// Everything that needs script comes from the script: the search form and the sort
// buttons are shown by it, so that a page read without script offers neither. The
// search hides the boards a choice rules out and numbers the rest as the browser does;
// a column's head, pressed, sorts the boards by it, pressed again the other way round.
constexpr std::string_view page_script =
    R"((function () {
  var table = document.getElementById("boards");
  var form = document.getElementById("find");
  var found = document.getElementById("found");
  var boards = Array.prototype.slice.call(table.tBodies);
  var heads = Array.prototype.slice.call(table.tHead.rows[0].cells);
  var selects = Array.prototype.slice.call(form.querySelectorAll("select"));
  var unsorted = function () {
    heads.forEach(function (head) { head.removeAttribute("aria-sort"); });
  };
  heads.forEach(function (head, column) {
    var button = document.createElement("button");
    button.type = "button";
    button.textContent = head.textContent;
    head.textContent = "";
    head.appendChild(button);
    button.addEventListener("click", function () {
      var rising = head.getAttribute("aria-sort") !== "ascending";
      unsorted();
      head.setAttribute("aria-sort", rising ? "ascending" : "descending");
      var key = function (board) {
        var cell = board.rows[0].cells[column];
        return cell.dataset.key !== undefined ? Number(cell.dataset.key) : cell.textContent;
      };
      boards.slice().sort(function (a, b) {
        var x = key(a), y = key(b);
        var order = typeof x === "number" ? x - y : x.localeCompare(y);
        return rising ? order : -order;
      }).forEach(function (board) { table.appendChild(board); });
    });
  });
  var find = function () {
    unsorted();
    var shown = 0;
    boards.forEach(function (board) {
      var held = board.dataset.held.split(" ").map(Number);
      board.hidden = !selects.every(function (select, k) {
        var wanted = Number(select.value);
        if (select.value === select.dataset.none) return true;
        return select.dataset.atLeast !== undefined ? held[k] >= wanted : held[k] === wanted;
      });
      if (!board.hidden) {
        shown += 1;
        board.rows[0].cells[0].textContent = shown;
        board.rows[0].cells[0].dataset.key = shown;
      }
      table.appendChild(board);
    });
    table.hidden = shown === 0;
    found.textContent = shown === 0 ? found.dataset.none : shown + (shown === 1 ? " board." : " boards.");
  };
  selects.forEach(function (select) { select.addEventListener("change", find); });
  form.addEventListener("submit", function (event) { event.preventDefault(); });
  form.hidden = false;
  document.getElementById("sorting").hidden = false;
  find();
})();
)";

// The label the search screen gives an option, without its padding and colon.
std::string_view label_of(const search::SearchQuestion& question) {
  std::string_view label = question.label;
  while (!label.empty() && (label.back() == ' ' || label.back() == ':')) label.remove_suffix(1);
  return label;
}

std::string option(int value, std::string_view text, bool selected = false) {
  return "<option value=\"" + std::to_string(value) + "\"" + (selected ? " selected" : "") + ">" +
         tools::html::escape(text) + "</option>";
}

// A labelled choice for each option the match rule reads, with the values the search
// screen steps through, no preference first. An option the page was made for is fixed:
// its boards are the only ones on the page, so it offers that value alone.
std::string search_form(const SearchOptions& options) {
  std::string form =
      "<form id=\"find\" role=\"search\" aria-label=\"Search Options\" hidden>\n"
      "<fieldset><legend>Search Options</legend>\n";
  int number = 0;
  for (const search::SearchQuestion& question : search::search_questions) {
    const Held* rule = held_for(question);
    if (rule == nullptr) continue;
    const std::string id = "question-" + std::to_string(++number);
    const std::uint8_t none = question.no_preference.value();
    const std::uint8_t chosen = options.*question.option;
    form += "<div><label for=\"" + id + "\">" + tools::html::escape(label_of(question)) +
            "</label> <select id=\"" + id + "\"";
    if (rule->at_least) form += " data-at-least";
    if (chosen != none && chosen < question.values.size()) {
      form += " disabled>" + option(chosen, question.values[chosen], true);
    } else {
      form += " data-none=\"" + std::to_string(none) + "\">" + option(none, question.values[none]);
      for (std::size_t value = 0; value < question.values.size(); ++value) {
        if (value != none) form += option(static_cast<int>(value), question.values[value]);
      }
    }
    form += "</select></div>\n";
  }
  return form + "</fieldset>\n</form>\n";
}

// The record's bytes the choices are held against, in the order of the form's choices.
std::string held_values(const BbsRecord& record) {
  std::string values;
  for (const search::SearchQuestion& question : search::search_questions) {
    const Held* rule = held_for(question);
    if (rule == nullptr) continue;
    if (!values.empty()) values += ' ';
    values += std::to_string(rule->value(record));
  }
  return values;
}

std::string cell(std::string_view html, std::string_view key = {}) {
  std::string out = key.empty() ? "<td>" : "<td data-key=\"" + std::string(key) + "\">";
  return out + std::string(html) + "</td>";
}

// The board record, numbered number.
std::string board(const BbsRecord& record, int number) {
  const search::RowColumns columns = search::row_columns(record);
  const std::string phone = tools::html::cp437_text(columns.phone);
  const std::optional<std::string> dial = dial_number(record.area_code, columns.phone);
  std::string row = "<tbody data-held=\"" + held_values(record) + "\">\n<tr>";
  const std::string number_text = std::to_string(number);
  row += cell(number_text, number_text);
  row += cell(tools::html::cp437_text(columns.name));
  row +=
      cell(dial ? "<a href=\"tel:" + tools::html::escape(*dial) + "\">" + phone + "</a>" : phone);
  row += cell(tools::html::escape(columns.area));
  row += cell(tools::html::escape(columns.software));
  row += cell(tools::html::escape(columns.flags));
  row += cell(tools::html::escape(columns.pay));
  row += cell(tools::html::escape(columns.speed),
              std::to_string(search::speed_codes.holds(record.max_baud) ? record.max_baud : 0));
  row += "</tr>\n<tr><td colspan=\"" + std::to_string(column_count) +
         "\"><details><summary>Card</summary>\n";
  console::reset_screen();
  search::draw_detail_card(record);
  row += tools::html::screen_rows(console::screen(), card_top, card_bottom);
  return row + "</details></td></tr>\n</tbody>\n";
}

std::string count_text(int count) {
  return std::to_string(count) + (count == 1 ? " board." : " boards.");
}

}  // namespace

std::string html_board_list(const SearchOptions& options, std::span<const BbsRecord> records) {
  search::Matches found = search::find_matches(options, records);
  search::sort_matches(found, nullptr);
  std::string body = "<h1>" + std::string(title) + "</h1>\n";
  if (found.count() == 0) {
    body += "<p>" + std::string(no_boards) + "</p>\n";
    return tools::html::page(title, body);
  }
  body += search_form(options);
  body += "<p id=\"found\" role=\"status\" data-none=\"" + std::string(no_boards) + "\">" +
          count_text(found.count()) +
          "</p>\n<p>Open a board's Card for its details.</p>\n"
          "<p id=\"sorting\" hidden>Press a column's head to sort the list by it.</p>\n"
          "<table id=\"boards\">\n<thead><tr>";
  for (std::string_view head : column_heads) {
    body += "<th scope=\"col\">" + tools::html::escape(head) + "</th>";
  }
  body += "</tr></thead>\n";
  for (int p = 0; p < found.count(); ++p) body += board(found.record_at(p), p + 1);
  body += "</table>\n";
  return tools::html::page(title, body, page_script);
}

}  // namespace kestriad_bbs
