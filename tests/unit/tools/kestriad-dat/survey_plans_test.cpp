// The survey reads a file in chunks that threads scan side by side: however the file is
// cut (a chunk of one byte, chunks ending inside a CR LF, inside a marker, inside a long
// line or just before a Ctrl-Z) and however many threads scan ahead, it finds what one
// scan of the whole file finds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "features/articles/data_file.h"
#include "kestriad-dat/survey.h"
#include "support/headless.h"

namespace {

using kestriad_dat::ReadingPlan;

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

TEST(SurveyPlans, EveryCutOfTheFileFindsWhatOneScanFinds) {
  std::mt19937 random(1996);
  testing_support::ScratchDirectory dir;
  const std::vector<std::int64_t> chunk_sizes = {1, 2, 3, 7, 64, 77, 78, 79, 100, 257, 4096};
  for (int round = 0; round < 60; ++round) {
    const std::string file = random_file(random);
    testing_support::write_file("KESTRIAD.DAT", file);
    const std::string whole =
        described(kestriad_dat::survey_data_file("KESTRIAD.DAT", ReadingPlan{1 << 30, 0}));
    for (const std::int64_t chunk : chunk_sizes) {
      for (const std::size_t workers : {0u, 3u}) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", chunks of " << chunk << ", "
                                        << workers << " workers");
        EXPECT_EQ(
            described(kestriad_dat::survey_data_file("KESTRIAD.DAT", ReadingPlan{chunk, workers})),
            whole);
      }
    }
  }
}

// A chunk holds a bounded number of looked-at lines: one of nothing else is cut short and
// its rest scanned afresh, and every line, warning and sum comes out as it stands.
TEST(SurveyPlans, AChunkOfNothingButLooksIsCutShortAndGoesOn) {
  testing_support::ScratchDirectory dir;
  constexpr int lines = 40000;
  std::string body;
  for (int k = 1; k <= lines; ++k) {
    body += k % 2 == 1 ? "mail sysop@board\r\n" : std::string(90, 'L') + "\r\n";
  }
  const std::string content = "@!COMPLETE\r\n" + body + "@END\r\n@!LOCAL\r\nx\r\n@END\r\n";
  std::string cooked;
  for (char c : content) {
    if (c != '\r') cooked += c;
  }
  testing_support::write_file(
      "KESTRIAD.DAT",
      std::to_string(articles::checksum_for(articles::content_sum(cooked))) + "\r\n" + content);
  for (const ReadingPlan plan :
       {ReadingPlan{1 << 30, 0}, ReadingPlan{4096, 0}, ReadingPlan{65536, 3}}) {
    SCOPED_TRACE(plan.chunk_bytes);
    const kestriad_dat::Survey survey = kestriad_dat::survey_data_file("KESTRIAD.DAT", plan);
    EXPECT_TRUE(survey.checksum.sound());
    ASSERT_EQ(survey.sections.size(), 2u);
    EXPECT_EQ(survey.sections[0].body_lines, static_cast<std::size_t>(lines));
    EXPECT_EQ(survey.sections[1].line, static_cast<std::size_t>(lines + 4));
    std::size_t long_lines = 0, expected_line = 4;
    for (const kestriad_dat::Warning& warning : survey.warnings) {
      if (warning.text.find("90 characters") == std::string::npos) continue;
      EXPECT_EQ(warning.line, expected_line);
      expected_line += 2;
      ++long_lines;
    }
    EXPECT_EQ(long_lines, static_cast<std::size_t>(lines / 2));
  }
}

}  // namespace
