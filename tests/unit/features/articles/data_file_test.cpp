// The integrity check of the article data file: the checksum line, the signed byte sum,
// the statuses and the message, and which file the two spellings of its name find.
#include "features/articles/data_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "features/articles/sections.h"
#include "support/headless.h"

namespace {

using testing_support::read_file;
using testing_support::row_trimmed;
using testing_support::ScratchDirectory;
using testing_support::write_file;

class DataFile : public testing_support::HeadlessTest {
 protected:
  // The exit status the check asks the run to end with, or nothing when it may go on;
  // message gets what the check asks to be said then.
  static std::optional<int> verify(std::string* message = nullptr) {
    const articles::DataFileStatus status = articles::verify_data_file();
    if (message != nullptr) *message = status.message();
    if (!status.fatal()) return std::nullopt;
    return status.exit_status();
  }
  ScratchDirectory dir;
};

struct ChecksumCase {
  const char* name;
  std::string bytes;
  bool sound;
};

// 'A' 65 + 'B' 66 + LF 10 = 141: line 1 must hold 140.
const ChecksumCase checksum_cases[] = {
    {"worked example", "140\nAB\n", true},
    {"worked example with CR LF", "140\r\nAB\r\n", true},
    {"a content byte changed", "140\nAC\n", false},
    {"the sum itself instead of one less", "141\nAB\n", false},
    {"nothing after line 1", "-1\n", true},
    {"nothing after line 1 but 0 on it", "0\n", false},
    {"leading blanks and a plus sign", "  \t+140\nAB\n", true},
    {"text after the number", "140 checked by the sysop\nAB\n", true},
    {"bytes after a Ctrl-Z do not count", "140\nAB\n\x1aZZZZ\n", true},
    {"CR bytes anywhere do not count", "140\nA\rB\r\r\n", true},
    {"bytes from 128 count below zero", "-130\n\xff\x80", true},
    {"those bytes read unsigned fail", "254\n\xff\x80", false},
    {"a number past 32 bits wraps", "4294967295\n", true},
    {"a negative number wraps the other way", "-4294967297\n", true},
    {"no digits read as 0", "none\n\x01", true},
    {"a sign without digits reads as 0", "-\n\x01", true},
    // Only 79 characters are line 1; the rest of a longer line is content.
    {"line 1 cut after 79 characters", "74" + std::string(77, 'x') + "A\n", true},
    {"the cut part counted as content", "74" + std::string(78, 'x') + "A\n", false},
    {"an empty file", "", false},
    {"a NUL byte ends the number",
     std::string("14\0"
                 "0\nAB\n",
                 8),
     false},
};

TEST_F(DataFile, ChecksumCases) {
  for (const ChecksumCase& c : checksum_cases) {
    SCOPED_TRACE(c.name);
    console::reset_console();
    write_file("KESTRIAD.DAT", c.bytes);
    std::string message;
    const std::optional<int> status = verify(&message);
    if (c.sound) {
      EXPECT_EQ(status, std::nullopt);
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(status, 255);
      EXPECT_EQ(message, "The KESTRIAD.DAT you have has become corrupted!\n");
    }
    // The check itself says nothing: the program layer ends the run with the message.
    EXPECT_EQ(row_trimmed(1), "");
  }
}

TEST_F(DataFile, AMissingFileEndsTheRunWithStatusOneAndNoMessage) {
  std::string message = "unset";
  EXPECT_EQ(verify(&message), 1);
  EXPECT_EQ(message, "");
  for (int row = 1; row <= console::screen_rows; ++row) EXPECT_EQ(row_trimmed(row), "") << row;
}

TEST_F(DataFile, ADirectoryOfThatNameIsNoDataFile) {
  std::filesystem::create_directory("kestriad.dat");
  EXPECT_EQ(verify(), 1);
}

// The check asks for "kestriad.dat", the section readers for "KESTRIAD.DAT"; both must
// read the same file whatever its spelling.
TEST_F(DataFile, BothSpellingsFindTheOneFile) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string found;
  };
  const std::string sound_a = "-1\n";
  const std::string sound_b = "140\nAB\n";
  const Case cases[] = {
      {"upper case only", {{"KESTRIAD.DAT", sound_a}}, "KESTRIAD.DAT"},
      {"lower case only", {{"kestriad.dat", sound_a}}, "kestriad.dat"},
      {"mixed case only", {{"Kestriad.Dat", sound_a}}, "Kestriad.Dat"},
      {"both: byte order picks the upper",
       {{"kestriad.dat", sound_a}, {"KESTRIAD.DAT", sound_b}},
       "KESTRIAD.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory inner;
    for (const auto& [name, bytes] : c.files) write_file(name, bytes);
    EXPECT_EQ(articles::data_file_path("kestriad.dat"), c.found);
    EXPECT_EQ(articles::data_file_path("KESTRIAD.DAT"), c.found);
  }
  ScratchDirectory none;
  EXPECT_EQ(articles::data_file_path("kestriad.dat"), "kestriad.dat");
}

