// Pages for a web browser made from the program's own screens and texts: escaping,
// code page 437 as UTF-8, the one stylesheet with the VGA colours, and rows of the
// screen model as coloured text. A page needs no server, no network and no file
// beside it: the stylesheet and any script stand in the page.
#pragma once

#include <string>
#include <string_view>

#include "console/screen/screen.h"

namespace tools::html {

// UTF-8 text with "&", "<", ">" and '"' as entities, fit for an element's text and a
// quoted attribute value.
std::string escape(std::string_view utf8);

// Code page 437 bytes as their glyphs (a control byte as its picture) in UTF-8.
std::string cp437_utf8(std::string_view cp437);
// The same, escaped.
std::string cp437_text(std::string_view cp437);

// Rows first to last of the screen, every column, as a <pre class="screen">: one span
// for each run of cells that look alike, classed by its colours ("f12 b1").
std::string screen_rows(const console::Screen& screen, int first, int last);

// A whole page around body (already HTML), which is the page's one main landmark: the
// document head with its title (UTF-8) and the stylesheet, and script, when given, at
// the end of the body.
std::string page(std::string_view title, std::string_view body, std::string_view script = {});

}  // namespace tools::html
