// The BBS Searcher screen.
#include "features/search/search_screen.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "console/console.h"
#include "features/search/browser.h"
#include "features/search/match.h"
#include "features/search/report.h"
#include "features/search/search_options.h"
#include "features/search/search_questions.h"
#include "services/keyboard.h"

namespace search {
namespace {

// A value as the screen shows it after its label.
std::string value_text(std::string_view text) {
  // The text is preceded by one blank to part it from the label. The line end belongs to the value
  // because a question's label has none, so it is what brings the next item to a row of its own.
  std::string shown = " ";
  shown.append(text);
  shown.append("\n\r");
  return shown;
}

// One row of the screen. FIND and QUIT are rows like the questions but have no value to show or
// step, so a null question has to be tested for before use.
struct Item {
  std::string_view label;
  const SearchQuestion* question;  // none for FIND and QUIT
  std::string_view help;
};

// Items are numbered from 1, so item n is items[n - 1]. These numbers have to follow the table's
// order: a ninth question would move FIND, QUIT and the count up by one.
constexpr int item_count = 10;
constexpr int find_item = 9;
constexpr int quit_item = 10;

constexpr std::array<Item, item_count> items = {{
    {search_questions[0].label, &search_questions[0],
     "Require your target BBS to support a minimum baud rate."},
    {search_questions[1].label, &search_questions[1],
     "Require your target BBS to have adult access."},
    {search_questions[2].label, &search_questions[2],
     "Limit your search to Pay boards, Free boards, or donation."},
    {search_questions[3].label, &search_questions[3],
     "Require your \"ideal bbs\" to have Internet Email for users."},
    {search_questions[4].label, &search_questions[4],
     "Require your \"ideal bbs\" to have Internet for users (irc,ftp,etc)."},
    {search_questions[5].label, &search_questions[5],
     "Require your \"ideal bbs\" to allow games like Doom, ROTT between users."},
    {search_questions[6].label, &search_questions[6],
     "Require your \"ideal bbs\" to have RIP graphics online."},
    {search_questions[7].label, &search_questions[7],
     "Place the results in a file, to the screen, or to the printer."},
    {"FIND             \n\r", nullptr,
     "Once you set your options, this will look for those bbses."},
    {"QUIT             \n\r", nullptr, "Go back to the main Kestriad menu."},
}};

// Draws the whole screen afresh from search_options and the selection. selected_item must be 1 to
// item_count, as it also picks the help text by index.
void draw_screen(int selected_item) {
  // Read once per draw, so the time shown stands still until the next key causes another draw.
  const std::tm now = console::local_time();
  console::set_back_colour(0);
  console::set_cursor_shape(console::CursorShape::hidden);
  console::clear_screen();

  static constexpr std::string_view box[] = {
      "\xda\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4"
      "\xbf",
      "\xb3 Use your ARROW keys \xb3",
      "\xb3 to navigate.  High- \xb3",
      "\xb3 light QUIT to exit  \xb3",
      "\xb3 and FIND to search  \xb3",
      "\xc0\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4"
      "\xd9"};
  console::set_text_colour(2);
  console::set_back_colour(0);
  int row = 4;
  for (std::string_view line : box) {
    console::move_cursor(55, row++);
    console::put_text(line);
  }

  // The text colour is still the box's 2; only the back colour changes for the heading lines.
  console::set_back_colour(1);
  console::move_cursor(50, 1);
  console::put_text("BBS Searcher v1.91          \n\r");
  console::move_cursor(50, 2);
  // std::tm counts months from 0 and years from 1900: tm_mon 6 and tm_year 96 show as 7 and 1996.
  console::print_text("Time: %02d:%02d  Date:%2d/%02d/%d", now.tm_hour, now.tm_min, now.tm_mon + 1,
                      now.tm_mday, now.tm_year + 1900);
  console::move_cursor(1, 3);
  console::put_text("Search Options  :\n\r");

  // The cursor is not moved inside this loop. Each row relies on the line end of the one before,
  // in value_text or in the labels of FIND and QUIT, which puts item i on row 3 + i.
  for (int i = 1; i <= item_count; ++i) {
    const Item& item = items[static_cast<std::size_t>(i) - 1];
    const bool selected = i == selected_item;
    console::set_text_colour(selected ? 4 : 2);
    console::set_back_colour(selected ? 7 : 1);
    console::put_text(item.label);
    // Back to 0 before the value, so that the highlight covers the label alone.
    console::set_back_colour(0);
    if (item.question != nullptr) {
      const std::uint8_t value = search_options.*item.question->option;
      console::set_text_colour(6);
      if (value < item.question->values.size()) {
        console::put_text(value_text(item.question->values[value]));
      }
    }
  }

  console::set_text_colour(4);
  console::set_back_colour(0);
  console::move_cursor(1, 24);
  console::put_text(std::string(70, ' '));
  console::move_cursor(1, 24);
  console::put_text(items[static_cast<std::size_t>(selected_item) - 1].help);
}

// Steps through the values as a ring. A yes/no option at 2 becomes 3, the size of its text table,
// and so returns to 0; pay has four texts and turns back after 3.
void step_option(const SearchQuestion& question) {
  std::uint8_t& value = search_options.*question.option;
  ++value;
  if (value >= question.values.size()) value = 0;
}

}  // namespace

void search_options_screen() {
  // Zero, the state after a reset, would mean "require no" for these five, so they are set to no
  // preference on each visit. min_baud and report_to are left alone and keep the user's earlier
  // choice.
  for (std::uint8_t SearchOptions::*option :
       {&SearchOptions::adult, &SearchOptions::inet_email, &SearchOptions::full_inet,
        &SearchOptions::rip, &SearchOptions::doom_games}) {
    search_options.*option = no_preference;
  }
  // Set apart from the others because 2 asks for donation boards here; no preference is 3.
  search_options.pay = pay_no_preference;

  int selected_item = 1;
  for (;;) {
    draw_screen(selected_item);
    console::move_cursor(1, 14);
    const services::KeyCode key = services::read_key();
    if (key == services::key_down) {
      // The items form a ring: Down on QUIT goes to item 1, and Up on item 1 goes to QUIT.
      selected_item = selected_item == item_count ? 1 : selected_item + 1;
    } else if (key == services::key_up) {
      selected_item = selected_item == 1 ? item_count : selected_item - 1;
    } else if (key == services::key_enter) {
      if (selected_item == quit_item) break;
      if (selected_item == find_item) {
        run_match();
        if (search_options.report_to == 0) {
          browse_results();
        } else {
          // Reads report_to again to tell the printer (1) from the file, and finds its matches
          // itself through report_text.
          write_report();
        }
      } else {
        // The question cannot be null here: FIND and QUIT, the two items without one, are handled
        // above.
        step_option(*items[static_cast<std::size_t>(selected_item) - 1].question);
      }
    }
  }

  // Undoes the colours and the hidden cursor of draw_screen before leaving.
  console::set_back_colour(0);
  console::set_text_colour(7);
  console::set_cursor_shape(console::CursorShape::normal);
  console::clear_screen();
}

}  // namespace search
