// The three menus that drop a pull-down, their items and what each item does.
#pragma once

#include <cstdint>
#include <span>

namespace program {

enum class ItemAction {
  paged_section,  // extracted, then shown in the pager
  typed_section,  // extracted, then typed through the ANSI driver, then the key prompt
  article_list,
  bbs_searcher,
};

struct PulldownItem {
  const char* label;
  ItemAction action;
  const char* key;  // the section key of a paged or typed item
};

// How a menu puts its backdrop back after an item's action, before the pass draws
// the frame, the bar and the items again.
using RestoreBackdrop = void (*)(ItemAction done);

// The pull-down pass of the open menu (current_menu): returns after Left or Right has
// set current_menu to a neighbour.
void pulldown_pass(std::span<const PulldownItem> items, RestoreBackdrop restore);

void main_menu();      // "Kestriad"
void advert_menu();    // "Advertisements"
void internet_menu();  // "Internet"

}  // namespace program
