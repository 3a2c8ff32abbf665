// The three pull-down menus: their item tables, what an item does, and the pass they
// share (frame, items, Up and Down with wrap, Left and Right to the neighbours).
#include "program/pulldown_menus.h"

#include "console/commands.h"
#include "console/console.h"
#include "features/articles/article_list.h"
#include "features/articles/pager.h"
#include "features/articles/sections.h"
#include "features/search/search_screen.h"
#include "program/menu_loop.h"
#include "program/startup.h"
#include "services/keyboard.h"
#include "services/menu_bar.h"
#include "services/stars.h"

namespace program {

using services::current_menu;
using services::draw_menu_bar;
using services::draw_pulldown_frame;
using services::draw_pulldown_item;
using services::draw_stars;
namespace {

// The key is read only for paged and typed sections, so the article list and the searcher carry
// nullptr. An entry switched to one of the section actions needs a real key with it.
constexpr PulldownItem main_items[] = {
    {"Complete List", ItemAction::paged_section, "COMPLETE"},
    {"Local Prefixes", ItemAction::paged_section, "LOCAL"},
    {"R.O.V.E.N.", ItemAction::article_list, nullptr},
    {"Information", ItemAction::paged_section, "INFORMATION"},
    {"BBS Finder", ItemAction::bbs_searcher, nullptr},
};

constexpr PulldownItem advert_items[] = {
    {"Tarnwick Hollow", ItemAction::typed_section, "TH"},
    {"Quillfen Link", ItemAction::typed_section, "QUILLFEN"},
    {"Dice Haven", ItemAction::typed_section, "DICEHAVEN"},
    {"Pixel Carnival", ItemAction::typed_section, "PX"},
    {"ZOVRA", ItemAction::typed_section, "ZOVRA"},
    {"Kestriad Opportunities", ItemAction::paged_section, "KESTRIAD"},
};

constexpr PulldownItem internet_items[] = {
    {"Internet Services", ItemAction::typed_section, "INTERNET"},
    {"Hot WWW pages", ItemAction::typed_section, "WWW"},
    {"Telnet Sites", ItemAction::typed_section, "TELNET"},
};

// Returns only when the action did not fail fatally: end_if_fatal ends the process on a fatal
// data-file status, so the caller's restore step can count on a run that goes on.
void run_item_action(const PulldownItem& item) {
  switch (item.action) {
    case ItemAction::paged_section:
      end_if_fatal(articles::page_section(item.key));
      break;
    case ItemAction::typed_section:
      // Typed, so that the ANSI driver renders the section's escape sequences.
      end_if_fatal(articles::type_section(item.key));
      // Holds the typed text on screen until a key comes; without it the restore step would clear
      // the section as soon as it was typed.
      services::wait_key_prompt();
      break;
    case ItemAction::article_list:
      end_if_fatal(articles::article_list_menu());
      break;
    case ItemAction::bbs_searcher:
      search::search_options_screen();
      break;
  }
}

// The pager leaves its screen cleared; the article list and the searcher do not.
void restore_after_main(ItemAction done) {
  if (done != ItemAction::paged_section) console::clear_screen();
  draw_stars();
}

// These menus draw the bar again themselves, whatever the item did.
void restore_with_bar(ItemAction) {
  console::clear_screen();
  draw_stars();
  draw_menu_bar();
}

}  // namespace

// The selection counts from 1 and stays within 1..count, which needs at least one item. It is
// local, so it starts at the first item on each call but survives an item's action.
void pulldown_pass(std::span<const PulldownItem> items, RestoreBackdrop restore) {
  const auto count = static_cast<std::int16_t>(items.size());
  std::int16_t selection = 1;
  for (;;) {
    // The frame's blank interior wipes the previous highlight.
    console::set_back_colour(0);
    draw_pulldown_frame(count);
    draw_menu_bar();
    // Set on every turn, so the cursor is hidden again whatever an item's action did to its shape.
    console::set_cursor_shape(console::CursorShape::hidden);
    for (std::int16_t k = 1; k <= count; ++k) {
      draw_pulldown_item(k, items[static_cast<std::size_t>(k - 1)].label, k == selection);
    }
    console::set_back_colour(0);

    switch (services::read_key()) {
      case services::key_up:
        // Wraps at the ends: with the five main items, Up from 1 gives 5 and Down from 5 gives 1.
        selection = selection == 1 ? count : static_cast<std::int16_t>(selection - 1);
        break;
      case services::key_down:
        selection = selection == count ? 1 : static_cast<std::int16_t>(selection + 1);
        break;
      case services::key_right:
        // The neighbour is stored before returning because the pass has no return value;
        // current_menu alone carries the choice out.
        current_menu = right_of(current_menu);
        return;
      case services::key_left:
        current_menu = left_of(current_menu);
        return;
      case services::key_enter:
      case services::key_space: {
        // Back from the 1-based selection to the span's index: selection 3 of the main items is
        // items[2], the article list.
        const PulldownItem& item = items[static_cast<std::size_t>(selection - 1)];
        console::clear_screen();
        run_item_action(item);
        restore(item.action);
        // Leaves only the switch; the loop then redraws the menu over the restored backdrop with
        // the same item highlighted.
        break;
      }
      default:
        break;
    }
  }
}

void main_menu() {
  pulldown_pass(main_items, restore_after_main);
}

void advert_menu() {
  pulldown_pass(advert_items, restore_with_bar);
}

void internet_menu() {
  pulldown_pass(internet_items, restore_with_bar);
}

}  // namespace program
