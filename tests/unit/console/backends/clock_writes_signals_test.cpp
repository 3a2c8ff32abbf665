#include "console/backends/clock_writes_signals.h"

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
  EXPECT_FALSE(console::host::write_all(pair[0], screenful, 200));
  // It gave up part way: the connection holds some of the bytes, not all.
  close(pair[0]);
  std::size_t taken = 0;
  char got[65536];
  for (ssize_t n; (n = read(pair[1], got, sizeof got)) > 0;) taken += static_cast<std::size_t>(n);
  EXPECT_GT(taken, 0u);
  EXPECT_LT(taken, screenful.size());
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
