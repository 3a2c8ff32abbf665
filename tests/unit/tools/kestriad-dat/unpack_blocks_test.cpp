// unpack reads the data file a block at a time: wherever a block ends inside a line (a
// start line, the end line, a body line or one pack does not write, a line too long to
// be a start line), the folder holds what it holds for the line read whole, and pack of
// it gives the file back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kestriad-dat/file_blocks.h"
#include "kestriad-dat/pack.h"
#include "kestriad-dat/unpack.h"
#include "support/headless.h"

namespace {

using testing_support::read_file;
using testing_support::write_file;

struct Straddle {
  const char* name;
  std::string before, line, after;  // line is the one a block ends in
  const char* kept;                 // a file of the folder, and its bytes
  std::string kept_bytes;
};

TEST(UnpackBlocks, ALineABlockEndsInIsTakenAsIfReadWhole) {
  testing_support::ScratchDirectory dir;
  const std::string long_line(5000, 'x');
  const Straddle cases[] = {
      {"the end line", "@!A\r\nbody\r\n", "@END\r\n", "", "A.txt", "body\n"},
      {"a start line", "", "== @!B ==\r\n", "b\r\n@END\r\n", "B.start", "== @!B ==\n"},
      {"a body line", "@!A\r\n", "a body line\r\n", "@END\r\n", "A.txt", "a body line\n"},
      {"a long body line", "@!A\r\n", long_line + "\r\n", "@END\r\n", "A.txt", long_line + "\n"},
      {"a body line with a CR inside", "@!A\r\nok\r\n", "x\ry\r\n", "@END\r\n", "text-1.raw",
       "@!A\r\nok\r\nx\ry\r\n@END\r\n"},
      {"a long body line with a CR inside", "@!A\r\n", long_line + "\r" + long_line + "\r\n",
       "@END\r\n", "text-1.raw", "@!A\r\n" + long_line + "\r" + long_line + "\r\n@END\r\n"},
      {"the end line with a CR inside", "@!A\r\n", "@END\r\r\n", "", "text-1.raw",
       "@!A\r\n@END\r\r\n"},
      {"a long text line holding a start marker", "", "@!C " + long_line + "\r\n", "", "text-1.raw",
       "@!C " + long_line + "\r\n"},
  };
  for (const Straddle& c : cases) {
    // The line starts this many bytes before a block ends, the most at one byte in.
    for (std::size_t into = 1; into < c.line.size(); into += into < 8 ? 1 : c.line.size() / 3) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << into << " bytes before the block ends");
      std::filesystem::remove_all("out");
      std::string file = "0\r\n@!F\r\n";
      const std::size_t line_at = kestriad_dat::block_size - into;
      const std::string end_filler = "@END\r\n";
      file += std::string(line_at - file.size() - c.before.size() - end_filler.size() - 2, 'f');
      file += "\r\n" + end_filler + c.before;
      ASSERT_EQ(file.size(), line_at);
      file += c.line + c.after;
      write_file("IN.DAT", file);

      const console::Expected<std::vector<std::string>> unpacked =
          kestriad_dat::unpack_data_file("IN.DAT", "out", false);
      ASSERT_TRUE(unpacked) << unpacked.why();
      EXPECT_EQ(read_file(std::filesystem::path("out") / c.kept), c.kept_bytes);
      const console::Expected<kestriad_dat::PackList> list = kestriad_dat::read_order_list("out");
      ASSERT_TRUE(list) << list.why();
      ASSERT_TRUE(kestriad_dat::pack_sources(*list, "AGAIN.DAT"));
      // Line 1 is written as the checksum line; the rest comes back as it was.
      const std::string again = read_file("AGAIN.DAT");
      EXPECT_EQ(again.substr(again.find('\n')), file.substr(file.find('\n')));
    }
  }
}

}  // namespace
