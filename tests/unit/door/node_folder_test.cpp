// Whether a node is held now: the lock on its folder, as a door takes it, seen from
// another open of the folder; the look never keeps the lock.
#include "door/node_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

class NodeInUse : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_STATE_HOME");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    ::setenv("XDG_STATE_HOME", scratch_.path().c_str(), 1);
  }
  void TearDown() override {
    if (had_old_) {
      ::setenv("XDG_STATE_HOME", old_.c_str(), 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
  }
  testing_support::ScratchDirectory scratch_;
  const fs::path& state_ = scratch_.path();
  std::string old_;
  bool had_old_ = false;
};

TEST_F(NodeInUse, IsTheLockOnTheNodesFolder) {
  EXPECT_EQ(door::node_folder(3), state_ / "kestriad" / "nodes" / "3");
  // A node never used has no folder, and no door on it.
  EXPECT_FALSE(door::node_in_use(3));
  fs::create_directories(door::node_folder(3));
  EXPECT_FALSE(door::node_in_use(3));

  const int held = ::open(door::node_folder(3).c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(door::node_in_use(3));
  EXPECT_FALSE(door::node_in_use(4));
  ::close(held);
  EXPECT_FALSE(door::node_in_use(3));

  // Looking takes no lock that stays: a door can take the node straight after.
  const int door = ::open(door::node_folder(3).c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(door, 0);
  EXPECT_EQ(::flock(door, LOCK_EX | LOCK_NB), 0);
  ::close(door);
}

}  // namespace
