// The integrity check of the article data file: the number on line 1 must be one less
// than the signed byte sum of everything after it, as read through a DOS text stream.
#include "features/articles/data_file.h"

#include "console/base/wide_vectors.h"
#include "console/console.h"
#include "console/files/file_system.h"
#include "console/files/text_file.h"

namespace articles {
namespace {

std::uint32_t add_byte(std::uint32_t sum, unsigned char byte) {
  // The byte counts as a signed char; unsigned arithmetic gives the 32-bit wrap.
  return sum +
         static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
}

bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::string data_file_path(std::string_view name) {
  return console::find_data_file(name);
}

std::int32_t checksum_line_value(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_space(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  std::uint32_t value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10u + static_cast<std::uint32_t>(line[i] - '0');
  }
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int32_t content_sum(std::string_view content, std::int32_t sum) {
  auto total = static_cast<std::uint32_t>(sum);
  for (char c : content) total = add_byte(total, static_cast<unsigned char>(c));
  return static_cast<std::int32_t>(total);
}

KESTRIAD_WIDE_VECTORS std::int32_t raw_content_sum(std::string_view raw, std::int32_t sum) {
  auto total = static_cast<std::uint32_t>(sum);
  // In runs of a fixed length, which the compiler sums many bytes at a time; 64 signed
  // bytes cannot overflow the run's own 16-bit sum.
  constexpr std::size_t run = 64;
  std::size_t i = 0;
  for (; i + run <= raw.size(); i += run) {
    std::int16_t run_sum = 0;
    for (std::size_t k = 0; k < run; ++k) {
      const auto byte = static_cast<signed char>(raw[i + k]);
      run_sum = static_cast<std::int16_t>(run_sum + (byte == '\r' ? 0 : byte));
    }
    total += static_cast<std::uint32_t>(static_cast<std::int32_t>(run_sum));
  }
  for (; i < raw.size(); ++i) {
    if (raw[i] != '\r') total = add_byte(total, static_cast<unsigned char>(raw[i]));
  }
  return static_cast<std::int32_t>(total);
}

ChecksumReading read_checksum(const char* path) {
  ChecksumReading reading;
  console::TextReader file(path);
  if (!file.is_open()) return reading;
  reading.opened = true;
  char line[checksum_line_limit + 1];
  const std::size_t length = file.read_piece(line, sizeof line);
  reading.stated = checksum_line_value(std::string_view(line, length));
  // A signal that comes during a long check is acted on within a few thousand bytes.
  constexpr std::size_t bytes_between_checks = 4096;
  for (std::string_view block; !(block = file.next_raw_block()).empty();) {
    for (std::size_t at = 0; at < block.size(); at += bytes_between_checks) {
      reading.sum = raw_content_sum(block.substr(at, bytes_between_checks), reading.sum);
      console::heed_signals();
    }
  }
  return reading;
}

void verify_data_file() {
  const ChecksumReading reading = read_checksum(data_file_path("kestriad.dat").c_str());
  if (!reading.opened) console::exit_program(1);
  if (!reading.sound()) {
    console::write_stdout("The KESTRIAD.DAT you have has become corrupted!\n");
    console::exit_program(255);
  }
}

}  // namespace articles
