// The full-screen pager for temp.002, with printing on F2.
#pragma once

namespace articles {

// Pages temp.002 until Escape; leaves the screen cleared to 7 on 0, whole window.
void page_article();

}  // namespace articles
