// The result browser: the matches of the last search, nineteen rows a page, with a
// detail card for the highlighted BBS.
#pragma once

#include "console/screen/screen.h"
#include "features/search/bbs_record.h"

namespace search {

// The detail card's frame spans the screen's columns less the last; a text line inside
// it starts one column in from its left side.
constexpr int card_frame_width = console::screen_columns - 1;
constexpr int card_text_column = 3;
// The columns a text line of the card has before it meets the right side of the frame.
constexpr int card_text_width = card_frame_width - card_text_column;

// Shows result_list until Escape; with no matches, a short notice instead.
void browse_results();

// The detail card of record, drawn over rows 9 to 15.
void draw_detail_card(const BbsRecord& record);

}  // namespace search
