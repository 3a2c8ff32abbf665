/*
 * Checks write_all over a local socket pair: a megabyte that no one reads must end in false after
 * the stall time, and a short text must arrive whole.
 */
#include "console/backends/host.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

// A caller who stops reading: the connection takes a few kilobytes and then nothing.
TEST(Host, AWriteToASocketNobodyReadsGivesUpAfterTheStall) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  const std::string screenful(1 << 20, 'x');
  const std::uint64_t start = console::host::clock_ms();
  EXPECT_FALSE(console::host::write_all(pair[0], screenful, 200));
  const std::uint64_t took = console::host::clock_ms() - start;
  // The lower bound shows the 200 ms stall was waited out; the wide upper one catches a hang.
  EXPECT_GE(took, 200u);
  EXPECT_LT(took, 5000u);
  close(pair[0]);
  close(pair[1]);
}

TEST(Host, AWriteToASocketThatIsReadGoesThrough) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(console::host::write_all(pair[0], "hello", 200));
  char got[8] = {};
  EXPECT_EQ(read(pair[1], got, sizeof got), 5);
  EXPECT_STREQ(got, "hello");
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
