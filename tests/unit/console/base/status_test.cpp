/*
 * Checks the two result types: a Status is fine until built from a Failure, and an Expected holds
 * either a value or the Failure's words, which its status() passes on.
 */
#include "console/base/status.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::Expected;
using console::Failure;
using console::Status;

TEST(Outcome, AStatusIsDoneUntilAFailureSaysWhy) {
  const Status done;
  EXPECT_TRUE(done.ok());
  EXPECT_EQ(done.why(), "");
  const Status failed = Failure{"No space left on device"};
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.why(), "No space left on device");
  // A failure with no words is still a failure.
  EXPECT_FALSE(Status(Failure{}).ok());
}

TEST(Outcome, AnExpectedHoldsItsValueOrWhyNot) {
  Expected<std::string> value = std::string("bytes");
  // An ASSERT, since the lines below dereference the value and need it there.
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, "bytes");
  EXPECT_EQ(value->size(), 5u);
  EXPECT_TRUE(value.status().ok());

  const Expected<std::string> failed = Failure{"is a directory"};
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.why(), "is a directory");
  EXPECT_EQ(failed.status().why(), "is a directory");
}

}  // namespace
