// Reads and writes a block at a time: a file that grows while it is read is read to its
// end, and an output buffer given more bytes than it holds, and asked for room for bytes
// made in place, writes every one of them, in order.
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
  const std::string more = bytes_of(3 * kestriad_dat::block_size + 7, 'A');
  write_file("growing.txt", first);
  kestriad_dat::Block block;
  std::string read;
  int blocks = 0;
  const console::Status done =
      kestriad_dat::for_each_block("growing.txt", block, [&](std::string_view bytes) {
        if (read.empty()) std::ofstream("growing.txt", std::ios::binary | std::ios::app) << more;
        read.append(bytes);
        ++blocks;
        return console::Status();
      });
  ASSERT_TRUE(done) << done.why();
  EXPECT_EQ(read, first + more);
  EXPECT_EQ(blocks, 5);  // the 100 bytes there at the first read, then the rest block by block
}

TEST(FileBlocks, AnOutputBufferWritesEveryByteInOrder) {
  ScratchDirectory scratch;
  const int fd = ::open("out.bin", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  kestriad_dat::OutputBuffer out;
  out.start(fd);
  std::string expected;
  for (int k = 0; k < 5; ++k) {
    const std::string piece =
        bytes_of(3000 + 1000 * k + k * kestriad_dat::OutputBuffer::write_size / 2,
                 static_cast<char>('a' + k));
    ASSERT_TRUE(out.add(piece));
    expected += piece;
  }
  // Room asked for beyond what is left, for bytes made in place.
  const std::string made = bytes_of(2 * kestriad_dat::block_size, 'M');
  ASSERT_TRUE(out.make_room(made.size()));
  out.grown_to(std::copy(made.begin(), made.end(), out.end()));
  expected += made;
  ASSERT_TRUE(out.send());
  ::close(fd);
  EXPECT_EQ(out.sent(), expected.size());
  EXPECT_EQ(read_file("out.bin"), expected);
}

}  // namespace
