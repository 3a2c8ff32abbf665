// kestriad-dat pack and unpack of files large enough that their parts are read, turned
// and written in many blocks, by several threads at once: every byte lands where a
// byte-by-byte reading of the rules puts it, and unpack then pack gives the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "features/articles/data_file.h"
#include "support/headless.h"
#include "support/tool_run.h"
#include "unit/tools/kestriad_dat_support.h"

namespace {

using kestriad_dat_testing::KestriadDat;
using kestriad_dat_testing::run_tool;
using testing_support::read_file;
using testing_support::write_file;

// Lines of 0 to 120 characters, now and then an e-mail address (an "@" that is no
// marker), ended by LF, by CR LF or now and then by a lone CR, up to size bytes.
std::string source_text(std::mt19937& random, std::size_t size) {
  static const char* const ends[] = {"\n", "\n", "\n", "\r\n", "\r\n", "\r"};
  std::string text;
  while (text.size() < size) {
    std::string line(random() % 121, static_cast<char>('a' + random() % 26));
    if (random() % 16 == 0) line.insert(line.size() / 2, " sysop@board.example ");
    text += line + ends[random() % 6];
  }
  return text;
}

// A source as pack writes it: CR bytes dropped, each line feed sent as CR LF, a last
// line without its line end given one.
std::string as_packed(const std::string& text) {
  std::string packed;
  for (char c : text) {
    if (c == '\n') packed += '\r';
    if (c != '\r') packed += c;
  }
  if (!packed.empty() && !packed.ends_with("\r\n")) packed += "\r\n";
  return packed;
}

// More sources than there are threads, of sizes on both sides of the read block
// (256 KiB) and the write buffer (1 MiB), between texts kept as they are, one section
// with a start line of its own, and bytes after the Ctrl-Z.
TEST_F(KestriadDat, EveryPartLandsInItsPlaceAndComesBack) {
  std::mt19937 random(1994);
  const std::vector<std::size_t> sizes = {
      0,          1,         200,           (256 << 10) - 3, 256 << 10,
      300 << 10,  1 << 20,   (1 << 20) + 7, 1300 << 10,      70,
      5000,       600 << 10, 90 << 10,      (512 << 10) + 1, 3,
      2000 << 10, 40 << 10,  128 << 10,     1 << 10,         777 << 10};
  std::filesystem::create_directory("src");
  std::string order, content;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    const std::string key = "PART" + std::to_string(k);
    std::string text = source_text(random, sizes[k]);
    if (k == 0) text.clear();
    if (k == 2) text.pop_back();  // a last line without its line end
    write_file("src/" + key + ".txt", text);
    std::string start = "@!" + key;
    if (k == 5) {
      start = "== " + start + " ==";
      write_file("src/" + key + ".start", start + "\n");
      order += "start " + key + ".start\n";
    }
    order += key + ".txt\n";
    content += start + "\r\n" + as_packed(text) + "@END\r\n";
    if (k % 6 == 3) {
      const std::string kept = "an editor's note\r\nwith a lone CR\r here\n" +
                               source_text(random, random() % (300 << 10)) + "\r\n";
      write_file("src/note" + std::to_string(k) + ".raw", kept);
      order += "text note" + std::to_string(k) + ".raw\n";
      content += kept;
    }
  }
  write_file("src/after.bin", "SAUCE00\r\n\x01\xff");
  order += "tail after.bin\n";
  write_file("src/order.list", order);

  const testing_support::ToolRun packed = run_tool({"pack", "src", "-o", "BIG.DAT"});
  ASSERT_EQ(packed.status, 0) << packed.err;
  std::string read;
  for (char c : content) {
    if (c != '\r') read += c;
  }
  const std::string expected = std::to_string(articles::checksum_for(articles::content_sum(read))) +
                               "\r\n" + content + "\x1aSAUCE00\r\n\x01\xff";
  const std::string file = read_file("BIG.DAT");
  ASSERT_EQ(file.size(), expected.size());
  EXPECT_TRUE(file == expected);
  EXPECT_EQ(run_tool({"verify", "BIG.DAT"}).status, 0);

