// The record reader and the software-name table.
#include "features/search/bbs_record.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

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

void read_records(const std::string& path, const std::function<void(int n)>& each) {
  // Whole records a block, so that no record is split between two reads.
  constexpr std::size_t block_records = 512;
  std::vector<std::uint8_t> block(block_records * record_size);
  int n = 0;
  // A missing file holds no records, and says nothing.
  console::read_regular_file_blocks(path.c_str(), block, [&](std::size_t count) {
    std::size_t at = 0;
    for (; count - at >= record_size; at += record_size, ++n) {
      std::memcpy(&record_buffer, block.data() + at, record_size);
      each(n);
    }
    std::memcpy(&record_buffer, block.data() + at, count - at);
    return true;
  });
}

void read_record_file(const std::string& path, std::vector<BbsRecord>& records) {
  records.clear();
  // Room for the records a file can hold, up to the most the program was meant for: no
  // copying as the list grows, and no great allocation for a file that is not a list.
  constexpr std::uint64_t most_records = 32767;
  records.reserve(static_cast<std::size_t>(
      std::min(console::regular_file_size(path.c_str()) / record_size, most_records)));
  read_records(path, [&](int) { records.push_back(record_buffer); });
}

std::vector<BbsRecord> read_record_file(const std::string& path) {
  std::vector<BbsRecord> records;
  read_record_file(path, records);
  return records;
}

char software_names[software_count][software_name_size] = {};

void fill_software_names() {
  for (int i = 0; i < software_count; ++i) {
    const std::string_view name = software_texts[i];
    std::memset(software_names[i], 0, software_name_size);
    name.copy(software_names[i], software_name_size - 1);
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
