// The line scans against a byte-by-byte reading of the same text.
#include "kestriad-dat/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The body lines unpack takes in one run, a byte at a time: up to the first line that
// holds stop or is not whole lines ending in CR LF with no other CR, or the part-line at
// the end.
kestriad_dat::BodyLines body_lines_one_at_a_time(const std::string& text, std::size_t from,
                                                 char stop) {
  kestriad_dat::BodyLines lines{0, from};
  for (std::size_t at = from; at < text.size();) {
    const std::size_t line_feed = text.find('\n', at);
    if (line_feed == std::string::npos) break;
    const std::string line = text.substr(at, line_feed + 1 - at);
    if (line.size() < 2 || line[line.size() - 2] != '\r' || line.find('\r') != line.size() - 2 ||
        line.find(stop) != std::string::npos) {
      break;
    }
    ++lines.count;
    at = lines.end = line_feed + 1;
  }
  return lines;
}

// Texts of CR LF lines short and long (so that the runs go many steps of 64 bytes), the
// odd CR, line feed or "@" anywhere, and part-lines at the end, read from line starts a
// few steps in, against a byte-by-byte reading.
TEST(CrlfBodyLines, TakesTheLinesAByteByByteReadingTakes) {
  std::mt19937 random(1985);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const std::size_t count = random() % 60;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t length = random() % 8 == 0 ? 100 + random() % 300 : random() % 90;
      text += std::string(length, static_cast<char>('a' + random() % 26)) + "\r\n";
    }
    text += std::string(random() % 3 == 0 ? random() % 200 : 0, 'z');
    if (round % 2 == 1 && !text.empty()) {
      const char odd[] = {'\r', '\n', '@'};
      text.insert(random() % (text.size() + 1), 1, odd[random() % 3]);
    }
    for (std::size_t start = 0; start < 300 && start < text.size(); start += 1 + random() % 90) {
      const std::size_t from = start == 0 ? 0 : text.find('\n', start) + 1;
      if (from == 0 && start != 0) break;
      const kestriad_dat::BodyLines want = body_lines_one_at_a_time(text, from, '@');
      const kestriad_dat::BodyLines got = kestriad_dat::crlf_body_lines(text, from, '@');
      SCOPED_TRACE(testing::Message() << "round " << round << " from " << from);
      EXPECT_EQ(got.count, want.count);
      EXPECT_EQ(got.end, want.end);
    }
  }
}

// Lines short and long, with "@" now and then, against a reading a line at a time: the
// run stops before the first line that holds "@" or is longer than the limit, and a
// part-line at the end is no line of it.
TEST(PlainRun, TakesTheLinesALineByLineReadingTakes) {
  std::mt19937 random(1990);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const std::size_t count = random() % 80;
    for (std::size_t k = 0; k < count; ++k) {
      std::string line(random() % 8 == 0 ? 70 + random() % 40 : random() % 60, 'p');
      if (random() % 30 == 0 && !line.empty()) line[random() % line.size()] = '@';
      text += line + (random() % 5 == 0 ? "\r\n" : "\n");
    }
    text += std::string(random() % 100, 'z');
    for (const std::size_t longest : {std::size_t{78}, std::size_t{64}, std::string::npos}) {
      kestriad_dat::PlainRun want;
      for (std::size_t at = 0;;) {
        const std::size_t line_feed = text.find('\n', at);
        if (line_feed == std::string::npos) break;
        const std::string line = text.substr(at, line_feed + 1 - at);
        if (line.find('@') != std::string::npos || line.size() > longest) break;
        ++want.lines;
        at = want.end = line_feed + 1;
      }
      const kestriad_dat::PlainRun got = kestriad_dat::plain_run(text, longest);
      SCOPED_TRACE(testing::Message() << "round " << round << " longest " << longest);
      EXPECT_EQ(got.lines, want.lines);
      EXPECT_EQ(got.end, want.end);
      EXPECT_EQ(kestriad_dat::count_byte(text, '\n'),
                static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    }
  }
}

// Bytes with CR bytes anywhere, alone and in runs, as unpack writes a body: every CR
// dropped, the rest as it was.
TEST(DropCrs, KeepsEveryOtherByte) {
  std::mt19937 random(1987);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const std::size_t size = random() % 1000;
    while (text.size() < size) {
      text += random() % 4 == 0 ? '\r' : static_cast<char>(random() % 256);
      if (random() % 50 == 0) text += std::string(random() % 80, '\r');
    }
    std::string expected = text;
    std::erase(expected, '\r');
    // Room exactly as large as promised, so that the sanitizers see a copy past it.
    std::vector<char> room(text.size() + kestriad_dat::copy_overrun);
    const char* end = kestriad_dat::drop_crs(text, room.data());
    SCOPED_TRACE(round);
    EXPECT_EQ(std::string(room.data(), static_cast<std::size_t>(end - room.data())), expected);
  }
}

// A source's bytes as pack writes them, in pieces cut anywhere: CR bytes dropped, line
// feeds sent as CR LF, and the CR bytes followed by neither counted once each.
TEST(AppendAsCrlf, WritesWhatAByteByByteReadingWrites) {
  std::mt19937 random(1982);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    while (text.size() < random() % 3000) {
      text += std::string(random() % 90, static_cast<char>('a' + random() % 26));
      const char* const ends[] = {"\n", "\n", "\n", "\r\n", "\r", "\r\r\n", ""};
      text += ends[random() % 7];
    }
    std::string expected;
    std::size_t lone = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') expected += '\r';
      if (text[i] != '\r') expected += text[i];
      lone += text[i] == '\r' && i + 1 < text.size() && text[i + 1] != '\r' && text[i + 1] != '\n';
    }
    std::string out = "kept";
    std::size_t counted = 0;
    bool after_cr = false;
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t piece = std::min(text.size() - from, std::size_t{1} + random() % 700);
      // Room exactly as large as promised, so that the sanitizers see a copy past it.
      std::vector<char> room(2 * piece + kestriad_dat::copy_overrun);
      char* end = room.data();
      counted +=
          kestriad_dat::append_as_crlf(std::string_view(text).substr(from, piece), end, after_cr);
      out.append(room.data(), end);
      from += piece;
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(out, "kept" + expected);
    EXPECT_EQ(counted, lone);
  }
}

}  // namespace