  const testing_support::ToolRun unpacked = run_tool({"unpack", "BIG.DAT", "-o", "out"});
  ASSERT_EQ(unpacked.status, 0) << unpacked.err;
  for (const std::size_t k : {1u, 3u, 4u, 8u, 15u}) {
    const std::string name = "PART" + std::to_string(k) + ".txt";
    std::string lf_ended = as_packed(read_file("src/" + name));
    std::erase(lf_ended, '\r');
    EXPECT_TRUE(read_file("out/" + name) == lf_ended) << name;
  }
  ASSERT_EQ(run_tool({"pack", "out", "-o", "AGAIN.DAT"}).status, 0);
  EXPECT_TRUE(read_file("AGAIN.DAT") == file);
}

// A data file of one section A whose body holds a line of length bytes, starting
// before_edge bytes before the end of the first read block (256 KiB); odd, when not
// npos, puts a lone CR that far into that line.
std::string file_with_long_line(std::size_t before_edge, std::size_t length, std::size_t odd) {
  constexpr std::size_t edge = 256 << 10;
  std::string line(length, 'y');
  if (odd != std::string::npos) line[odd] = '\r';
  for (std::size_t header = 3;;) {
    // Filler lines of 100 bytes and one shorter, so that the long line starts in place.
    std::string content = "@!A\r\n";
    const std::size_t filler = edge - before_edge - header - content.size();
    for (std::size_t left = filler; left > 0;) {
      const std::size_t take = left >= 200 ? 100 : left;
      content += std::string(take - 2, 'f') + "\r\n";
      left -= take;
    }
    content += line + "\r\n" + "after\r\n@END\r\n";
    std::string read = content;
    std::erase(read, '\r');
    const std::string checksum =
        std::to_string(articles::checksum_for(articles::content_sum(read))) + "\r\n";
    if (checksum.size() == header) return checksum + content;
    header = checksum.size();
  }
}

// A body line too long to hold whole, wherever the read blocks cut it, is looked at as it
// goes: one as pack writes it leaves the section a source; one with a lone CR in it, even
// a CR that a block's end cuts from the byte after it, leaves the section text. Either
// way pack of the folder gives the same file back.
TEST_F(KestriadDat, ALongBodyLineIsFollowedAcrossTheReadBlocks) {
  struct Case {
    std::size_t before_edge, length, odd;
    bool source;
  };
  constexpr std::size_t none = std::string::npos;
  const Case cases[] = {
      {5000, 10000, none, true},  {4097, 10000, none, true},
      {4097, 4097, none, true},   {6000, 600000, none, true},
      {5000, 10000, 100, false},  {5000, 10000, 4999, false},
      {5000, 10000, 9000, false}, {6000, 600000, 400000, false},
      {5000, 4999, none, true},  // its CR is the block's last byte, its line feed the next's first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before_edge << " " << c.length << " " << c.odd);
    const std::string file = file_with_long_line(c.before_edge, c.length, c.odd);
    write_file("LONG.DAT", file);
    std::filesystem::remove_all("out");
    const testing_support::ToolRun unpacked = run_tool({"unpack", "LONG.DAT", "-o", "out"});
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(std::filesystem::exists("out/A.txt"), c.source);
    if (c.source) {
      std::string body = file.substr(file.find("@!A\r\n") + 5);
      body.resize(body.find("@END\r\n"));
      std::erase(body, '\r');
      EXPECT_TRUE(read_file("out/A.txt") == body);
    }
    ASSERT_EQ(run_tool({"pack", "out", "-o", "AGAIN.DAT"}).status, 0);
    EXPECT_TRUE(read_file("AGAIN.DAT") == file);
  }
}

}  // namespace
