// The pull-down of numbered articles, drawn like a menu pull-down 20 columns further
// right; article k is the section whose key is k in decimal.
#include "features/articles/article_list.h"

#include <string>

#include "console/console.h"
#include "features/articles/pager.h"
#include "features/articles/sections.h"
#include "services/keyboard.h"
#include "services/menu_bar.h"
#include "services/stars.h"

namespace articles {
namespace {

constexpr std::int8_t list_offset = 20;

void draw_list(std::int16_t selection) {
  console::set_back_colour(0);
  services::draw_menu_bar();
  services::pulldown_offset = list_offset;
  services::draw_pulldown_frame(article_count);
  console::set_text_colour(12);
  console::set_back_colour(0);
  console::move_cursor(46, 4);
  console::print_text(" \xafListing of articles\xae ");
  console::move_cursor(47, article_count + 5);
  console::print_text(" \xafPress ESC to exit\xae ");
  console::set_cursor_shape(console::CursorShape::hidden);
  // A title keeps its line end, which only moves the cursor down.
  for (std::int16_t i = 0; i < article_count; ++i) {
    services::draw_pulldown_item(static_cast<std::int16_t>(i + 1),
                                 console::field_text(article_titles[i]), i == selection);
  }
  console::set_back_colour(0);
}

DataFileStatus page_numbered_article(std::int16_t selection) {
  console::clear_screen();
  const std::string key = console::format("%d", selection + 1);
  const DataFileStatus paged = page_section(key.c_str());
  if (!paged.fatal()) services::draw_stars();
  return paged;
}

}  // namespace

DataFileStatus article_list_menu() {
  services::draw_stars();
  // With no titles there is nothing to move over or to page: Up, Down, Enter and
  // Space only redraw the empty list.
  const bool has_titles = article_count > 0;
  std::int16_t selection = 0;
  for (;;) {
    draw_list(selection);
    switch (services::read_key()) {
      case services::key_up:
        if (has_titles) {
          selection = selection == 0 ? static_cast<std::int16_t>(article_count - 1)
                                     : static_cast<std::int16_t>(selection - 1);
        }
        break;
      case services::key_down:
        if (has_titles) {
          selection = selection == article_count - 1 ? 0 : static_cast<std::int16_t>(selection + 1);
        }
        break;
      case services::key_enter:
      case services::key_space:
        if (has_titles) {
          if (const DataFileStatus paged = page_numbered_article(selection); paged.fatal()) {
            return paged;
          }
        }
        break;
      case services::key_escape:
      case services::key_left:
      case services::key_right:
        services::pulldown_offset = 0;
        services::current_menu = 1;
        return {};
      default:
        break;
    }
  }
}

}  // namespace articles
