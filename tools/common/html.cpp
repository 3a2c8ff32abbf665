// The HTML writer the tools' published pages share.
#include "common/html.h"

#include "console/base/format.h"
#include "console/screen/glyphs.h"
#include "console/screen/palette.h"

namespace tools::html {
namespace {

// Builds self-contained HTML pages from code page 437 text and screen cells. Text goes from code
// page bytes to UTF-8 and then through escape, while screen_rows first cuts each row into runs of
// like cells and wraps each run in a span. The span's class names come from the cell's attribute
// and have to match the rules that stylesheet writes, which page puts into the head. Nothing is
// kept between calls.
std::string hex_colour(int vga) {
  static constexpr char digits[] = "0123456789abcdef";
  const std::uint32_t rgb = console::palette::vga_rgb[vga & 0x0F];
  std::string text = "#";
  // Takes the six hex digits from the highest down: 0xAA5500 gives a at shift 20 and ends with 0
  // at shift 0, "#aa5500".
  for (int shift = 20; shift >= 0; shift -= 4) text += digits[(rgb >> shift) & 0xF];
  return text;
}

// The colours of the cells by class, then the page around them. Cells keep the screen's
// grid: a monospace font, no gap between the rows, so block art meets as on the screen.
std::string stylesheet() {
  std::string css;
  for (int colour = 0; colour < 16; ++colour) {
    const std::string number = std::to_string(colour);
    css += ".f" + number + "{color:" + hex_colour(colour) + "}";
    // Text has sixteen colours but backgrounds only eight, so a class such as b8 would have no
    // rule.
    if (colour < 8) css += ".b" + number + "{background-color:" + hex_colour(colour) + "}";
    css += '\n';
  }
  // The eight %s take the colours below strictly in order; a rule added or moved here needs its
  // argument added or moved as well.
  css += console::format(
      "body{background-color:%s;color:%s;font-family:monospace;margin:1em}\n"
      "a{color:%s}\n"
      "pre.screen{display:inline-block;margin:0 0 1em 0;line-height:1.2;"
      "font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",monospace}\n"
      "pre.screen span{display:inline-block;height:1.2em;vertical-align:top}\n"
      "table{border-collapse:collapse}\n"
      "th,td{padding:0.1em 0.6em;text-align:left;vertical-align:top;white-space:pre}\n"
      "th button{font:inherit;color:inherit;background:none;border:none;cursor:pointer;"
      "padding:0;text-decoration:underline}\n"
      "tbody{border-top:1px solid %s}\n"
      "fieldset{display:inline-block;border:1px solid %s;margin:0 0 1em 0;padding:0.5em 1em}\n"
      "form label{display:inline-block;min-width:11em}\n"
      "select{font:inherit;color:%s;background-color:%s;border:1px solid %s}\n",
      hex_colour(0), hex_colour(7), hex_colour(11), hex_colour(8), hex_colour(8), hex_colour(7),
      hex_colour(0), hex_colour(7));
  return css;
}

// A blank shows no glyph, so only its background has to agree: a blank with attribute 0x1F joins a
// run of 0x1E. The run keeps the attribute of its first cell, so a letter in another colour after
// a leading blank starts a new span.
bool joins_run(const console::Cell& cell, std::uint8_t run_attribute) {
  if (cell.attribute == run_attribute) return true;
  return console::is_blank(cell) &&
         console::background_of(cell.attribute) == console::background_of(run_attribute);
}

std::string span_class(std::uint8_t attribute) {
  return console::format("f%d b%d", console::foreground_of(attribute),
                         console::background_of(attribute));
}

}  // namespace

// Every "&" is escaped, even one that begins an entity, so text must pass through here just once:
// "&lt;" would become "&amp;lt;". An apostrophe is left alone, so attribute values belong in
// double quotes. Bytes of multibyte UTF-8 letters are all above 0x7F and never match a case.
std::string escape(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string cp437_utf8(std::string_view cp437) {
  std::string utf8;
  for (char c : cp437) {
    console::glyphs::append_utf8(utf8, console::glyphs::unicode_of(static_cast<std::uint8_t>(c)));
  }
  return utf8;
}

std::string cp437_text(std::string_view cp437) {
  return escape(cp437_utf8(cp437));
}

// Rows and columns count from 1, and both ends are included. The line break goes between rows
// only, and last below first gives an empty element.
std::string screen_rows(const console::Screen& screen, int first, int last) {
  std::string out = "<pre class=\"screen\">";
  for (int row = first; row <= last; ++row) {
    if (row > first) out += '\n';
    for (int col = 1; col <= console::screen_columns;) {
      const std::uint8_t attribute = screen.at(col, row).attribute;
      std::string glyphs;
      // The first cell always matches its own attribute, so each pass takes at least one column
      // and the outer loop ends.
      for (; col <= console::screen_columns && joins_run(screen.at(col, row), attribute); ++col) {
        glyphs += static_cast<char>(screen.at(col, row).glyph);
      }
      out += "<span class=\"" + span_class(attribute) + "\">" + cp437_text(glyphs) + "</span>";
    }
  }
  return out + "</pre>\n";
}

// Only the title is escaped here. The body and the script go in as they are, so the caller escapes
// the body's text and keeps "</script>" out of the script, where it would end the element early.
std::string page(std::string_view title, std::string_view body, std::string_view script) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
      escape(title) + "</title>\n<style>\n" + stylesheet() + "</style>\n</head>\n<body>\n<main>\n";
  out += body;
  out += "</main>\n";
  if (!script.empty()) {
    out += "<script>\n";
    out += script;
    out += "</script>\n";
  }
  return out + "</body>\n</html>\n";
}

}  // namespace tools::html
