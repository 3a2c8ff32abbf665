// The survey reads a file a block at a time: however the stream is cut (a block of one
// byte, blocks ending inside a CR LF, inside a marker, inside a long line or just before
// a Ctrl-Z), it finds what a reading of the whole file finds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "features/articles/data_file.h"
#include "kestriad-dat/survey.h"
#include "support/headless.h"

namespace {

std::string described(const kestriad_dat::Survey& survey) {
  std::string text = std::to_string(survey.opened) + " " + std::to_string(survey.checksum.stated) +
                     " " + std::to_string(survey.checksum.sum) + "\n";
  for (const kestriad_dat::SectionEntry& section : survey.sections) {
    text += section.key + " " + std::to_string(section.line) + " " +
            std::to_string(section.body_lines) + " " + std::to_string(section.has_end) + " " +
            (section.found_line ? std::to_string(*section.found_line) : "-") + "\n";
  }
  for (const kestriad_dat::Warning& warning : survey.warnings) {
    text += std::to_string(warning.line) + ": " + warning.text + "\n";
  }
  return text;
}

// A file of the lines that matter to some reader: start and end lines (one joined by a
// CR), the index and its end, "@" that is no marker, lines about a paged row long,
// lone CR bytes, ends of every kind, and now and then a Ctrl-Z.
std::string random_file(std::mt19937& random) {
  static const char* const lines[] = {
      "@!COMPLETE", "@!LOCAL",    "@!1", "@!10",  "@!ROVEN_SETUP",
      "@!TH",       "@!PX",       "@!",  "@END",  "@E\rND",
      "@\r!2",      "}",          " } ", "Title", "mail sysop@board",
      "@",          "plain text", ""};
  static const char* const ends[] = {"\r\n", "\r\n", "\n", "\r\r\n", "\r"};
  std::string file = random() % 4 == 0 ? std::string(90, '7') : "-12345";
  file += "\r\n";
  const int count = static_cast<int>(random() % 300);
  for (int k = 0; k < count; ++k) {
    const unsigned pick = random() % 24;
    if (pick < 18) {
      file += lines[pick];
    } else {
      // About a paged row long, or much longer, with a CR or an "@" inside now and then.
      std::string line(70 + random() % (pick == 23 ? 400 : 15), 'x');
      if (random() % 3 == 0) line[random() % line.size()] = '\r';
      if (random() % 5 == 0) line[random() % line.size()] = '@';
      file += line;
    }
    file += ends[random() % 5];
  }
  if (random() % 6 == 0) file.insert(random() % file.size(), 1, '\x1a');
  if (random() % 2 == 0 && !file.empty()) file.pop_back();  // a last line without its end
  return file;
}

// The stream as the survey is given it: nothing after the first Ctrl-Z.
std::string_view stream_of(const std::string& file) {
  return std::string_view(file).substr(0, file.find('\x1a'));
}

TEST(SurveyBlocks, EveryCutOfTheFileFindsWhatOneScanFinds) {
  std::mt19937 random(1996);
  testing_support::ScratchDirectory dir;
  const std::vector<std::size_t> block_sizes = {1, 2, 3, 7, 64, 77, 78, 79, 100, 257, 4096};
  for (int round = 0; round < 60; ++round) {
    const std::string file = random_file(random);
    testing_support::write_file("KESTRIAD.DAT", file);
    const std::string whole = described(kestriad_dat::survey_data_file("KESTRIAD.DAT"));
    EXPECT_EQ(described(kestriad_dat::survey_stream(stream_of(file), 1 << 30)), whole);
    for (const std::size_t block : block_sizes) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", blocks of " << block);
      EXPECT_EQ(described(kestriad_dat::survey_stream(stream_of(file), block)), whole);
    }
  }
}

// A line too long to hold whole is read in the pieces the program reads, across the
// blocks: a start marker where a piece begins counts, an end marker cut by a piece's
// end does not, and the line is one line of its section.
TEST(SurveyBlocks, ALineTooLongToHoldIsReadPieceByPiece) {
  std::string line(300000, 'x');
  line.replace(98 * 1000, 8, "@!LOCAL ");
  line.replace(98 * 2000 - 2, 4, "@END");
  const std::string content = "@!COMPLETE\r\n" + line + "\r\nafter\r\n@END\r\n";
  std::string cooked = content;
  std::erase(cooked, '\r');
  const std::string file =
      std::to_string(articles::checksum_for(articles::content_sum(cooked))) + "\r\n" + content;
  for (const std::size_t block :
       {std::size_t{1000}, std::size_t{128 * 1024}, std::size_t{1} << 30}) {
    SCOPED_TRACE(block);
    const kestriad_dat::Survey survey = kestriad_dat::survey_stream(file, block);
    EXPECT_TRUE(survey.checksum.sound());
    ASSERT_EQ(survey.sections.size(), 2u);
    EXPECT_EQ(survey.sections[0].key, "COMPLETE");
    EXPECT_EQ(survey.sections[0].body_lines, 2u);
    EXPECT_EQ(survey.sections[1].key, "LOCAL");
    EXPECT_EQ(survey.sections[1].line, 3u);
    EXPECT_EQ(survey.sections[1].body_lines, 2u);
    bool long_line = false;
    for (const kestriad_dat::Warning& warning : survey.warnings) {
      long_line = long_line || (warning.line == 3 && warning.text.starts_with("300000 characters"));
    }
    EXPECT_TRUE(long_line) << described(survey);
  }
}

}  // namespace
