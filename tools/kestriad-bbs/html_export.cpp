// The board list page. Its columns are the list row's own pieces and each board's card
// is drawn by the browser's card code into the screen model and written out cell by
// cell, so the page says what the program's screens say.
#include "kestriad-bbs/html_export.h"

#include <iterator>
#include <string_view>

#include "common/html.h"
#include "console/screen/screen.h"
#include "features/search/bbs_record.h"
#include "features/search/browser.h"
#include "features/search/list_row.h"
#include "features/search/match.h"
#include "features/search/record_codes.h"

namespace kestriad_bbs {
namespace {

constexpr int card_top = 9, card_bottom = 15;

// The list's own column heads.
constexpr std::string_view column_heads[] = {"###",      "BBS Name", "BBS Number", "AC",
                                             "Software", "Flags",    "P",          "Baud"};
constexpr int column_count = static_cast<int>(std::size(column_heads));

// Sorts the boards (a tbody each, its row and its card) by the column whose head was
// pressed; pressed again, the other way round. A cell with a data-key sorts by that
// number.
constexpr std::string_view sort_script =
    R"(document.querySelectorAll("th button").forEach(function (button, column) {
  button.addEventListener("click", function () {
    var table = button.closest("table");
    var head = button.parentNode;
    var rising = head.getAttribute("aria-sort") !== "ascending";
    table.querySelectorAll("th").forEach(function (th) { th.removeAttribute("aria-sort"); });
    head.setAttribute("aria-sort", rising ? "ascending" : "descending");
    var key = function (board) {
      var cell = board.rows[0].cells[column];
      return cell.dataset.key !== undefined ? Number(cell.dataset.key) : cell.textContent;
    };
    var boards = Array.prototype.slice.call(table.tBodies);
    boards.sort(function (a, b) {
      var x = key(a), y = key(b);
      var order = typeof x === "number" ? x - y : x.localeCompare(y);
      return rising ? order : -order;
    });
    boards.forEach(function (board) { table.appendChild(board); });
  });
});
)";

// The number to dial, from the digits of the area code and of the phone: none when the
// phone holds no digit.
std::string dial_link(std::string_view area, std::string_view phone) {
  std::string digits;
  for (char c : phone) {
    if ((c >= '0' && c <= '9') || (c == '-' && !digits.empty())) digits += c;
  }
  if (digits.find_first_of("0123456789") == std::string::npos) return {};
  return area.empty() ? "tel:" + digits : "tel:+1-" + std::string(area) + "-" + digits;
}

std::string cell(std::string_view html, std::string_view key = {}) {
  std::string out = key.empty() ? "<td>" : "<td data-key=\"" + std::string(key) + "\">";
  return out + std::string(html) + "</td>";
}

// The board in record_buffer, numbered number.
std::string board(int number) {
  const search::RowColumns columns = search::row_columns();
  const std::string phone = tools::html::cp437_text(columns.phone);
  const std::string link = dial_link(columns.area, columns.phone);
  std::string row = "<tbody>\n<tr>";
  const std::string number_text = std::to_string(number);
  row += cell(number_text, number_text);
  row += cell(tools::html::cp437_text(columns.name));
  row += cell(link.empty() ? phone
                           : "<a href=\"" + tools::html::escape(link) + "\">" + phone + "</a>");
  row += cell(tools::html::escape(columns.area));
  row += cell(tools::html::escape(columns.software));
  row += cell(tools::html::escape(columns.flags));
  row += cell(tools::html::escape(columns.pay));
  row += cell(tools::html::escape(columns.speed),
              std::to_string(search::speed_codes.holds(search::record_buffer.max_baud)
                                 ? search::record_buffer.max_baud
                                 : 0));
  row += "</tr>\n<tr><td colspan=\"" + std::to_string(column_count) +
         "\"><details><summary>Card</summary>\n";
  console::reset_screen();
  search::draw_detail_card();
  row += tools::html::screen_rows(console::screen(), card_top, card_bottom);
  return row + "</details></td></tr>\n</tbody>\n";
}

}  // namespace

std::string html_board_list(const search::SearchOptions& options) {
  search::search_options = options;
  search::search_options.report_to = 0;
  search::run_match();
  std::string body = "<h1>Kestriad BBS list</h1>\n";
  if (search::result_count == 0) {
    body += "<p>No BBSs meet that criteria</p>\n";
    return tools::html::page("Kestriad BBS list", body);
  }
  body += "<p>" + std::to_string(search::result_count) +
          " boards. Press a column's head to sort by it, and a board's Card for its details.</p>\n"
          "<table>\n<thead><tr>";
  for (std::string_view head : column_heads) {
    body += "<th><button type=\"button\">" + tools::html::escape(head) + "</button></th>";
  }
  body += "</tr></thead>\n";
  for (int k = 1; k <= search::result_count; ++k) {
    search::read_result(k - 1);
    body += board(k);
  }
  body += "</table>\n";
  return tools::html::page("Kestriad BBS list", body, sort_script);
}

}  // namespace kestriad_bbs
