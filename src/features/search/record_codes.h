// The codes a record stores for its area code, pay, speed and software: for each, the
// one table of its valid codes and what each code reads as on the list row, on the
// detail card and on the search screen. The rows, the card, the search screen, the
// record file's check and its CSV form all read them here.
#pragma once

#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace search {

struct CodeTexts {
  std::string_view row;     // on a list row and in the report
  std::string_view card;    // on the detail card
  std::string_view option;  // as a search option; empty where it is none
};

struct RecordCode {
  std::string_view field;  // the field's name in the CSV form and in the check
  int first;               // the code of texts[0]; the codes run on from it
  std::span<const CodeTexts> texts;

  constexpr int last() const { return first + static_cast<int>(texts.size()) - 1; }
  constexpr bool holds(int code) const { return code >= first && code <= last(); }
  // A code outside the table reads as nothing anywhere.
  constexpr CodeTexts of(int code) const {
    return holds(code) ? texts[static_cast<std::size_t>(code - first)] : CodeTexts{};
  }
};

inline constexpr CodeTexts area_code_texts[] = {
    {"330", "330", ""},
    {"216", "216", ""},
    {"440", "440", ""},
};
inline constexpr CodeTexts pay_texts[] = {
    {"N", "don't have to pay ", "No"},
    {"Y", "must pay ", "Yes"},
    {"D", "may donate ", "Donation"},
};
// Ascending in speed: a minimum speed asks for this code or a higher one.
inline constexpr CodeTexts speed_texts[] = {
    {"2400", "2400", "2400"},    {"9600", "9600", "9600"},    {"14400", "14400", "14400"},
    {"28800", "28800", "28800"}, {"33600", "33600", "33600"}, {"ISDN", "ISDN", "ISDN"},
};

// The name of each software code, in the order of the codes stored in bbs.dat, which
// must never change; start-up copies them into the program's table (software_names).
inline constexpr std::string_view software_texts[] = {
    "Renegade", "Pcboard",       "MajorBBS",  "Searchlight", "TriBBS",  "Telegard",
    "Maximus",  "Other",         "Unix",      "Battleship",  "C-Net",   "Gap",
    "Wildcat",  "Megahost",      "Tbbs",      "Shotgun",     "Vbbs",    "R. Access",
    "Iniquity", "Shockwave:Pro", "Excalibur", "GT Power",    "Spitfire"};
// The code stored for a record that is never listed (-1 read as signed).
inline constexpr int never_listed_software = 255;

inline constexpr RecordCode area_codes{"area_code", 0, area_code_texts};
inline constexpr RecordCode pay_codes{"pay", 0, pay_texts};
inline constexpr RecordCode speed_codes{"max_baud", 1, speed_texts};

}  // namespace search
