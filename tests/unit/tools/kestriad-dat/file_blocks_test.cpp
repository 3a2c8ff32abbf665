// Reads and writes sized to the file: a read block fitted to a file's size still reads
// the file to its end when it grows while it is read, and an output buffer told of fewer
// bytes than it is given still writes every one of them, in order.
#include "kestriad-dat/file_blocks.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "support/headless.h"

namespace {

using testing_support::read_file;
using testing_support::ScratchDirectory;
using testing_support::write_file;

std::string bytes_of(std::size_t count, char first) {
  std::string bytes(count, ' ');
  for (std::size_t k = 0; k < count; ++k) bytes[k] = static_cast<char>(first + k % 23);
  return bytes;
}

TEST(FileBlocks, AFileThatGrowsWhileItIsReadIsReadWhole) {
  ScratchDirectory scratch;
  const std::string first = bytes_of(100, 'a');
  const std::string more = bytes_of(3 * kestriad_dat::smallest_block + 7, 'A');
  write_file("growing.txt", first);
  kestriad_dat::Block block;
  std::string read;
  const console::Status done =
      kestriad_dat::for_each_block("growing.txt", block, [&](std::string_view bytes) {
        if (read.empty()) std::ofstream("growing.txt", std::ios::binary | std::ios::app) << more;
        read.append(bytes);
        return console::Status();
      });
  ASSERT_TRUE(done) << done.why();
  EXPECT_EQ(read, first + more);
  EXPECT_LT(block.size(), more.size());  // fitted to the 100 bytes, so it took several reads
}

TEST(FileBlocks, ABlockIsNeverLargerThanTheFileNorThanTheLargestRead) {
  ScratchDirectory scratch;
  struct Case {
    std::size_t file, block;
  };
  for (const Case c : {Case{0, kestriad_dat::smallest_block},
                       Case{kestriad_dat::smallest_block + 1, kestriad_dat::smallest_block + 1},
                       Case{kestriad_dat::block_size + 1, kestriad_dat::block_size}}) {
    write_file("file.bin", bytes_of(c.file, '0'));
    kestriad_dat::Block block;
    std::size_t read = 0;
    ASSERT_TRUE(kestriad_dat::for_each_block("file.bin", block, [&](std::string_view bytes) {
      read += bytes.size();
      return console::Status();
    }));
    EXPECT_EQ(read, c.file);
    EXPECT_EQ(block.size(), c.block) << c.file;
  }
}

TEST(FileBlocks, AnOutputBufferToldOfFewerBytesWritesThemAll) {
  ScratchDirectory scratch;
  const int fd = ::open("out.bin", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  kestriad_dat::OutputBuffer out(10);
  out.start(fd);
  std::string expected;
  for (int k = 0; k < 5; ++k) {
    const std::string piece = bytes_of(3000 + 1000 * k, static_cast<char>('a' + k));
    ASSERT_TRUE(out.add(piece));
    expected += piece;
  }
  // Room asked for beyond all it holds, for bytes made in place.
  const std::string made = bytes_of(5 * kestriad_dat::smallest_block, 'M');
  ASSERT_TRUE(out.make_room(made.size()));
  out.grown_to(std::copy(made.begin(), made.end(), out.end()));
  expected += made;
  ASSERT_TRUE(out.send());
  ::close(fd);
  EXPECT_EQ(out.sent(), expected.size());
  EXPECT_EQ(read_file("out.bin"), expected);
}

}  // namespace