TEST_F(DataFile, TheCheckAndTheReadersReadTheSameFile) {
  // A sound file under the upper-case name and a damaged one under the lower-case name.
  // 64 + 33 + 75 + 10 + 120 + 10 + 64 + 69 + 78 + 68 + 10 = 601
  write_file("KESTRIAD.DAT", "600\n@!K\nx\n@END\n");
  write_file("kestriad.dat", "0\n@!K\ny\n@END\n");
  EXPECT_EQ(verify(), std::nullopt);
  EXPECT_TRUE(articles::extract_section("K").written);
  EXPECT_EQ(read_file("temp.002"), "x\r\n");
}

TEST(ChecksumLine, ValuesByTheDecimalRule) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {"", 0},
      {"\n", 0},
      {"42\n", 42},
      {" \t\v\f-17x", -17},
      {"+0009", 9},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"--3", 0},
      {"+-3", 0},
      {"12 34", 12},
      {"\r\n7", 7},
  };
  for (const auto& [line, value] : cases) {
    EXPECT_EQ(articles::checksum_line_value(line), value) << '"' << line << '"';
  }
}

// Bytes of every value but Ctrl-Z, a quarter of them CR bytes.
std::string random_content(std::uint32_t seed, std::size_t size) {
  std::mt19937 random(seed);
  std::string content(size, '\0');
  for (char& c : content) {
    c = static_cast<char>(random() % 4 == 0 ? '\r' : random() % 256);
    if (c == '\x1a') c = 'Z';
  }
  return content;
}

// What a text stream reads of bytes: every CR byte dropped.
std::string without_crs(std::string_view bytes) {
  std::string cooked;
  for (char c : bytes) {
    if (c != '\r') cooked += c;
  }
  return cooked;
}

TEST(RawContentSum, IsTheSumOfWhatTheStreamReadsOutOfTheBytes) {
  // Every length round the runs the sum is taken in, bytes over 127 and CR bytes among
  // them, against the byte-by-byte sum of the same bytes less their CRs.
  std::mt19937 random(437);
  for (std::size_t length = 0; length < 200; ++length) {
    std::string raw(length, '\0');
    for (char& c : raw) c = static_cast<char>(random() % 3 == 0 ? '\r' : random() % 256);
    SCOPED_TRACE(length);
    EXPECT_EQ(articles::raw_content_sum(raw, 12345),
              articles::content_sum(without_crs(raw), 12345));
  }
}

// The sum as the plain byte loop takes it: each byte but a CR as a signed char, in
// 32-bit wrapping arithmetic.
std::int32_t byte_by_byte_sum(std::string_view raw, std::int32_t sum) {
  auto total = static_cast<std::uint32_t>(sum);
  for (const char c : raw) {
    if (c != '\r') total += static_cast<std::uint32_t>(static_cast<std::int32_t>(c));
  }
  return static_cast<std::int32_t>(total);
}

// Fills that a wrong tail, a wrong start, a wrong sign or a wrong test for CR would
// each get wrong, with the sums they start from: every length from nothing to past four
// of the widest steps, at every offset within a step.
void expect_the_byte_loops_sum(articles::SumWidth width) {
  struct Fill {
    const char* name;
    std::int32_t start;
    char (*byte)(std::size_t at);
  };
  const Fill fills[] = {
      {"every byte value in turn", 12345, [](std::size_t at) { return static_cast<char>(at); }},
      {"every byte value, backwards", -7, [](std::size_t at) { return static_cast<char>(~at); }},
      {"0xFF only, down from the lowest sum", INT32_MIN + 3, [](std::size_t) { return '\xff'; }},
      {"0x80 only", 0, [](std::size_t) { return '\x80'; }},
      {"0x7F only, up past the highest sum", INT32_MAX - 100, [](std::size_t) { return '\x7f'; }},
      {"CR only", 99, [](std::size_t) { return '\r'; }},
      {"CR LF", 1, [](std::size_t at) { return at % 2 == 0 ? '\r' : '\n'; }},
      {"CR with the top bit set", 5, [](std::size_t at) { return at % 3 == 0 ? '\x8d' : '\r'; }},
      {"runs of CR between text", 0,
       [](std::size_t at) { return at % 37 < 11 ? '\r' : static_cast<char>('A' + at % 26); }},
      {"random, a third CR", 437,
       [](std::size_t at) {
         const std::uint32_t mixed = static_cast<std::uint32_t>(at) * 2654435761u;
         return mixed % 3 == 0 ? '\r' : static_cast<char>(mixed >> 24);
       }},
  };
  constexpr std::size_t widest_step = 128, offsets = 32;
  for (const Fill& fill : fills) {
    std::string bytes(offsets + 4 * widest_step + 64, '\0');
    for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = fill.byte(at);
    for (std::size_t offset = 0; offset < offsets; ++offset) {
      for (std::size_t length = 0; offset + length <= bytes.size(); ++length) {
        const std::string_view raw = std::string_view(bytes).substr(offset, length);
        ASSERT_EQ(articles::raw_content_sum(raw, fill.start, width),
                  byte_by_byte_sum(raw, fill.start))
            << fill.name << ", offset " << offset << ", length " << length;
      }
    }
  }
}

