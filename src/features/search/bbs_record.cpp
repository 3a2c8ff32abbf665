// The record reader and the software-name table.
#include "features/search/bbs_record.h"

#include <cstring>
#include <span>

#include "console/base/format.h"
#include "console/files/file_system.h"
#include "console/files/text_file.h"

namespace search {

BbsRecord record_buffer{};

void reset_record_buffer() {
  record_buffer = BbsRecord{};
}

std::string record_file_path() {
  return console::data_path(record_file);
}

int read_bbs_record(int n) {
  if (n < 0) return 1;
  // Reading straight into the buffer is what leaves a trailing part-record over its
  // start, and a read that finds nothing leaves it alone.
  const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(&record_buffer),
                                      sizeof record_buffer);
  const std::size_t count = console::read_binary_at(
      record_file_path().c_str(), static_cast<std::uint64_t>(n) * record_size, bytes);
  return count < record_size ? 1 : 0;
}

char software_names[software_count][software_name_size] = {};

void fill_software_names() {
  // The codes stored in bbs.dat index this order; it must never change.
  static constexpr const char* names[software_count] = {
      "Renegade", "Pcboard",       "MajorBBS",  "Searchlight", "TriBBS",  "Telegard",
      "Maximus",  "Other",         "Unix",      "Battleship",  "C-Net",   "Gap",
      "Wildcat",  "Megahost",      "Tbbs",      "Shotgun",     "Vbbs",    "R. Access",
      "Iniquity", "Shockwave:Pro", "Excalibur", "GT Power",    "Spitfire"};
  for (int i = 0; i < software_count; ++i) {
    std::strncpy(software_names[i], names[i], software_name_size - 1);
    software_names[i][software_name_size - 1] = '\0';
  }
}

void reset_software_names() {
  std::memset(software_names, 0, sizeof software_names);
}

std::string_view software_name(std::int8_t software) {
  if (software < 0 || software >= software_count) return "Unknown";
  return console::field_text(software_names[software]);
}

}  // namespace search