TEST(RawContentSum, TakenAByteAtATimeItIsTheByteLoopsSum) {
  expect_the_byte_loops_sum(articles::SumWidth::bytes);
}

TEST(RawContentSum, TakenSixteenBytesAStepItIsTheByteLoopsSum) {
  if (articles::widest_sum_width() < articles::SumWidth::sse2) GTEST_SKIP() << "no SSE2 here";
  expect_the_byte_loops_sum(articles::SumWidth::sse2);
}

TEST(RawContentSum, TakenThirtyTwoBytesAStepItIsTheByteLoopsSum) {
  if (articles::widest_sum_width() < articles::SumWidth::avx2) GTEST_SKIP() << "no AVX2 here";
  expect_the_byte_loops_sum(articles::SumWidth::avx2);
}

#if defined(__x86_64__)
TEST(RawContentSum, TakesTheWidestStepsTheProcessorHas) {
  EXPECT_EQ(articles::widest_sum_width(),
            __builtin_cpu_supports("avx2") ? articles::SumWidth::avx2 : articles::SumWidth::sse2);
}
#endif

// The check reads a large file in blocks and runs: wherever the Ctrl-Z stands (at the
// edge of a run, of a signal check's stretch, of a block), the sum stops there, as the
// text stream does, and CR bytes count nowhere, not even in line 1.
TEST_F(DataFile, TheSumOfALargeFileStopsAtItsCtrlZ) {
  const std::string content = random_content(1996, 300000);
  std::vector<std::size_t> stops = {0, 63, 64, 4095, 4096, 299999, content.size()};
  // Around the end of the first block, line 1 (up to 14 bytes) before it.
  for (std::size_t stop = 262144 - 16; stop <= 262144; ++stop) stops.push_back(stop);
  for (const std::size_t stop : stops) {
    SCOPED_TRACE(stop);
    const std::string cooked = without_crs(std::string_view(content).substr(0, stop));
    // Line 1 holds a CR between its digits.
    std::string file = std::to_string(articles::checksum_for(articles::content_sum(cooked)));
    file.insert(1, "\r");
    file += "\r\n" + content;
    if (stop < content.size()) file[file.size() - content.size() + stop] = '\x1a';
    write_file("KESTRIAD.DAT", file);
    const articles::ChecksumReading reading = articles::read_checksum("KESTRIAD.DAT");
    EXPECT_EQ(reading.sum, articles::content_sum(cooked));
    EXPECT_TRUE(reading.sound());
  }
}

// Wherever the Ctrl-Z stands in the first few hundred bytes (before, inside and after
// the widest steps the sum takes), the sum stops there.
TEST_F(DataFile, TheSumStopsAtACtrlZAtAnyOffset) {
  const std::string content = random_content(1987, 5000);
  for (std::size_t stop = 0; stop <= 600; ++stop) {
    SCOPED_TRACE(stop);
    const std::string cooked = without_crs(std::string_view(content).substr(0, stop));
    std::string file = std::to_string(articles::checksum_for(articles::content_sum(cooked)));
    file += "\r\n" + content;
    file[file.size() - content.size() + stop] = '\x1a';
    write_file("KESTRIAD.DAT", file);
    const articles::ChecksumReading reading = articles::read_checksum("KESTRIAD.DAT");
    EXPECT_EQ(reading.sum, articles::content_sum(cooked));
    EXPECT_TRUE(reading.sound());
  }
}

// A file of several megabytes is summed in parts side by side: a Ctrl-Z on either side
// of where one part gives way to the next, or in a late part with another after it,
// ends the sum where the text stream would end, and what follows it counts nowhere.
TEST_F(DataFile, TheSumInPartsStopsAtTheFirstCtrlZ) {
  const std::string content = random_content(2026, 9 << 20);
  const std::size_t quarter = content.size() / 4;
  const std::size_t none = content.size();
  const std::vector<std::size_t> stops = {100,         quarter - 1,        quarter,
                                          quarter + 1, 2 * quarter + 77,   3 * quarter - 1,
                                          3 * quarter, content.size() - 1, none};
  for (const std::size_t stop : stops) {
    SCOPED_TRACE(stop);
    std::string file = content;
    if (stop != none) file[stop] = '\x1a';
    if (stop + 1000 < none) file[stop + 1000] = '\x1a';  // a later one, never reached
    const std::string cooked = without_crs(std::string_view(file).substr(0, stop));
    write_file(
        "KESTRIAD.DAT",
        std::to_string(articles::checksum_for(articles::content_sum(cooked))) + "\r\n" + file);
    const articles::ChecksumReading reading = articles::read_checksum("KESTRIAD.DAT");
    EXPECT_EQ(reading.sum, articles::content_sum(cooked));
    EXPECT_TRUE(reading.sound());
  }
}

}  // namespace
